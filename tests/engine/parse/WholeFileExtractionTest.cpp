#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "EngineFlags.h"
#include "PageDirectory.h"
#include "ParseRun.h"
#include "RecordFile.h"
#include "ReferenceRows.h"
#include "TextUtil.h"

namespace {
// Table name -> the reference reader's row count, from the fixture's summary.
std::map<std::string, std::uint64_t> ReferenceSummary(const std::string& fixture) {
    std::map<std::string, std::uint64_t> rows;
    std::ifstream in(ExpectedFixturesFolder() / fixture / "summary.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("TABLE\t", 0) != 0) continue;
        const std::size_t nameEnd = line.find('\t', 6);
        std::string name = line.substr(6, nameEnd - 6);
        const std::size_t shipped = name.find(" [ms_shipped]");
        if (shipped != std::string::npos) name.erase(shipped);
        const std::size_t count = line.find("rows=", nameEnd);
        rows[name] = std::stoull(line.substr(count + 5));
    }
    return rows;
}

class WholeFileExtractionTest : public ::testing::TestWithParam<RealFixtureFile> {};

// Every user table of the run: its record file holds as many rows as its catalog states, and,
// where the reference reader has the table, the same rows.
void ExpectReferenceRows(const RealFixtureFile& fixture, ParseRun& run) {
    const auto summary = ReferenceSummary(fixture.name);
    std::size_t userTables = 0;
    for (const CSqlObject& object : *run.Container().m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"U ") continue;
        const std::string name = Utf16ToUtf8(table->GetName());
        SCOPED_TRACE(name);
        ++userTables;
        const std::uint64_t rows = CountRecordFileRows(*table);
        EXPECT_EQ(rows, table->GetRecords());
        EXPECT_EQ(rows, run.CatalogRows(*table));
        if (const auto it = summary.find(name); it != summary.end()) {
            EXPECT_EQ(rows, it->second);
        }

        const auto reference = LoadReferenceTable(fixture.name, table->GetName());
        if (!reference) continue;
        std::vector<const CSqlColumn*> columns;
        for (const CSqlColumn& column : *table->m_pColumns)
            columns.push_back(&column);
        EXPECT_EQ(CompareWithReference(*reference, columns, table->m_strRecordFile), "");
    }
    EXPECT_EQ(userTables, summary.size());
}

// The work files of the run: the user tables' record files and the value files their rows name,
// and nothing else.
void ExpectOnlyTheTablesWorkFiles(ParseRun& run) {
    std::set<std::filesystem::path> named;
    for (const CSqlObject& object : *run.Container().m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"U " || table->m_strRecordFile.empty()) continue;
        // A table without rows has no record file.
        CRecordFileReader reader;
        if (!reader.Open(table->m_strRecordFile)) continue;
        named.insert(PathFromText(table->m_strRecordFile));
        std::vector<RecordItem> row;
        while (reader.ReadRow(static_cast<std::size_t>(table->m_pColumns->GetItemCount()), row))
            for (const RecordItem& item : row)
                if (item.IsValueFile()) named.insert(PathFromText(item.ValueFilePath()));
    }
    std::set<std::filesystem::path> present;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.WorkFolder()))
        if (entry.is_regular_file()) present.insert(entry.path());
    EXPECT_EQ(present, named);
}
}  // namespace

TEST_P(WholeFileExtractionTest, EveryUserTableExtractsItsCatalogRows) {
    REQUIRE_REAL_FIXTURES();
    const RealFixtureFile& fixture = GetParam();
    ParseRun run(RealFixture(fixture.name), fixture.version2005);
    ASSERT_TRUE(run.Run()) << fixture.name << ": " << run.ReportText();
    ExpectReferenceRows(fixture, run);
}

// With the front of the file cut short, the catalog's questions about pages past it are answered
// "none" and confirmed while the tables are read; where an answer proves wrong, the file is read
// again, whether the first reading failed in the catalog or had extracted tables already. Either
// way the rows are those of the whole-file scans, and the first reading leaves no work file
// behind.
TEST_P(WholeFileExtractionTest, AnswersFromTheFrontGiveTheSameRows) {
    REQUIRE_REAL_FIXTURES();
    const RealFixtureFile& fixture = GetParam();
    for (const std::uint32_t front : {64u, 128u, 256u, 360u}) {
        SCOPED_TRACE("front of " + std::to_string(front) + " pages");
        CPageDirectory::SetFrontPages(front);
        ParseRun run(RealFixture(fixture.name), fixture.version2005);
        const bool parsed = run.Run();
        CPageDirectory::SetFrontPages(CPageDirectory::kFrontPages);
        ASSERT_TRUE(parsed) << fixture.name << ": " << run.ReportText();
        ExpectReferenceRows(fixture, run);
        ExpectOnlyTheTablesWorkFiles(run);
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, WholeFileExtractionTest,
                         ::testing::ValuesIn(kTargetFixtureFiles), [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A newer format than the engine targets: it parses, every user table's record file holds as
// many rows as its catalog states, and the reference reader counts the same rows.
TEST(NewerFormatTest, Sql2012FileParsesWithoutCrashing) {
    REQUIRE_REAL_FIXTURES();
    const std::string fixture = "sql2012-mvcmusicstore.mdf";
    ParseRun run(RealFixture(fixture), true);
    ASSERT_TRUE(run.Run()) << run.ReportText();
    auto summary = ReferenceSummary(fixture);
    ASSERT_FALSE(summary.empty());
    for (const CSqlObject& object : *run.Container().m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"U ") continue;
        const std::string name = Utf16ToUtf8(table->GetName());
        SCOPED_TRACE(name);
        const std::uint64_t rows = CountRecordFileRows(*table);
        EXPECT_EQ(rows, table->GetRecords());
        EXPECT_EQ(rows, run.CatalogRows(*table));
        // The reference leaves out the server's empty trace tables.
        if (const auto it = summary.find(name); it != summary.end()) {
            EXPECT_EQ(rows, it->second);
            summary.erase(it);
        } else {
            EXPECT_EQ(rows, 0u);
        }
    }
    EXPECT_TRUE(summary.empty()) << summary.size() << " reference tables not found";
}
