#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "Measures.h"

// Seconds of copying a file with `cp` into a folder (onto the disk the benchmark writes to),
// the copy then removed; -1 when `cp` cannot be run or fails. What the parse is compared with:
// the kernel reading the file and writing as much, with nothing decoded.
inline double CopySeconds(const std::filesystem::path& file, const std::filesystem::path& folder) {
    extern char** environ;
    const std::filesystem::path copy = folder / "copy-of-data-file";
    const char* args[] = {"cp", file.c_str(), copy.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    const bool copied = posix_spawnp(&child, "cp", nullptr, nullptr, const_cast<char* const*>(args),
                                     environ) == 0 &&
                        waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
    const double seconds = Seconds(start);
    std::error_code error;
    std::filesystem::remove(copy, error);
    return copied ? seconds : -1;
}
