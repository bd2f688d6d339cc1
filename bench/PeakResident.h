#pragma once

#include <sys/resource.h>

// The process's peak resident memory so far, in KiB, as every benchmark reports it.
inline long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
