#include "Fixtures.h"

#include <random>

#include "TextUtil.h"

std::filesystem::path RealFixturesFolder() {
    return std::filesystem::path(PROJECT_ROOT) / ".." / "shared" / "fixtures" / "real";
}

std::filesystem::path ExpectedFixturesFolder() {
    return std::filesystem::path(PROJECT_ROOT) / ".." / "shared" / "fixtures" / "expected";
}

std::filesystem::path RealFixture(const std::string& name) {
    return RealFixturesFolder() / name;
}

TempFolder::TempFolder() {
    std::random_device random;
    m_Path = std::filesystem::temp_directory_path() /
             ("plivon-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_Path);
}

TempFolder::~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(m_Path, error);
}

std::u16string TempFolder::Text() const {
    return TextFromPath(m_Path) + kPathSeparator;
}
