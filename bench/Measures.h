#pragma once

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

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

// The resident high-water mark ("VmHWM") since it was last reset, in KiB; -1 where the system
// does not tell it.
inline long ResidentHighWaterKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Starts the high-water mark again from what is resident now.
inline void ResetResidentHighWater() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
