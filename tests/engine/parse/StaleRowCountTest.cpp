// A catalog row count that differs from the rows read: a stale count where the file's server
// kept counts loosely and nothing is found wrong with the table's pages; damage where the
// counts are kept exact, or where pages of the table that the PFS marks unused hold the rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ByteReader.h"
#include "FileBytes.h"
#include "PageFormat.h"
#include "PageVerification.h"
#include "ParseRun.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TableFacts {
    std::int32_t nObjectId = 0;
    std::uint64_t nRows = 0;
    std::vector<std::uint32_t> pages;  // its data pages with rows, from a sound parse
    std::uint32_t nFirstIam = 0;
};

// What a sound parse of the fixture says of the table.
TableFacts Facts(const fs::path& fixture, bool version2005, const std::u16string& name) {
    ParseRun run(fixture, version2005);
    EXPECT_TRUE(run.Run()) << run.ReportText();
    TableFacts facts;
    const auto* table =
        dynamic_cast<const CSqlTable*>(run.Container().m_pObjects->SearchNode(name));
    EXPECT_NE(table, nullptr);
    if (!table) return facts;
    facts.nObjectId = table->GetObjId();
    facts.nRows = table->GetRecords();
    facts.nFirstIam = table->m_nFirstIAM;
    const Bytes file = ReadFileBytes(fixture);
    for (const std::uint32_t p : table->m_Pages) {
        const std::uint8_t* at = file.data() + std::size_t{p} * page::kSize;
        const ByteReader header({at, page::kSize});
        if (header.U16Or(0) == page::kDataPage && header.U16Or(page::kSlotCount) > 0)
            facts.pages.push_back(p);
    }
    return facts;
}

std::uint64_t Count(const ByteReader& reader, std::size_t at) {
    return reader.U32Or(at) | std::uint64_t{reader.U32Or(at + 4)} << 32;
}

// Raises the catalog's row count of the table from rows to rows + by: the "rowcnt" of its
// sysindexes row on 2000 files, the "rcrows" of its sysrowsets row on 2005/2008 files. True
// when the row was found.
bool RaiseCatalogCount(Bytes& file, bool version2005, const TableFacts& table,
                       std::uint64_t by = 1) {
    // Offsets in the record: the table's id, the index id, the count.
    const std::size_t idAt = version2005 ? 13 : 4;
    const std::size_t indexAt = version2005 ? 17 : 18;
    const std::size_t countAt = version2005 ? 31 : 44;
    for (std::size_t p = 0; p < file.size() / page::kSize; ++p) {
        std::uint8_t* at = file.data() + p * page::kSize;
        const ByteReader reader({at, page::kSize});
        if (reader.U16Or(0) != page::kDataPage) continue;
        for (std::size_t slot = 0; slot < reader.U16Or(page::kSlotCount); ++slot) {
            const std::uint16_t r = reader.U16Or(page::SlotEntryOffset(slot));
            if (r < page::kHeaderSize || r + countAt + 8 > page::kSize) continue;
            if (reader.U32Or(r + idAt) != static_cast<std::uint32_t>(table.nObjectId) ||
                reader.U16Or(r + indexAt) > 1 || Count(reader, r + countAt) != table.nRows)
                continue;
            const std::uint64_t raised = table.nRows + by;
            std::memcpy(at + r + countAt, &raised, 8);
            ResealPage(file, static_cast<std::uint32_t>(p));
            return true;
        }
    }
    return false;
}

// Clears the PFS's allocated bit of a page (the first PFS page maps it).
void MarkUnused(Bytes& file, std::uint32_t page) {
    file[page::kSize + page::kPfsBytes + page] &= static_cast<std::uint8_t>(~page::kPfsAllocated);
    ResealPage(file, 1);
}

}  // namespace

TEST(StaleRowCountTest, ACountDiffersAloneIsStaleWhereCountsAreKeptLooselyElseDamage) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        const char* fixture;
        bool version2005;
        bool stale;  // counts may be stale: the file is a 2000 one or was created by 2000
    };
    const Case cases[] = {
        {"sql2000-pubs.mdf", false, true},
        {"sql2005-pubs-from2000.mdf", true, true},
        {"sql2008-northwind-from2000.mdf", true, true},
        {"sql2008-pubs.mdf", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::u16string name =
            std::string(c.fixture).find("northwind") != std::string::npos ? u"Region" : u"roysched";
        const TableFacts table = Facts(RealFixture(c.fixture), c.version2005, name);
        Bytes file = ReadFileBytes(RealFixture(c.fixture));
        ASSERT_TRUE(RaiseCatalogCount(file, c.version2005, table));
        TempFolder folder;
        const fs::path copy = folder.Path() / "stale.mdf";
        WriteFileBytes(copy, file);

        ParseRun run(copy, c.version2005);
        const std::u16string read = DecimalText(table.nRows);
        const std::u16string stated = DecimalText(table.nRows + 1);
        if (c.stale) {
            EXPECT_TRUE(run.Run()) << run.ReportText();
            const CParseReport& report = run.Container().GetParseReport();
            EXPECT_TRUE(report.IsEmpty());
            ASSERT_EQ(report.GetStaleCounts().size(), 1u);
            EXPECT_EQ(report.StaleCountsText(),
                      u"The catalog's row count differs for these tables; SQL Server 2000, and "
                      u"databases upgraded from it, can keep stale counts: " +
                          name + u": read " + read + u" rows, the catalog states " + stated);
        } else {
            EXPECT_FALSE(run.Run());
            const CParseReport& report = run.Container().GetParseReport();
            EXPECT_TRUE(report.GetStaleCounts().empty());
            ASSERT_EQ(report.GetTables().size(), 1u) << run.ReportText();
            EXPECT_EQ(report.GetTables()[0].strTable, name);
            EXPECT_EQ(report.GetTables()[0].strReason,
                      u"read " + read + u" rows; the catalog states " + stated);
        }
    }
}

// A page of the table's own that the PFS marks unused, yet that holds its rows, is damage
// whatever the file's version: the page is named with the rows it holds.
TEST(StaleRowCountTest, RowsOnAPageThePfsMarksUnusedAreDamageNamingThePage) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        const char* fixture;
        bool version2005;
    };
    const Case cases[] = {
        {"sql2000-pubs.mdf", false},
        {"sql2005-pubs-from2000.mdf", true},
        {"sql2008-pubs.mdf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const TableFacts table = Facts(RealFixture(c.fixture), c.version2005, u"roysched");
        ASSERT_EQ(table.pages.size(), 1u);
        const std::uint32_t page = table.pages[0];
        Bytes file = ReadFileBytes(RealFixture(c.fixture));
        MarkUnused(file, page);
        EXPECT_EQ(DamagedTableReason(file, c.version2005, u"roysched"),
                  u"some of its pages are damaged; page " + DecimalText(page) + u" holds " +
                      DecimalText(table.nRows) +
                      u" rows of it, yet its allocation page (PFS) marks it unused; read 0 rows; "
                      u"the catalog states " +
                      DecimalText(table.nRows));
    }
}

// Where the table's storage disagrees with itself the rows are lost, whatever the file's version:
// an IAM page that maps none of the pages the catalog gives the table, or a page the chain of
// its pages leads to that its IAM page no longer lists. No stale count explains that.
TEST(StaleRowCountTest, RowsLostWhereTheStorageDisagreesAreNoStaleCount) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        const char* fixture;
        bool version2005;
        const char16_t* table;
        // Which single-page entries of the table's first IAM page are cleared: all of them, or
        // one that the chain of its pages leads to.
        bool all;
        const char16_t* finding;
    };
    const Case cases[] = {
        {"sql2000-pubs.mdf", false, u"roysched", true,
         u"its page map (IAM chain) maps no page, yet the catalog gives it 1 data pages"},
        {"sql2005-pubs-from2000.mdf", true, u"roysched", true,
         u"its page map (IAM chain) maps no page, yet the catalog gives it 1 data pages"},
        {"sql2000-northwind.mdf", false, u"Orders", false, u"leads to, was not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const TableFacts table = Facts(RealFixture(c.fixture), c.version2005, c.table);
        Bytes file = ReadFileBytes(RealFixture(c.fixture));
        std::uint8_t* iam = file.data() + std::size_t{table.nFirstIam} * page::kSize;
        // The slot array ends in the last sector, which torn-page detection changes.
        PageBuffer repaired;
        std::memcpy(repaired.data(), iam, page::kSize);
        RepairTornPage(repaired);
        const std::size_t header = ByteReader(repaired).U16Or(page::SlotEntryOffset(0));
        bool cleared = false;
        for (std::size_t entry = 0; entry < 8; ++entry) {
            std::uint8_t* at = iam + header + 46 + 6 * entry;
            const std::uint32_t single = ByteReader({at, 4}).U32Or(0);
            if (single == 0) continue;
            const ByteReader page({file.data() + std::size_t{single} * page::kSize, page::kSize});
            // One linked to from a page before it.
            if (!c.all &&
                (cleared || page.U16Or(0) != page::kDataPage || page.U32Or(page::kPrevPage) == 0))
                continue;
            std::memset(at, 0, 4);
            cleared = true;
        }
        ASSERT_TRUE(cleared);
        ResealPage(file, table.nFirstIam);
        const std::u16string reason = DamagedTableReason(file, c.version2005, c.table);
        EXPECT_NE(reason.find(c.finding), std::u16string::npos) << Utf16ToUtf8(reason);
        EXPECT_NE(reason.find(u"; the catalog states " + DecimalText(table.nRows)),
                  std::u16string::npos)
            << Utf16ToUtf8(reason);
    }
}

// A count no stale count explains: more rows than the table's pages could hold (one changed
// byte of the count, as bit 36 set in the sample's "Webs" count of 3 rows on one page).
TEST(StaleRowCountTest, ACountBeyondWhatTheTablesPagesCanHoldIsDamage) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        fs::path file;
        bool version2005;
        const char16_t* table;
    };
    const Case cases[] = {
        {fs::path(SAMPLES_DIR) / "sharepoint-sample-2000.mdf", false, u"Webs"},
        {RealFixture("sql2000-pubs.mdf"), false, u"roysched"},
        {RealFixture("sql2008-northwind-from2000.mdf"), true, u"Region"},
    };
    constexpr std::uint64_t kBy = std::uint64_t{1} << 36;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const TableFacts table = Facts(c.file, c.version2005, c.table);
        Bytes file = ReadFileBytes(c.file);
        ASSERT_TRUE(RaiseCatalogCount(file, c.version2005, table, kBy));
        const std::u16string reason = DamagedTableReason(file, c.version2005, c.table);
        const std::u16string stated = DecimalText(table.nRows + kBy);
        EXPECT_NE(reason.find(u"the catalog states " + stated + u" rows, more than its "),
                  std::u16string::npos)
            << Utf16ToUtf8(reason);
        EXPECT_NE(reason.find(u"read " + DecimalText(table.nRows) + u" rows; the catalog states " +
                              stated),
                  std::u16string::npos)
            << Utf16ToUtf8(reason);
    }
}
