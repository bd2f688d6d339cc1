// A record is read against its own table's columns, and a large value's pieces against their
// root: one changed byte that the page's own protection cannot show (torn bits on pages SQL
// Server 2000 wrote; a checksum computed again on a 2008 page) makes the parse false and names
// the record or piece with its table, page and slot, while the page's other records are read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "ByteReader.h"
#include "FileBytes.h"
#include "PageVerification.h"
#include "ParseRun.h"
#include "RecordStructure.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<std::uint8_t>;

fs::path Sample2000() {
    return fs::path(SAMPLES_DIR) / "sharepoint-sample-2000.mdf";
}

// Swaps two pages' contents, each keeping its own page id: records moved between pages as a
// misdirected write would move them.
void SwapRecords(Bytes& bytes, std::uint32_t a, std::uint32_t b) {
    std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(a)),
                     bytes.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(a + 1)),
                     bytes.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(b)));
    for (const std::uint32_t p : {a, b})
        std::memcpy(bytes.data() + page::PageOffset(p) + page::kPageId, &p, sizeof p);
}

// The rows a sound parse reads of a table.
std::uint64_t SoundRows(const fs::path& file, bool version2005, const std::u16string& table) {
    ParseRun run(file, version2005);
    EXPECT_TRUE(run.Run()) << run.ReportText();
    return UserTableRows(run).at(table);
}

// Parses a damaged copy: false, with one table named, whose reason holds every finding.
void ExpectNamed(const Bytes& bytes, bool version2005, const std::u16string& table,
                 const std::vector<std::u16string>& findings) {
    const std::u16string reason = DamagedTableReason(bytes, version2005, table);
    for (const std::u16string& finding : findings)
        EXPECT_NE(reason.find(finding), std::u16string::npos) << Utf16ToUtf8(reason);
}

std::u16string RecordNamed(std::uint32_t page, std::size_t slot) {
    return u"page " + DecimalText(page) + u" holds a record that cannot be read (slot " +
           DecimalText(slot) + u")";
}

std::u16string RowsRead(std::uint64_t read, std::uint64_t stated) {
    return u"read " + DecimalText(read) + u" rows; the catalog states " + DecimalText(stated);
}
}  // namespace

// Each damage a user found passing as success, with the byte offsets from its report.
TEST(RecordAgainstTableTest, TheReportedDamagesAreNamedWithTheirPageAndSlot) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        const char* what;
        fs::path file;
        bool version2005;
        std::function<void(Bytes&)> change;
        const char16_t* table;
        std::vector<std::u16string> findings;
        // A record that cannot be read loses its row alone; a piece of a value loses no row.
        bool rowLost;
    };
    const Case cases[] = {
        {"a NOT NULL column marked NULL",
         Sample2000(),
         false,
         [](Bytes& b) { ChangeByte(b, 123207, 0x00, 0x37); },
         u"AllDocStreams",
         {RecordNamed(15, 3)},
         true},
        {"fewer columns than the variable columns it holds",
         RealFixture("sql2000-northwind.mdf"),
         false,
         [](Bytes& b) { ChangeByte(b, 1977374, 0x0E, 0x0A); },
         u"Orders",
         {RecordNamed(241, 16)},
         true},
        {"a fixed-part end short of the fixed columns",
         RealFixture("sql2008r2-northwind-from2000.mdf"),
         true,
         [](Bytes& b) { ChangeByte(b, 2457920, 0x6C, 0x68); },
         u"Region",
         {RecordNamed(300, 2)},
         true},
        {"status bits no record has",
         RealFixture("sql2005-northwind-from2000.mdf"),
         true,
         [](Bytes& b) { ChangeByte(b, 2024106, 0x30, 0x51); },
         u"Orders",
         {RecordNamed(247, 3)},
         true},
        {"a forwarded record without its back pointer",
         Sample2000(),
         false,
         [](Bytes& b) { ChangeByte(b, 123795, 0x30, 0x93); },
         u"AllDocStreams",
         {RecordNamed(15, 13)},
         true},
        {"a LOB data record longer than its root gives",
         Sample2000(),
         false,
         [](Bytes& b) { ChangeByte(b, 172130, 0x76, 0x56); },
         u"AllDocStreams",
         {u"page 21 holds a piece of one of its large values whose length its root does not "
          u"give (slot 0)"},
         false},
        {"two LOB pages' records swapped",
         Sample2000(),
         false,
         [](Bytes& b) { SwapRecords(b, 686, 969); },
         u"AllDocStreams",
         {u"page 686 holds a piece of one of its large values that belongs to another value "
          u"(slot 0)",
          u"page 969 holds a piece of one of its large values that belongs to another value "
          u"(slot 0)"},
         false},
        {"two LOB pages swapped whole",
         Sample2000(),
         false,
         [](Bytes& b) {
             std::swap_ranges(b.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(686)),
                              b.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(687)),
                              b.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(969)));
         },
         u"AllDocStreams",
         {u"page 686, which one of its large values leads to, holds page 969 instead",
          u"page 969, which one of its large values leads to, holds page 686 instead"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t rows = SoundRows(c.file, c.version2005, c.table);
        Bytes bytes = ReadFileBytes(c.file);
        c.change(bytes);
        if (HasFatalFailure()) return;
        std::vector<std::u16string> findings = c.findings;
        if (c.rowLost) findings.push_back(RowsRead(rows - 1, rows));
        ExpectNamed(bytes, c.version2005, c.table, findings);
    }
}

namespace {
// The first record of a table's first data page in a sound file: its page, offset and
// structure.
struct FirstRecord {
    std::uint32_t nPage = 0;
    std::size_t nOffset = 0;
    RecordStructure structure;
};

FirstRecord FirstRecordOf(const fs::path& file, bool version2005, const std::u16string& name,
                          const Bytes& bytes) {
    ParseRun run(file, version2005);
    EXPECT_TRUE(run.Run()) << run.ReportText();
    const auto* table =
        dynamic_cast<const CSqlTable*>(run.Container().m_pObjects->SearchNode(name));
    EXPECT_NE(table, nullptr);
    FirstRecord first;
    if (!table) return first;
    for (const std::uint32_t p : table->m_Pages) {
        const PageHeader header = PageHeaderOf(bytes, p);
        if (header.nWord != page::kDataPage || header.nSlotCount == 0) continue;
        // The slot array ends at the last sector's last byte, which torn-page bits change.
        PageBuffer buffer;
        std::memcpy(buffer.data(), bytes.data() + page::PageOffset(p), page::kSize);
        RepairTornPage(buffer);
        const ByteReader reader(buffer);
        first.nPage = p;
        first.nOffset = reader.U16Or(page::SlotEntryOffset(0));
        first.structure = ReadRecordStructure(reader, first.nOffset,
                                              RecordsEnd(reader, header.nSlotCount), version2005);
        break;
    }
    return first;
}

// A LOB piece of a sound file below a large root (type 5): its page and slot, and its record's
// offset in the file.
struct LobPiece {
    std::uint32_t nPage = 0;
    std::uint16_t nSlot = 0;
    std::size_t nRecord = 0;
};

std::optional<LobPiece> FirstPieceBelowARoot(const Bytes& bytes) {
    for (std::uint32_t p = 0; p < bytes.size() / page::kSize; ++p) {
        const ByteReader root({bytes.data() + page::PageOffset(p), page::kSize});
        if (root.U16Or(0) != page::kLobPage) continue;
        for (std::size_t slot = 0; slot < root.U16Or(page::kSlotCount); ++slot) {
            const std::size_t q = root.U16Or(page::SlotEntryOffset(slot));
            if (root.U16Or(q + 12) != 5 || root.U16Or(q + 16) == 0) continue;
            LobPiece piece{root.U32Or(q + 28), root.U16Or(q + 34), 0};
            const ByteReader child({bytes.data() + page::PageOffset(piece.nPage), page::kSize});
            const std::size_t c = child.U16Or(page::SlotEntryOffset(piece.nSlot));
            if (child.U16Or(0) != page::kLobPage || child.U16Or(c + 12) != 3) continue;
            piece.nRecord = page::PageOffset(piece.nPage) + c;
            return piece;
        }
    }
    return std::nullopt;
}
}  // namespace

// The same kinds of change on a file SQL Server 2008 wrote, each page given the checksum of its
// new contents: the record's check, not the page's, names it.
TEST(RecordAgainstTableTest, TheSameChangesOnA2008PageWithItsChecksumAreNamed) {
    REQUIRE_REAL_FIXTURES();
    const fs::path file = RealFixture("sql2008-northwind.mdf");
    const Bytes sound = ReadFileBytes(file);
    const FirstRecord orders = FirstRecordOf(file, true, u"Orders", sound);
    ASSERT_TRUE(orders.structure.bHoldsRow);
    // Its six ship columns, the last variable columns of the fourteen, are all there.
    ASSERT_EQ(orders.structure.nColumns, 14u);
    ASSERT_EQ(orders.structure.nVariableColumns, 6u);
    const std::size_t r = page::PageOffset(orders.nPage) + orders.nOffset;
    const std::size_t f = orders.structure.nFixedEnd;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
    };
    const Case records[] = {
        {"the NOT NULL OrderID marked NULL", [&](Bytes& b) { b[r + f + 2] |= 0x01; }},
        {"fewer columns than its variable columns", [&](Bytes& b) { b[r + f] = 10; }},
        {"a fixed-part end short of the fixed columns", [&](Bytes& b) { b[r + 2] -= 4; }},
        {"status bit 7", [&](Bytes& b) { b[r] |= 0x80; }},
        {"status bit 0", [&](Bytes& b) { b[r] |= 0x01; }},
        {"a status bit B no record has", [&](Bytes& b) { b[r + 1] |= 0x04; }},
        {"a forwarded record without a back pointer",
         [&](Bytes& b) { b[r] = static_cast<std::uint8_t>((b[r] & ~0x0E) | 0x02); }},
    };
    const std::uint64_t rows = SoundRows(file, true, u"Orders");
    for (const Case& c : records) {
        SCOPED_TRACE(c.what);
        Bytes bytes = sound;
        c.change(bytes);
        ResealPage(bytes, orders.nPage);
        ExpectNamed(bytes, true, u"Orders",
                    {RecordNamed(orders.nPage, 0), RowsRead(rows - 1, rows)});
    }

    const std::optional<LobPiece> piece = FirstPieceBelowARoot(sound);
    ASSERT_TRUE(piece);
    const std::u16string at =
        u"page " + DecimalText(piece->nPage) + u" holds a piece of one of its large values ";
    const std::u16string slot = u" (slot " + DecimalText(piece->nSlot) + u")";
    const struct {
        const char* what;
        std::size_t offset;  // in the piece's record
        std::u16string finding;
    } pieces[] = {
        {"its length", 2, at + u"whose length its root does not give" + slot},
        {"its blob id", 4, at + u"that belongs to another value" + slot},
    };
    for (const auto& c : pieces) {
        SCOPED_TRACE(c.what);
        Bytes bytes = sound;
        bytes[piece->nRecord + c.offset] ^= 0x01;
        ResealPage(bytes, piece->nPage);
        ExpectNamed(bytes, true, u"Categories", {c.finding});
    }
}

// An update that sets a variable column to NULL in place leaves its bytes where they were, as a
// Northwind upgraded from SQL Server 2000 keeps a customer's fax: the null bitmap decides, and the
// record is sound.
TEST(RecordAgainstTableTest, AVariableColumnSetToNullInPlaceIsReadAsNull) {
    REQUIRE_REAL_FIXTURES();
    const fs::path file = RealFixture("sql2008-northwind.mdf");
    Bytes bytes = ReadFileBytes(file);
    const FirstRecord orders = FirstRecordOf(file, true, u"Orders", bytes);
    ASSERT_TRUE(orders.structure.bHoldsRow);
    ASSERT_EQ(orders.structure.nColumns, 14u);
    const std::size_t r = page::PageOffset(orders.nPage) + orders.nOffset;
    // ShipName, the ninth column and the first variable one, holds its bytes.
    const std::size_t bitmap = r + orders.structure.nFixedEnd + 2;
    ASSERT_EQ(bytes[bitmap + 1] & 0x01, 0);
    bytes[bitmap + 1] |= 0x01;
    ResealPage(bytes, orders.nPage);

    std::vector<RecordItem> sound;
    {
        ParseRun run(file, true);
        ASSERT_TRUE(run.Run()) << run.ReportText();
        sound = ColumnItems(*run.Container().FindTable(u"Orders"), u"ShipName");
    }
    TempFolder folder;
    const fs::path copy = folder.Path() / "null-in-place.mdf";
    WriteFileBytes(copy, bytes);
    ParseRun run(copy, true);
    ASSERT_TRUE(run.Run()) << run.ReportText();
    EXPECT_TRUE(run.Container().GetParseReport().IsEmpty()) << run.ReportText();
    const std::vector<RecordItem> read =
        ColumnItems(*run.Container().FindTable(u"Orders"), u"ShipName");
    ASSERT_EQ(read.size(), sound.size());
    // The record's row, and it alone, has lost its ship name.
    std::size_t changed = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i].bytes == sound[i].bytes) continue;
        ++changed;
        EXPECT_TRUE(read[i].IsNull());
        EXPECT_FALSE(sound[i].IsNull());
    }
    EXPECT_EQ(changed, 1u);
}

// A record is read against what the catalog and the file's version say every record holds: on
// 2005/2008 files no more columns than the catalog lists for its rowset (dropped ones and a
// uniquifier among them), an even number of bytes in a Unicode value kept in the row, and, on
// files of SQL Server 2000 to 2008 R2 (which write a NOT NULL column added to a table into
// every row), every NOT NULL column. The users' examples at their offsets, then the same kinds
// on the first record of a table of a 2000 file and of a 2008 file, a 2008 page given the
// checksum of its new contents.
TEST(RecordAgainstTableTest, ARecordHoldsWhatTheCatalogAndTheVersionSayEveryRecordHolds) {
    REQUIRE_REAL_FIXTURES();
    struct Example {
        const char* what;
        const char* file;
        std::size_t offset;
        std::uint8_t from, to;
        const char16_t* table;
        std::uint32_t page;
        std::size_t slot;
    };
    const Example examples[] = {
        {"81 columns where its rowset has 4", "sql2005-pubs-from2000.mdf", 786781, 0x03, 0x51,
         u"pub_info", 96, 4},
        {"two nvarchar values of odd length", "sql2008r2-northwind-from2000.mdf", 1970940, 0xC8,
         0xBB, u"Orders", 240, 25},
    };
    for (const Example& c : examples) {
        SCOPED_TRACE(c.what);
        const std::uint64_t rows = SoundRows(RealFixture(c.file), true, c.table);
        Bytes bytes = ReadFileBytes(RealFixture(c.file));
        ChangeByte(bytes, c.offset, c.from, c.to);
        if (HasFatalFailure()) return;
        ExpectNamed(bytes, true, c.table, {RecordNamed(c.page, c.slot), RowsRead(rows - 1, rows)});
    }

    struct Kind {
        const char* what;
        const char* file;
        bool version2005;
        const char16_t* table;
        // Changes the first record of the table, at r in the copy, of that structure.
        std::function<void(Bytes&, std::size_t r, const RecordStructure&)> change;
    };
    // The first variable column's end offset one further: its value, nvarchar, odd.
    const auto oddUnicode = [](Bytes& b, std::size_t r, const RecordStructure& s) {
        ++b[r + s.nFixedEnd + 2 + s.nBitmapBytes + 2];
    };
    // The column count one lower, the fixed part as it was: the last column, NOT NULL and
    // fixed ("Discount"), is no longer counted.
    const auto lastColumnUncounted = [](Bytes& b, std::size_t r, const RecordStructure& s) {
        --b[r + s.nFixedEnd];
    };
    const Kind kinds[] = {
        {"2008: more columns than its rowset has", "sql2008-northwind.mdf", true, u"Orders",
         [](Bytes& b, std::size_t r, const RecordStructure& s) { ++b[r + s.nFixedEnd]; }},
        {"2008: an nvarchar value of odd length", "sql2008-northwind.mdf", true, u"Orders",
         oddUnicode},
        {"2000: an nvarchar value of odd length", "sql2000-northwind.mdf", false, u"Orders",
         oddUnicode},
        {"2008: a NOT NULL column not counted", "sql2008-northwind.mdf", true, u"Order Details",
         lastColumnUncounted},
        {"2000: a NOT NULL column not counted", "sql2000-northwind.mdf", false, u"Order Details",
         lastColumnUncounted},
    };
    for (const Kind& c : kinds) {
        SCOPED_TRACE(c.what);
        const fs::path file = RealFixture(c.file);
        const Bytes sound = ReadFileBytes(file);
        const FirstRecord first = FirstRecordOf(file, c.version2005, c.table, sound);
        ASSERT_TRUE(first.structure.bHoldsRow);
        const std::uint64_t rows = SoundRows(file, c.version2005, c.table);
        Bytes bytes = sound;
        const std::size_t r = page::PageOffset(first.nPage) + first.nOffset;
        ASSERT_NE((r + 1) % 512, 0u) << "the record begins at a byte torn-page bits keep";
        c.change(bytes, r, first.structure);
        ResealPage(bytes, first.nPage);
        ExpectNamed(bytes, c.version2005, c.table,
                    {RecordNamed(first.nPage, 0), RowsRead(rows - 1, rows)});
    }
}
