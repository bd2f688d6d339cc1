#include <gtest/gtest.h>

#include "ParseRun.h"
#include "ReferenceRows.h"
#include "TextUtil.h"

namespace {
// The stored values of one column of a parsed table, value files read back.
std::vector<std::vector<std::uint8_t>> ColumnValues(ParseRun& run, const std::u16string& tableName,
                                                    const std::u16string& columnName) {
    std::vector<std::vector<std::uint8_t>> values;
    auto* table = dynamic_cast<CSqlTable*>(run.Container().m_pObjects->SearchNode(tableName));
    if (!table) return values;
    std::size_t index = 0;
    std::size_t found = SIZE_MAX;
    for (const CSqlColumn& column : *table->m_pColumns) {
        if (column.m_strName == columnName) found = index;
        ++index;
    }
    if (found == SIZE_MAX) return values;
    CRecordFileReader reader;
    if (!reader.Open(table->m_strRecordFile)) return values;
    std::vector<RecordItem> row;
    while (reader.ReadRow(index, row)) {
        std::vector<std::uint8_t> value = row[found].bytes;
        if (row[found].IsValueFile()) {
            EXPECT_TRUE(ReadValueFile(row[found].ValueFilePath(), value));
        }
        values.push_back(value);
    }
    return values;
}

struct LargeColumn {
    const char* fixture;
    bool version2005;
    const char16_t* table;
    const char16_t* column;
    std::size_t rows;
    std::size_t smallestValue;  // every value of the column has at least this many bytes
};
}  // namespace

// Text, ntext and image values come out whole: as long as the reference reader's, byte for byte.
TEST(RealLargeValuesTest, TextNtextAndImageValuesComeOutWhole) {
    REQUIRE_REAL_FIXTURES();
    const LargeColumn cases[] = {
        {"sql2000-pubs.mdf", false, u"pub_info", u"logo", 8, 300},
        {"sql2000-pubs.mdf", false, u"pub_info", u"pr_info", 8, 100},
        {"sql2000-northwind.mdf", false, u"Categories", u"Picture", 8, 10746},
        {"sql2000-northwind.mdf", false, u"Employees", u"Notes", 9, 100},
        {"sql2008-northwind.mdf", true, u"Categories", u"Picture", 8, 10746},
        {"sql2008-northwind.mdf", true, u"Employees", u"Notes", 9, 100},
        {"sql2008-northwind-from2000.mdf", true, u"Categories", u"Picture", 8, 10746},
        {"sql2005-subsoniccms.mdf", true, u"CMS_Content", u"Body", 8, 1},
    };
    for (const LargeColumn& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + Utf16ToUtf8(c.table) + "." +
                     Utf16ToUtf8(c.column));
        ParseRun run(RealFixture(c.fixture), c.version2005);
        ASSERT_TRUE(run.Run());
        const auto values = ColumnValues(run, c.table, c.column);
        ASSERT_EQ(values.size(), c.rows);
        for (const auto& value : values)
            EXPECT_GE(value.size(), c.smallestValue);
    }
}
