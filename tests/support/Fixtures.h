#pragma once

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The real SQL Server data files and their reference rows, beside the project.
std::filesystem::path RealFixturesFolder();
std::filesystem::path ExpectedFixturesFolder();
std::filesystem::path RealFixture(const std::string& name);
// Real data files of a second set, each holding what the first set lacks, with their row counts
// in their folder's MANIFEST (no reference rows).
std::filesystem::path RealExtraFixturesFolder();
std::filesystem::path RealExtraFixture(const std::string& name);

// A real data file and the page-format flag it is read with (true: SQL Server 2005/2008).
struct RealFixtureFile {
    const char* name;
    bool version2005;
};
void PrintTo(const RealFixtureFile& file, std::ostream* out);
// The real data files of the two page formats the program reads.
extern const std::vector<RealFixtureFile> kTargetFixtureFiles;
// Those and the one file of a newer format, which the 2005/2008 reader reads as well.
extern const std::vector<RealFixtureFile> kAllFixtureFiles;

// Skips the test, visibly, when the real data files are not beside the project.
#define REQUIRE_REAL_FIXTURES()                                                      \
    do {                                                                             \
        if (!std::filesystem::is_directory(RealFixturesFolder()))                    \
            GTEST_SKIP() << "real data files not found in " << RealFixturesFolder(); \
    } while (0)

#define REQUIRE_REAL_EXTRA_FIXTURES()                                                      \
    do {                                                                                   \
        if (!std::filesystem::is_directory(RealExtraFixturesFolder()))                     \
            GTEST_SKIP() << "real data files not found in " << RealExtraFixturesFolder();  \
    } while (0)

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }
    // The folder as engine text, ending in a separator.
    std::u16string Text() const;

private:
    std::filesystem::path m_Path;
};

// Lowers the largest file this process may write for one scope: a write past it fails part
// way (SIGXFSZ is ignored, so the write returns short instead), on every thread.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Previous{};
    void (*m_pPreviousHandler)(int);
};
