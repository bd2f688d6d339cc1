#include "DocumentWriteQueue.h"

#include <algorithm>
#include <system_error>

#include "SpinWait.h"

namespace {

// Making files is the file system's work: a few threads keep it busy, and more only contend
// for the same folders.
unsigned WorkerCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace

void CDocumentWrite::Run() noexcept {
    try {
        if (!file.Create(folder, strError)) return;
        // A failed write is reported by the commit.
        file.Append(bytes);
        bNamed = file.CommitIfFree(name.leaf, modified, strError, bNameTaken);
    } catch (...) {
        thrown = std::current_exception();
    }
}

CDocumentWriteQueue::~CDocumentWriteQueue() {
    {
        const std::lock_guard lock(m_Mutex);
        m_bEnd = true;
        m_ToRun.clear();
        m_nToRun = 0;
    }
    m_Waiting.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
    // A file not waiting for its name goes with its write.
    for (const std::unique_ptr<CDocumentWrite>& write : m_Queued) {
        std::error_code error;
        if (write->bNamed) std::filesystem::remove(write->file.GetPath(), error);
    }
}

bool CDocumentWriteQueue::StartWorkers() {
    if (!m_Workers.empty() || m_bNoWorkers) return !m_bNoWorkers;
    try {
        for (unsigned i = 0; i < WorkerCount(); ++i)
            m_Workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        m_bNoWorkers = m_Workers.empty();
    }
    return !m_bNoWorkers;
}

void CDocumentWriteQueue::Push(std::unique_ptr<CDocumentWrite> write) {
    CDocumentWrite& queued = *write;
    m_nBytes += queued.bytes.size();
    m_Queued.push_back(std::move(write));
    if (queued.skipped || !StartWorkers()) {
        if (!queued.skipped) queued.Run();
        queued.bRan = true;
        return;
    }
    bool wake = false;
    {
        const std::lock_guard lock(m_Mutex);
        m_ToRun.push_back(&queued);
        ++m_nToRun;
        // A worker that sleeps is woken for a few writes at a time.
        wake = m_nAsleep > 0 && m_ToRun.size() >= kWakeFor;
    }
    if (wake) m_Waiting.notify_one();
}

void CDocumentWriteQueue::WaitFor(const CDocumentWrite& write) {
    if (write.bRan) return;
    bool wake = false;
    {
        const std::lock_guard lock(m_Mutex);
        wake = m_nAsleep > 0 && !m_ToRun.empty();
    }
    if (wake) m_Waiting.notify_all();
    SpinWait([&] { return write.bRan.load(); });
    if (write.bRan) return;
    std::unique_lock lock(m_Mutex);
    m_pAwaited = &write;
    m_Ran.wait(lock, [&] { return write.bRan.load(); });
    m_pAwaited = nullptr;
}

void CDocumentWriteQueue::WaitForHalf() {
    // The newest of the half first: the workers took those before it earlier, so they have
    // mostly run by then, but one may still be running.
    for (std::size_t i = (m_Queued.size() + 1) / 2; i-- > 0;)
        WaitFor(*m_Queued[i]);
}

std::unique_ptr<CDocumentWrite> CDocumentWriteQueue::PopDone(bool wait) {
    if (m_Queued.empty()) return nullptr;
    if (wait) WaitFor(*m_Queued.front());
    if (!m_Queued.front()->bRan) return nullptr;
    std::unique_ptr<CDocumentWrite> done = std::move(m_Queued.front());
    m_Queued.pop_front();
    m_nBytes -= done->bytes.size();
    return done;
}

void CDocumentWriteQueue::Work() {
    for (;;) {
        SpinWait([this] { return m_nToRun > 0 || m_bEnd; });
        std::unique_lock lock(m_Mutex);
        ++m_nAsleep;
        m_Waiting.wait(lock, [this] { return m_bEnd || !m_ToRun.empty(); });
        --m_nAsleep;
        if (m_bEnd) return;
        CDocumentWrite* write = m_ToRun.front();
        m_ToRun.pop_front();
        --m_nToRun;
        lock.unlock();
        write->Run();
        lock.lock();
        write->bRan = true;
        const bool awaited = m_pAwaited == write;
        lock.unlock();
        if (awaited) m_Ran.notify_one();
    }
}
