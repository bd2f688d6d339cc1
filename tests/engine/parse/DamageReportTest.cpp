#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "ByteReader.h"
#include "DataFile.h"
#include "FileBytes.h"
#include "PageAllocation.h"
#include "ParseRun.h"
#include "TextUtil.h"

namespace {
using Bytes = std::vector<char>;

char* PageAt(Bytes& bytes, std::uint32_t page) {
    return bytes.data() + page::PageOffset(page);
}

void PutU32(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

// What a sound parse of a real file tells about its tables: their rows, page lists and first
// IAM pages, by name.
struct SoundFile {
    std::map<std::u16string, std::uint64_t> rows;
    std::map<std::u16string, std::vector<std::uint32_t>> pages;
    std::map<std::u16string, std::uint32_t> firstIam;
    Bytes bytes;
    std::filesystem::path path;

    // The listed pages of a table that hold its rows (data pages the PFS marks in use).
    std::vector<std::uint32_t> DataPages(const std::u16string& table) const {
        CDataFile file;
        file.Open(TextFromPath(path));
        CPageAllocation allocation(file);
        std::vector<std::uint32_t> found;
        for (const std::uint32_t page : pages.at(table))
            if (PageHeaderOf(bytes, page).nWord == page::kDataPage &&
                allocation.IsAllocated(page).value_or(false))
                found.push_back(page);
        return found;
    }
    // The listed pages of a table that the PFS marks unused.
    std::vector<std::uint32_t> UnusedPages(const std::u16string& table) const {
        CDataFile file;
        file.Open(TextFromPath(path));
        CPageAllocation allocation(file);
        std::vector<std::uint32_t> found;
        for (const std::uint32_t page : pages.at(table))
            if (page != 0 && !allocation.IsAllocated(page).value_or(true)) found.push_back(page);
        return found;
    }
};

SoundFile ReadSound(const char* fixture, bool version2005) {
    SoundFile sound;
    sound.path = RealFixture(fixture);
    sound.bytes = ReadFileBytes<char>(sound.path);
    ParseRun run(sound.path, version2005);
    EXPECT_TRUE(run.Run()) << run.ReportText();
    sound.rows = UserTableRows(run);
    for (const CSqlObject& object : *run.Container().m_pObjects)
        if (const auto* table = dynamic_cast<const CSqlTable*>(&object);
            table && table->m_strType == u"U ") {
            sound.pages[table->GetName()] = table->m_Pages.ToVector();
            sound.firstIam[table->GetName()] = table->m_nFirstIAM;
        }
    return sound;
}

// One way of damaging a copy of a real file, and what the parse of the copy must say.
struct DamageCase {
    const char* name;
    const char* fixture;
    bool version2005;
    const char16_t* table;
    // Damages the copy; returns the page the report must name (none: the file stays sound).
    std::function<std::optional<std::uint32_t>(const SoundFile&, Bytes&)> damage;
    // What the report must say of the table besides the page.
    const char16_t* finding;
    // The rows the damaged table must still give: all its rows, or none.
    enum class Rows { All, SomeLost, None } rows;
    // The file's reason in the report.
    const char16_t* fileReason = u"some tables could not be read whole";
};

// The table's first data page with its object id changed, as two changed header bytes do.
std::optional<std::uint32_t> ChangeObjectId(const SoundFile& sound, Bytes& bytes,
                                            const std::u16string& table) {
    const std::uint32_t page = sound.DataPages(table).front();
    PageAt(bytes, page)[page::kObjectId] ^= 0x55;
    PageAt(bytes, page)[page::kObjectId + 1] ^= 0x55;
    return page;
}

const DamageCase kCases[] = {
    {"first page's object id changed", "sql2000-northwind.mdf", false, u"Orders",
     [](const SoundFile& sound, Bytes& bytes) { return ChangeObjectId(sound, bytes, u"Orders"); },
     u"belongs to another table", DamageCase::Rows::SomeLost},
    {"data page zeroed", "sql2000-northwind.mdf", false, u"Employees",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t page = sound.DataPages(u"Employees").front();
         std::fill_n(PageAt(bytes, page), page::kSize, 0);
         return page;
     },
     u"is blank; read 0 rows; the catalog states 9", DamageCase::Rows::None},
    {"page type changed", "sql2000-pubs.mdf", false, u"pub_info",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t page = sound.DataPages(u"pub_info").front();
         PageAt(bytes, page)[1] = static_cast<char>(255);
         return page;
     },
     u"is no data page (page type 255)", DamageCase::Rows::None},
    // Two of its pages written to each other's place: each names the other's number.
    {"two data pages swapped", "sql2000-northwind.mdf", false, u"Orders",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::vector<std::uint32_t> pages = sound.DataPages(u"Orders");
         std::swap_ranges(PageAt(bytes, pages[0]), PageAt(bytes, pages[0]) + page::kSize,
                          PageAt(bytes, pages[1]));
         return pages[0];
     },
     u"instead", DamageCase::Rows::SomeLost},
    {"2005 data page with another allocation unit", "sql2008-northwind.mdf", true, u"Customers",
     [](const SoundFile& sound, Bytes& bytes) {
         return ChangeObjectId(sound, bytes, u"Customers");
     },
     u"belongs to another table", DamageCase::Rows::SomeLost},
    // The IAM pages of two tables trade places, each keeping its own page number: each table
    // is led to the other's pages, whose rows it must not take.
    {"two IAM pages swapped", "sql2005-lileds.mdf", true, u"tb_file",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t a = sound.firstIam.at(u"tb_file");
         const std::uint32_t b = sound.firstIam.at(u"tb_proinfo");
         std::swap_ranges(PageAt(bytes, a), PageAt(bytes, a) + page::kSize, PageAt(bytes, b));
         PutU32(PageAt(bytes, a) + page::kPageId, a);
         PutU32(PageAt(bytes, b) + page::kPageId, b);
         return sound.DataPages(u"tb_proinfo").front();
     },
     u"belongs to another table", DamageCase::Rows::None},
    // A byte of the free space changed: every row still decodes, and is kept.
    {"checksum broken", "sql2008-northwind.mdf", true, u"Customers",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t page = sound.DataPages(u"Customers").front();
         const ByteReader header(
             {reinterpret_cast<const std::uint8_t*>(PageAt(bytes, page)), page::kHeaderSize});
         PageAt(bytes, page)[header.U16Or(30)] ^= 0x01;  // the first free byte
         return page;
     },
     u"fails its checksum", DamageCase::Rows::All},
    // One sector of a torn-page-protected page is left from an earlier write.
    {"torn page", "sql2000-northwind.mdf", false, u"Customers",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         for (const std::uint32_t page : sound.DataPages(u"Customers")) {
             if ((PageHeaderOf(bytes, page).nFlags & page::kFlagTornBits) == 0) continue;
             PageAt(bytes, page)[3 * 512 + 511] ^= 0x03;
             return page;
         }
         ADD_FAILURE() << "no torn-page-protected page";
         return std::nullopt;
     },
     u"was torn in writing", DamageCase::Rows::All},
    // ... on a 2005/2008 file that kept torn-page detection from SQL Server 2000.
    {"torn page of a 2008 file", "sql2008-northwind-from2000.mdf", true, u"Customers",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         for (const std::uint32_t page : sound.DataPages(u"Customers")) {
             if ((PageHeaderOf(bytes, page).nFlags & page::kFlagTornBits) == 0) continue;
             PageAt(bytes, page)[9 * 512 + 511] ^= 0x03;
             return page;
         }
         ADD_FAILURE() << "no torn-page-protected page";
         return std::nullopt;
     },
     u"was torn in writing", DamageCase::Rows::All},
    // Inside an extent the table owns, a page not in use holds another table's data page:
    // passed over in silence, as SQL Server leaves such pages.
    {"stale page of another table", "sql2005-northwind-from2000.mdf", true, u"Order Details",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t stale = sound.UnusedPages(u"Order Details").front();
         const std::uint32_t other = sound.DataPages(u"Orders").front();
         std::copy_n(PageAt(bytes, other), page::kSize, PageAt(bytes, stale));
         PutU32(PageAt(bytes, stale) + page::kPageId, stale);
         return std::nullopt;
     },
     u"", DamageCase::Rows::All},
    // ... or an old copy of one of its own pages, whose rows were deleted since.
    {"stale page of its own", "sql2005-northwind-from2000.mdf", true, u"Order Details",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         const std::uint32_t stale = sound.UnusedPages(u"Order Details").front();
         const std::uint32_t own = sound.DataPages(u"Order Details").front();
         std::copy_n(PageAt(bytes, own), page::kSize, PageAt(bytes, stale));
         PutU32(PageAt(bytes, stale) + page::kPageId, stale);
         return std::nullopt;
     },
     u"", DamageCase::Rows::All},
    // The PFS page zeroed: a foreign page in the table's list can no longer be told stale or
    // damaged; it is passed over as before, and the report says so.
    {"PFS page unreadable", "sql2000-northwind.mdf", false, u"Employees",
     [](const SoundFile& sound, Bytes& bytes) -> std::optional<std::uint32_t> {
         std::fill_n(PageAt(bytes, 1), page::kSize, 0);
         ChangeObjectId(sound, bytes, u"Employees");
         return 1;
     },
     u"could not be read; read 0 rows; the catalog states 9", DamageCase::Rows::None,
     u"its allocation page (PFS) 1 could not be read"},
};

class DamageReportTest : public ::testing::TestWithParam<DamageCase> {};

// A damaged copy of a real file: the parse is false with the table, the page and what was
// found in the report, and keeps the rows that could be read; a stale page keeps it true.
TEST_P(DamageReportTest, TheDamagedTableIsReportedAndTheSoundRowsKept) {
    REQUIRE_REAL_FIXTURES();
    const DamageCase& c = GetParam();
    const SoundFile sound = ReadSound(c.fixture, c.version2005);
    Bytes bytes = sound.bytes;
    const std::optional<std::uint32_t> page = c.damage(sound, bytes);
    if (HasFailure()) return;
    TempFolder folder;
    const auto path = folder.Path() / "damaged.mdf";
    WriteFileBytes(path, bytes);

    ParseRun run(path, c.version2005);
    const bool parsed = run.Run();
    const std::map<std::u16string, std::uint64_t> rows = UserTableRows(run);
    const std::uint64_t tableRows = rows.at(c.table);
    switch (c.rows) {
        case DamageCase::Rows::All:
            EXPECT_EQ(tableRows, sound.rows.at(c.table));
            break;
        case DamageCase::Rows::SomeLost:
            EXPECT_GT(tableRows, 0u);
            EXPECT_LT(tableRows, sound.rows.at(c.table));
            break;
        case DamageCase::Rows::None:
            EXPECT_EQ(tableRows, 0u);
            break;
    }
    // Every table the report does not name gives what the sound file gives.
    const CParseReport& report = run.Container().GetParseReport();
    for (const auto& [name, count] : sound.rows)
        if (std::none_of(report.GetTables().begin(), report.GetTables().end(),
                         [&](const CParseReport::TableEntry& e) { return e.strTable == name; })) {
            EXPECT_EQ(rows.at(name), count) << Utf16ToUtf8(name);
        }

    if (!page) {
        EXPECT_TRUE(parsed) << run.ReportText();
        EXPECT_EQ(rows, sound.rows);
        return;
    }
    EXPECT_FALSE(parsed);
    EXPECT_EQ(report.GetFileReason(), c.fileReason);
    const auto entry =
        std::find_if(report.GetTables().begin(), report.GetTables().end(),
                     [&](const CParseReport::TableEntry& e) { return e.strTable == c.table; });
    ASSERT_NE(entry, report.GetTables().end()) << run.ReportText();
    const std::u16string& reason = entry->strReason;
    EXPECT_NE(reason.find(u" " + DecimalText(*page) + u" "), std::u16string::npos)
        << Utf16ToUtf8(reason);
    EXPECT_NE(reason.find(c.finding), std::u16string::npos) << Utf16ToUtf8(reason);
    if (c.rows == DamageCase::Rows::SomeLost) {
        EXPECT_NE(reason.find(u"read " + DecimalText(tableRows) + u" rows; the catalog states " +
                              DecimalText(sound.rows.at(c.table))),
                  std::u16string::npos)
            << Utf16ToUtf8(reason);
    }
    if (c.rows == DamageCase::Rows::All) {
        EXPECT_EQ(reason.find(u"the catalog states"), std::u16string::npos) << Utf16ToUtf8(reason);
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, DamageReportTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
