/*
 * Parses each real fixture of the 2005 format or later with CSqlTableParser2005, then reads every
 * user table's pages and compares the values with the reference TSV files beside the fixture.
 * ReadExpected turns summary.tsv and each table's header into ExpectedTable entries. After Parse,
 * the test runs the IAM parser and CDataPageParser per table into a work file and reads the rows
 * back with CRecordFileReader. For each column whose type ValueText can render, it compares the
 * sorted values with the canonical reference fields. SetUp sets g_bFileVersion2005 and the
 * work-folder provider, and TearDown resets them after destroying the container.
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"
#include "Fixtures.h"
#include "IAMPageParser.h"
#include "PregressStatus.h"
#include "RecordFile.h"
#include "SqlDataContainer.h"
#include "SqlTableParser2005.h"
#include "TextUtil.h"

// Every 2005/2008/2008 R2 fixture: the catalog lists each user table of the reference reader
// with its columns in order and a record position for each, states its row count, and the
// rows that those positions extract hold the reference values.
namespace {

namespace fs = std::filesystem;

// nRows is the rows= count and nCatalogRows the meta_rcrows= count, which the catalog must report
// before the pages are read; rowsFile is the TSV holding the values.
struct ExpectedTable {
    // Names, without the uniquifier the reference adds; none for an empty table.
    std::vector<std::string> columns;
    std::uint64_t nRows = 0;
    std::uint64_t nCatalogRows = 0;
    fs::path rowsFile;
};

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // getline yields nothing after a trailing tab, so the empty last field is added back: "a\t"
    // gives {"a", ""}.
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

std::uint64_t Count(const std::string& field, const std::string& key) {
    // Returns the number after key when the field starts with it and 0 otherwise, so
    // Count("rows=23", "rows=") is 23.
    return field.rfind(key, 0) == 0 ? std::stoull(field.substr(key.size())) : 0;
}

std::map<std::string, ExpectedTable> ReadExpected(const std::string& fixture) {
    std::map<std::string, ExpectedTable> tables;
    const fs::path folder = ExpectedFixturesFolder() / fixture;
    std::ifstream summary(folder / "summary.tsv");
    for (std::string line; std::getline(summary, line);) {
        const auto fields = Split(line);
        // Only TABLE lines with at least four fields are used; the third and fourth must hold
        // rows= and meta_rcrows=.
        if (fields.size() < 4 || fields[0] != "TABLE") continue;
        ExpectedTable& table = tables[fields[1]];
        table.nRows = Count(fields[2], "rows=");
        table.nCatalogRows = Count(fields[3], "meta_rcrows=");
        std::string file = fields[1];
        std::replace(file.begin(), file.end(), ' ', '_');
        table.rowsFile = folder / (file + ".tsv");
        std::ifstream rows(table.rowsFile);
        std::string header;
        std::getline(rows, header);
        for (const std::string& column : Split(header)) {
            // Cut at the last colon, so only the final :suffix is dropped.
            const std::string name = column.substr(0, column.rfind(':'));
            if (name != "___Uniquifier") table.columns.push_back(name);
        }
    }
    return tables;
}

// Canonical text of a value for comparing: NULL and empty alike, characters outside ASCII as
// '?' (the reference decodes 8-bit text with a code page), trailing blanks of fixed-length
// text dropped.
std::string Canonical(std::u16string text) {
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string ExpectedCanonical(const std::string& field) {
    // \N is the reference's NULL marker and maps to the same empty string as an empty value.
    if (field == "\\N") return {};
    std::string unescaped;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            unescaped += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            unescaped += field[i];
        }
    }
    // Decoded to UTF-16 first, so each non-ASCII character becomes one '?', as in values read from
    // the file.
    return Canonical(Utf8ToUtf16(unescaped));
}

// The value as the reference prints it, for the types whose text needs no conversion rules.
bool ValueText(const CSqlColumn& column, const RecordItem& item, std::string& text) {
    // Values kept in a side file are not rendered; returning false marks the whole column as not
    // comparable.
    if (item.IsValueFile()) return false;
    const auto& b = item.bytes;
    // Reads up to width bytes little-endian; missing bytes leave the high part zero.
    auto little = [&](std::size_t width) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width && i < b.size(); ++i)
            v |= std::uint64_t{b[i]} << (8 * i);
        return v;
    };
    // An empty byte string renders as empty text, which matches both \N and an empty reference
    // field.
    if (b.empty()) {
        text.clear();
        return true;
    }
    switch (column.GetDataType()) {
        // Codes are rendered by width: 48 as one unsigned byte, 52 and 56 as signed 16- and 32-bit
        // integers, 167 and 175 as one byte per character, and 231 and 239 as two bytes per
        // character. Any other code returns false.
        case 48:
            text = std::to_string(little(1));
            return true;
        case 52:
            text = std::to_string(static_cast<std::int16_t>(little(2)));
            return true;
        case 56:
            text = std::to_string(static_cast<std::int32_t>(little(4)));
            return true;
        case 167:
        case 175: {
            std::u16string wide;
            for (std::uint8_t c : b)
                wide += static_cast<char16_t>(c);
            text = Canonical(wide);
            return true;
        }
        case 231:
        case 239: {
            std::u16string wide;
            // Pairs of bytes form each character; an odd last byte is ignored.
            for (std::size_t i = 0; i + 1 < b.size(); i += 2)
                wide += static_cast<char16_t>(b[i] | b[i + 1] << 8);
            text = Canonical(wide);
            return true;
        }
        default:
            return false;
    }
}

class Catalog2005RealFileTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
        g_bFileVersion2005 = true;
        g_bStopParsing = false;
    }
    void TearDown() override {
        // The container is destroyed while the provider still points at the temp folder; the flag
        // is then set back to false.
        m_Container.reset();
        CFileManager::SetWorkFolderProvider(nullptr);
        g_bFileVersion2005 = false;
    }

    TempFolder m_Folder;
    std::unique_ptr<CSqlDataContainer> m_Container = std::make_unique<CSqlDataContainer>();
};

}  // namespace

TEST_P(Catalog2005RealFileTest, UserTablesColumnsPositionsAndRows) {
    REQUIRE_REAL_FIXTURES();
    const std::string fixture = GetParam();
    m_Container->m_strFilePath = TextFromPath(RealFixture(fixture));
    CSqlTableParser2005 parser;
    ASSERT_TRUE(parser.Parse(m_Container.get()));

    // Counts every user table in the catalog, so a table missing from the reference also fails the
    // test.
    int userTables = 0;
    for (CSqlObject& object : *m_Container->m_pObjects) {
        auto* table = dynamic_cast<CSqlTable*>(&object);
        if (table && table->GetObjType() == u"U ") ++userTables;
    }
    const auto expected = ReadExpected(fixture);
    EXPECT_EQ(userTables, static_cast<int>(expected.size()));

    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        auto* table =
            dynamic_cast<CSqlTable*>(m_Container->m_pObjects->SearchNode(Utf8ToUtf16(name)));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetObjType(), u"U ");
        // Before the pages are read, GetRecords holds the catalog's own count, which is checked
        // separately from the real row count below.
        EXPECT_EQ(table->GetRecords(), want.nCatalogRows);
        std::vector<std::string> columns;
        for (const CSqlColumn& column : *table->m_pColumns) {
            columns.push_back(Utf16ToUtf8(column.GetColName()));
            // Every column needs a nonzero record offset and a positive column order.
            EXPECT_NE(column.GetXOffset(), 0) << columns.back();
            EXPECT_GT(column.GetColOrder(), 0) << columns.back();
        }
        // An empty table's reference file is empty, column line included.
        if (want.nRows != 0) {
            EXPECT_EQ(columns, want.columns);
        }

        // Builds the page list from the IAM chain, gives the table a fresh work-file path and
        // reads its pages into it. GetRecords must then equal the reference's real row count.
        CSqlIAMPageParser().ParseIAMChain(*table, m_Container->m_strFilePath);
        table->m_strRecordFile = CFileManager().GetWorkFilePath(u"");
        CDataPageParser(nullptr, nullptr).ReadTablePages(table, m_Container->m_strFilePath);
        EXPECT_EQ(table->GetRecords(), want.nRows);

        // Per column, the multiset of values against the reference's.
        const std::size_t count = columns.size();
        std::vector<std::vector<std::string>> ours(count), theirs(count);
        std::vector<bool> comparable(count, true);
        // The reader is opened only for tables with rows, and the loop condition also tests nRows,
        // so an unopened reader is never read.
        CRecordFileReader reader;
        if (want.nRows != 0) {
            ASSERT_TRUE(reader.Open(table->m_strRecordFile));
        }
        std::vector<RecordItem> row;
        while (want.nRows != 0 && reader.ReadRow(count, row)) {
            std::size_t i = 0;
            for (const CSqlColumn& column : *table->m_pColumns) {
                std::string text;
                // Values pair with columns by position in the catalog's column order; one value
                // that cannot be rendered excludes the whole column.
                if (ValueText(column, row[i], text))
                    ours[i].push_back(text);
                else
                    comparable[i] = false;
                ++i;
            }
        }
        std::ifstream rows(want.rowsFile);
        std::string line;
        std::getline(rows, line);
        // If the header has exactly one field more than want.columns, that field is the
        // ___Uniquifier that ReadExpected dropped, and each row's first field is skipped.
        const std::size_t skip = want.columns.size() + 1 == Split(line).size() ? 1 : 0;
        while (std::getline(rows, line)) {
            const auto fields = Split(line);
            // Fields beyond the parsed column count are ignored, and a short row adds nothing for
            // its missing columns.
            for (std::size_t i = 0; i < count && i + skip < fields.size(); ++i)
                theirs[i].push_back(ExpectedCanonical(fields[i + skip]));
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!comparable[i]) continue;
            // Sorting compares both lists as multisets, so the row order in the work file need not
            // match the reference.
            std::sort(ours[i].begin(), ours[i].end());
            std::sort(theirs[i].begin(), theirs[i].end());
            EXPECT_EQ(ours[i], theirs[i]) << "column " << columns[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Catalog2005RealFileTest,
    ::testing::Values("sql2005-subsoniccms.mdf", "sql2005-ctp-exceptionlog.mdf",
                      "sql2005-lileds.mdf", "sql2005-db_database09.mdf",
                      "sql2005-pubs-from2000.mdf", "sql2005-northwind-from2000.mdf",
                      "sql2008-pubs.mdf", "sql2008-northwind.mdf", "sql2008-northwind-from2000.mdf",
                      "sql2008r2-bookshop.mdf", "sql2008r2-northwind-from2000.mdf"),
    [](const auto& info) {
        // Test names are the fixture name up to its first dot with '-' turned into '_', so
        // sql2008r2-bookshop.mdf gives sql2008r2_bookshop.
        std::string name = info.param.substr(0, info.param.find('.'));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
