#include "SavedDocuments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "SharePointSample.h"

namespace fs = std::filesystem;

const std::vector<SampleDocumentDef>& SampleDocuments() {
    static const std::vector<SampleDocumentDef> documents = {
        {"Shared Documents", "Welcome.docx", 23456, 2},
        {"Shared Documents", "Logo.png", 4821, 1},
        {"Shared Documents/Archive", "Annual Report 2008.pdf", 1536 * 1024 + 77, 1},
        {"Shared Documents/Archive/2007", "Budget 2007.xlsx", 61440, 1},
        {"Shared Documents/Archive/2007", "empty.txt", 0, 1},
        {"hr/Shared Documents", "Org Chart.vsd", 180000, 1},
        {"hr/Shared Documents", "Old Form.doc", 9000, 1},  // in the recycle bin
        {"hr/Policies/Leave", "Leave Policy.docx", 40960, 3},
        {"hr/Policies/Leave", "Holiday Calendar.xlsx", 12000, 1},
        {"projects/Shared Documents/Alpha/Specifications", "Design.pdf", 3 * 1024 * 1024 + 5, 1},
        {"projects/Shared Documents/Alpha/Specifications", "notes.txt", 300, 1},
        {"projects/Shared Documents/Alpha", "Plan.mpp", 70000, 1},
    };
    return documents;
}

std::string SampleDocumentContent(const SampleDocumentDef& document) {
    const mdfw::Bytes bytes = mdfw::SampleContent(
        document.dirName + "/" + document.leafName + " v" + std::to_string(document.versions),
        document.size);
    return std::string(bytes.begin(), bytes.end());
}

std::chrono::sys_seconds SampleModifiedMinute() {
    using namespace std::chrono;
    return sys_days{2009y / 4 / 1} + 17h + 45min;
}

std::string FileContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

void ExpectOnlyWholeSampleDocuments(const fs::path& destination, const CDocumentSaver& saver) {
    std::uint64_t documents = 0;
    for (const std::string& file : FilesBelow(destination)) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(file.ends_with(".partial"));
        if (file == CDocumentSaver::kSummaryFileName) continue;
        const auto match = std::find_if(
            SampleDocuments().begin(), SampleDocuments().end(),
            [&](const SampleDocumentDef& d) { return d.dirName + "/" + d.leafName == file; });
        ASSERT_NE(match, SampleDocuments().end());
        EXPECT_EQ(FileContent(destination / file), SampleDocumentContent(*match));
        ++documents;
    }
    EXPECT_EQ(saver.GetSummary().m_nWritten, documents);
}
