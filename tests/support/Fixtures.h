#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// The real SQL Server data files and their reference rows, beside the project.
std::filesystem::path RealFixturesFolder();
std::filesystem::path ExpectedFixturesFolder();
std::filesystem::path RealFixture(const std::string& name);

// Skips the test, visibly, when the real data files are not beside the project.
#define REQUIRE_REAL_FIXTURES()                                                      \
    do {                                                                             \
        if (!std::filesystem::is_directory(RealFixturesFolder()))                    \
            GTEST_SKIP() << "real data files not found in " << RealFixturesFolder(); \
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
