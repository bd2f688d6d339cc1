#pragma once

#include <sys/resource.h>

#include <chrono>

// What every benchmark measures: wall seconds since a moment, and the process's peak resident
// memory so far, in KiB.
inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
