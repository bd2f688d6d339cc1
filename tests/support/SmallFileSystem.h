#pragma once

#include <cstddef>
#include <filesystem>

#include "Fixtures.h"

// A folder on a file system of its own with room for a few bytes, so that a write past them
// fails with "No space left on device" for every file, as on a full disk: a tmpfs mounted on a
// fresh temp folder. A file-size limit cannot stand in for it: it fails one file too large
// ("File too large") and lets every smaller one through. Mounting needs privilege (CI runs as
// root); without it nothing is mounted and the test skips.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool IsMounted() const { return m_bMounted; }
    const std::filesystem::path& Path() const { return m_Folder.Path(); }
    // Takes the room left with a file of its own, so that not one more block fits.
    void Fill();

private:
    TempFolder m_Folder;
    bool m_bMounted = false;
};

#define REQUIRE_SMALL_FILE_SYSTEM(fileSystem)                                      \
    do {                                                                           \
        if (!(fileSystem).IsMounted())                                             \
            GTEST_SKIP() << "a small file system cannot be mounted without privilege"; \
    } while (0)
