#pragma once

#include <chrono>
#include <thread>

// How long a thread handing work to another looks for the other's answer before it sleeps:
// about the time of one piece of work (a copy of half a MiB, the making of a few files). Work
// goes over every few hundred microseconds, and waking a thread that slept costs, on a virtual
// machine whose idle processors halt, as much as the work.
inline constexpr std::chrono::microseconds kSpinWait{200};

// Gives the processor away until ready() holds or kSpinWait has passed.
template <typename Ready>
void SpinWait(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kSpinWait;
    while (!ready() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}
