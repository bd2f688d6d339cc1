#include "AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> g_bArmed = false;
std::atomic<bool> g_bFailed = false;
// Written before the failure is armed, read only while it is.
std::thread::id g_Caller;

}  // namespace

void FailNextAllocationOnAnotherThread() {
    g_Caller = std::this_thread::get_id();
    g_bFailed = false;
    g_bArmed = true;
}

bool StopFailingAllocations() {
    g_bArmed = false;
    return g_bFailed;
}

void* operator new(std::size_t size) {
    if (g_bArmed && std::this_thread::get_id() != g_Caller && g_bArmed.exchange(false)) {
        g_bFailed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
