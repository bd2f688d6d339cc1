// Real files SQL Server 2008 wrote with what the first set of real files lacks: tables with the
// "text in row" option (values in the row itself, and in-row roots of values kept on LOB pages)
// and the date type. Each is sound, so it parses whole with nothing to report, and its values
// read as SQL Server stored them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "DataConversion.h"
#include "ParseRun.h"
#include "TextUtil.h"
#include "RecordFile.h"

namespace {
// Every user table's rows as its catalog states them, after a parse that is whole and says
// nothing; the rows by table name.
std::map<std::u16string, std::uint64_t> ExpectWholeParse(ParseRun& run) {
    EXPECT_TRUE(run.Run()) << run.ReportText();
    EXPECT_TRUE(run.Container().GetParseReport().IsEmpty()) << run.ReportText();
    std::map<std::u16string, std::uint64_t> rows;
    for (const CSqlObject& object : *run.Container().m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"U ") continue;
        SCOPED_TRACE(Utf16ToUtf8(table->GetName()));
        const std::uint64_t read = CountRecordFileRows(*table);
        EXPECT_EQ(read, run.CatalogRows(*table));
        EXPECT_EQ(read, table->GetRecords());
        rows[table->GetName()] = read;
    }
    return rows;
}

// The UTF-16 text of an ntext item, inline or from its value file.
std::u16string NText(const RecordItem& item) {
    return CDataConversion::NTextToString(item.bytes, item.IsValueFile());
}
}  // namespace

TEST(RealExtraFilesTest, TextInRowValuesAreReadFromTheRowAndFromInRowRoots) {
    REQUIRE_REAL_EXTRA_FIXTURES();
    ParseRun run(RealExtraFixture("sql2008-busraerkek-reportserver.mdf"), true);
    const auto rows = ExpectWholeParse(run);
    EXPECT_EQ(rows.size(), 31u);
    std::uint64_t total = 0;
    for (const auto& [name, count] : rows)
        total += count;
    EXPECT_EQ(total, 43u);
    EXPECT_EQ(rows.at(u"ConfigurationInfo"), 20u);
    EXPECT_EQ(rows.at(u"SecData"), 2u);

    // Small values stand in the row itself: page 259, slot 0 holds "True".
    const CSqlTable* configuration = run.Container().FindTable(u"ConfigurationInfo");
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->m_nTextInRowLimit, 256);
    const std::vector<RecordItem> values = ColumnItems(*configuration, u"Value");
    ASSERT_EQ(values.size(), 20u);
    EXPECT_FALSE(values[0].IsValueFile());
    EXPECT_EQ(NText(values[0]), u"True");
    std::size_t named = 0;
    for (const RecordItem& value : values)
        named += NText(value) == u"SQL Server Reporting Services" ? 1 : 0;
    EXPECT_EQ(named, 1u);

    // Larger ones stand behind 24-byte in-row roots, each of one link to a LOB page: page 271,
    // slot 0 leads to 406 bytes on page 269, slot 2; slot 1 to 396 bytes on page 269, slot 0.
    const CSqlTable* secData = run.Container().FindTable(u"SecData");
    ASSERT_NE(secData, nullptr);
    std::multiset<std::size_t> sizes;
    for (const RecordItem& description : ColumnItems(*secData, u"XmlDescription")) {
        ASSERT_TRUE(description.IsValueFile());
        std::vector<std::uint8_t> content;
        ASSERT_TRUE(ReadValueFile(description.ValueFilePath(), content));
        sizes.insert(content.size());
        EXPECT_EQ(NText(description).rfind(u"<Policies><Policy><GroupUserName>BUILTIN\\", 0), 0u)
            << Utf16ToUtf8(NText(description));
    }
    EXPECT_EQ(sizes, (std::multiset<std::size_t>{396, 406}));
}

TEST(RealExtraFilesTest, Sql2008DatesAreRead) {
    REQUIRE_REAL_EXTRA_FIXTURES();
    ParseRun run(RealExtraFixture("sql2008-irinabutaru-database.mdf"), true);
    const auto rows = ExpectWholeParse(run);
    const std::map<std::u16string, std::uint64_t> manifest = {
        {u"pending", 1}, {u"news", 9}, {u"proposed", 2}, {u"users", 3}, {u"comments", 10}};
    EXPECT_EQ(rows, manifest);

    // comments.post_date's first row (page 118, slot 0).
    const CSqlTable* comments = run.Container().FindTable(u"comments");
    ASSERT_NE(comments, nullptr);
    const std::vector<RecordItem> dates = ColumnItems(*comments, u"post_date");
    ASSERT_EQ(dates.size(), 10u);
    EXPECT_EQ(CDataConversion::DateToString(dates[0].bytes), u"2014-12-31");
    for (const RecordItem& date : dates)
        EXPECT_NE(CDataConversion::DateToString(date.bytes), u"");
}
