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

std::filesystem::path RealExtraFixturesFolder() {
    return std::filesystem::path(PROJECT_ROOT) / ".." / "shared" / "fixtures" / "real-extra";
}

std::filesystem::path RealExtraFixture(const std::string& name) {
    return RealExtraFixturesFolder() / name;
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

void PrintTo(const RealFixtureFile& file, std::ostream* out) {
    *out << file.name;
}

const std::vector<RealFixtureFile> kTargetFixtureFiles = {
    {"sql2000-distmdl.mdf", false},
    {"sql2000-model.mdf", false},
    {"sql2000-northwind.mdf", false},
    {"sql2000-pubs.mdf", false},
    {"sql2005-ctp-exceptionlog.mdf", true},
    {"sql2005-db_database09.mdf", true},
    {"sql2005-lileds.mdf", true},
    {"sql2005-northwind-from2000.mdf", true},
    {"sql2005-pubs-from2000.mdf", true},
    {"sql2005-subsoniccms.mdf", true},
    {"sql2008-northwind-from2000.mdf", true},
    {"sql2008-northwind.mdf", true},
    {"sql2008-pubs.mdf", true},
    {"sql2008r2-bookshop.mdf", true},
    {"sql2008r2-dnn-from2005.mdf", true},
    {"sql2008r2-northwind-from2000.mdf", true},
};

const std::vector<RealFixtureFile> kAllFixtureFiles = [] {
    std::vector<RealFixtureFile> all = kTargetFixtureFiles;
    all.push_back({"sql2012-mvcmusicstore.mdf", true});
    return all;
}();

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    m_pPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_Previous);
    rlimit limit = m_Previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_Previous);
    std::signal(SIGXFSZ, m_pPreviousHandler);
}
