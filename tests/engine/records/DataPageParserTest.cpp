#include <gtest/gtest.h>

#include <functional>

#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"
#include "Fixtures.h"
#include "PageBuilder.h"
#include "ParseReport.h"
#include "PregressStatus.h"
#include "RecordBuilder.h"
#include "RecordStructure.h"
#include "SqlTypes.h"
#include "TablePageCheck.h"
#include "TextUtil.h"

namespace {
constexpr std::int32_t kTableId = 500;

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// A table of an int at offset 4, a char(3) at 8, and two varchar columns.
CSqlColumn* AddColumn(CSqlTable& table, std::uint8_t type, std::int16_t length, std::int16_t offset,
                      std::int16_t order) {
    auto* column = new CSqlColumn;
    column->m_nXType = type;
    column->m_nLength = length;
    column->m_nXOffset = offset;
    column->m_nColOrder = order;
    column->m_nColId = static_cast<std::uint32_t>(order);
    table.m_pColumns->AddNode(column);
    return column;
}

class DataPageParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bStopParsing = false;
        g_bFileVersion2005 = false;
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
        m_Table.m_nObjId = kTableId;
        m_Table.SetObjType(u"U ");
        m_Table.m_strRecordFile = CFileManager().GetWorkFilePath(u"");
    }
    void TearDown() override { CFileManager::SetWorkFolderProvider(nullptr); }

    void FourColumns() {
        AddColumn(m_Table, sql_type::kInt, 4, 4, 1);
        AddColumn(m_Table, sql_type::kChar, 3, 8, 2);
        AddColumn(m_Table, sql_type::kVarChar, 50, -1, 3);
        AddColumn(m_Table, sql_type::kVarChar, 50, -2, 4);
    }
    PageBuilder DataPage(std::uint32_t p, std::uint32_t objectId = kTableId) {
        return PageBuilder(p, page::kDataPage).ObjectId(objectId);
    }
    bool Extract(DataFileBuilder& file) {
        CDataPageParser parser(nullptr, nullptr);
        return Extract(file, parser);
    }
    // With a parser that tells what it found afterwards.
    bool Extract(DataFileBuilder& file, CDataPageParser& parser) {
        const auto path = m_Folder.Path() / "data.mdf";
        file.Write(path);
        m_strDataFile = TextFromPath(path);
        return parser.ReadTablePages(&m_Table, m_strDataFile);
    }
    // Every row of the record file; a value-file item reads as the file's content.
    std::vector<std::vector<Bytes>> Rows() {
        std::vector<std::vector<Bytes>> rows;
        CRecordFileReader reader;
        if (!reader.Open(m_Table.m_strRecordFile)) return rows;
        std::vector<RecordItem> row;
        while (reader.ReadRow(static_cast<std::size_t>(m_Table.m_pColumns->GetItemCount()), row)) {
            std::vector<Bytes> values;
            for (const RecordItem& item : row) {
                Bytes value = item.bytes;
                if (item.IsValueFile()) {
                    EXPECT_TRUE(ReadValueFile(item.ValueFilePath(), value));
                }
                values.push_back(value);
            }
            rows.push_back(values);
        }
        return rows;
    }

    TempFolder m_Folder;
    CSqlTable m_Table;
    std::u16string m_strDataFile;
};

Bytes Int(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes FourColumnFixed(std::uint32_t id) {
    Bytes fixed = Int(id);
    for (std::uint8_t c : Text("abc"))
        fixed.push_back(c);
    return fixed;
}
}  // namespace

TEST_F(DataPageParserTest, DecodesOnlyDataRecordsColumnByColumn) {
    FourColumns();
    const Bytes fixed = FourColumnFixed(7);
    struct Case {
        const char* what;
        Bytes record;
        bool row;
        std::vector<Bytes> values;
    };
    const std::vector<Case> cases = {
        {"all columns",
         RecordBuilder().Fixed(fixed).Columns(4).Variable(Text("x")).Variable(Text("yz")).Build(),
         true,
         {Int(7), Text("abc"), Text("x"), Text("yz")}},
        {"null variable column",
         RecordBuilder().Fixed(fixed).Columns(4).Null(4).Variable(Text("x")).Build(),
         true,
         {Int(7), Text("abc"), Text("x"), {}}},
        {"older record with two columns",
         RecordBuilder(0x0010).Fixed(fixed).Columns(2).Build(),
         true,
         {Int(7), Text("abc"), {}, {}}},
        // A dropped column stays in the records, its place in them kept.
        {"a column dropped since, still in the record",
         [&] {
             Bytes wider = fixed;
             for (const std::uint8_t byte : Int(9))
                 wider.push_back(byte);
             return RecordBuilder()
                 .Fixed(wider)
                 .Columns(6)
                 .Variable(Text("x"))
                 .Variable(Text("yz"))
                 .Variable(Text("gone"))
                 .Build();
         }(),
         true,
         {Int(7), Text("abc"), Text("x"), Text("yz")}},
        {"more variable columns than its count leaves beside its fixed ones",
         RecordBuilder().Fixed(fixed).Columns(3).Variable(Text("x")).Variable(Text("yz")).Build(),
         false,
         {}},
        // An update that sets a column to NULL in place leaves its bytes: they are not read.
        {"a variable column marked NULL that holds bytes",
         RecordBuilder().Fixed(fixed).Columns(4).Null(3).Variable(Text("x")).Build(),
         true,
         {Int(7), Text("abc"), {}, {}}},
        {"a fixed column it counts beyond its fixed part",
         RecordBuilder().Fixed(Int(7)).Columns(4).Variable(Text("x")).Build(),
         false,
         {}},
        {"one variable column of two",
         RecordBuilder().Fixed(fixed).Columns(4).Variable(Text("only")).Build(),
         true,
         {Int(7), Text("abc"), Text("only"), {}}},
        {"null fixed column",
         RecordBuilder()
             .Fixed(fixed)
             .Columns(4)
             .Null(1)
             .Variable(Text("x"))
             .Variable(Text("y"))
             .Build(),
         true,
         {{}, Text("abc"), Text("x"), Text("y")}},
        {"forwarded record",
         RecordBuilder(0x0032)
             .Fixed(fixed)
             .Columns(4)
             .Variable(Text("f"))
             .Variable(Text("g"))
             // Its back pointer: the id SQL Server gives it, then the stub's address.
             .Variable({0x00, 0x04, 1, 0, 0, 0, 1, 0, 0, 0}, true)
             .Build(),
         true,
         {Int(7), Text("abc"), Text("f"), Text("g")}},
        {"ghost",
         RecordBuilder(0x003C).Fixed(fixed).Columns(4).Variable(Text("x")).Build(),
         false,
         {}},
        {"ghost without variable columns",
         RecordBuilder(0x001C).Fixed(fixed).Columns(4).Build(),
         false,
         {}},
        {"ghost with version tag",
         RecordBuilder(0x007C).Fixed(fixed).Columns(4).Variable(Text("x")).Build(),
         false,
         {}},
        {"forwarding stub", RecordBuilder(0x0004).Fixed(Bytes(6, 9)).Columns(1).Build(), false, {}},
        {"index record", RecordBuilder(0x0016).Fixed(fixed).Columns(4).Build(), false, {}},
        {"fixed part end beyond the page",
         [] {
             Bytes r = RecordBuilder().Fixed(Bytes(8, 0)).Columns(4).Build();
             r[2] = 0xF0;
             r[3] = 0x1F;
             return r;
         }(),
         false,
         {}},
        {"no column count",
         [] {
             Bytes r = RecordBuilder().Fixed(Bytes(8, 0)).Columns(4).Build();
             r[12] = 0;
             r[13] = 0;
             return r;
         }(),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageBuilder data = DataPage(3);
        data.AddRecord(c.record);
        // A page counts its ghosts in its header.
        if ((c.record[0] & 0x0E) == 0x0C) data.GhostCount(1);
        DataFileBuilder file;
        file.Put(3, data);
        std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
        m_Table.m_Pages.Clear();
        m_Table.m_Pages.Append(3);
        EXPECT_TRUE(Extract(file));
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), c.row ? 1u : 0u);
        EXPECT_EQ(m_Table.GetRecords(), c.row ? 1u : 0u);
        if (c.row) {
            EXPECT_EQ(rows[0], c.values);
        }
    }
}

// A record holds at most one variable column more than it counts: a forwarded record's back
// pointer, or the uniquifier SQL Server 2000 keeps first among the variable columns of a
// clustered index that is not unique and leaves out of the count, so a row of variable columns
// alone there holds one more than it counts.
TEST(RecordStructureTest, OneVariableColumnMoreThanTheColumnsCounted) {
    for (const int variables : {2, 3, 4}) {
        SCOPED_TRACE(variables);
        RecordBuilder record;
        record.Columns(2);
        for (int i = 0; i < variables; ++i)
            record.Variable(Text("v"));
        PageBuilder data(3, page::kDataPage);
        const std::uint16_t r = data.AddRecord(record.Build());
        const ByteReader reader(data.Bytes());
        const RecordStructure structure =
            ReadRecordStructure(reader, r, RecordsEnd(reader, 1), false);
        EXPECT_EQ(structure.bReadable, variables <= 3);
    }
}

TEST_F(DataPageParserTest, NullBitmapOfNineColumnsSpansTwoBytes) {
    Bytes fixed;
    for (std::int16_t i = 0; i < 9; ++i) {
        AddColumn(m_Table, sql_type::kTinyInt, 1, static_cast<std::int16_t>(4 + i),
                  static_cast<std::int16_t>(i + 1));
        fixed.push_back(static_cast<std::uint8_t>(i + 1));
    }
    PageBuilder data = DataPage(3);
    data.AddRecord(RecordBuilder(0x0010).Fixed(fixed).Columns(9).Null(9).Null(2).Build());
    data.AddRecord(RecordBuilder(0x0010).Fixed(fixed).Columns(9).Null(8).Build());
    DataFileBuilder file;
    file.Put(3, data);
    m_Table.m_Pages.Append(3);
    ASSERT_TRUE(Extract(file));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], Bytes{1});
    EXPECT_TRUE(rows[0][1].empty());
    EXPECT_EQ(rows[0][7], Bytes{8});
    EXPECT_TRUE(rows[0][8].empty());
    EXPECT_TRUE(rows[1][7].empty());
    EXPECT_EQ(rows[1][8], Bytes{9});
}

TEST_F(DataPageParserTest, PagesAreReadInListOrderAndOnlyTheTablesOwn) {
    FourColumns();
    DataFileBuilder file;
    file.PageCount(12);
    PageBuilder first = DataPage(5);
    first.AddRecord(RecordBuilder().Fixed(FourColumnFixed(1)).Columns(4).Build());
    first.AddRecord(RecordBuilder().Fixed(FourColumnFixed(2)).Columns(4).Build());
    PageBuilder last = DataPage(11);
    last.AddRecord(RecordBuilder().Fixed(FourColumnFixed(3)).Columns(4).Build());
    PageBuilder stray = DataPage(7).PageId(70);  // leftover contents: names another page
    stray.AddRecord(RecordBuilder().Fixed(FourColumnFixed(9)).Columns(4).Build());
    PageBuilder other = DataPage(8, kTableId + 1);
    other.AddRecord(RecordBuilder().Fixed(FourColumnFixed(9)).Columns(4).Build());
    file.Put(5, first).Put(7, stray).Put(8, other).Put(11, last);
    for (std::uint32_t p : {11u, 7u, 8u, 5u, 40u})
        m_Table.m_Pages.Append(p);
    CPregressStatus::SetRecordsCount(0);
    ASSERT_TRUE(Extract(file));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], Int(3));
    EXPECT_EQ(rows[1][0], Int(1));
    EXPECT_EQ(rows[2][0], Int(2));
    EXPECT_EQ(CPregressStatus::GetRecordsCount(), 3);
}

// The table's object id comes from the catalog: a foreign first page does not make the
// table's own pages foreign. With no PFS page to tell whether the foreign page is in use, it
// is passed over and that is said.
TEST_F(DataPageParserTest, AForeignFirstPageLeavesTheTablesOwnPagesToIt) {
    FourColumns();
    PageBuilder other = DataPage(4, kTableId + 1);
    other.AddRecord(RecordBuilder().Fixed(FourColumnFixed(1)).Columns(4).Build());
    PageBuilder own = DataPage(5);
    own.AddRecord(RecordBuilder().Fixed(FourColumnFixed(2)).Columns(4).Build());
    DataFileBuilder file;
    file.Put(4, other).Put(5, own);
    m_Table.m_Pages.Append(4);
    m_Table.m_Pages.Append(5);
    const auto path = m_Folder.Path() / "data.mdf";
    file.Write(path);
    CDataPageParser parser(nullptr, nullptr);
    EXPECT_TRUE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
    EXPECT_EQ(m_Table.GetRecords(), 1u);
    EXPECT_EQ(parser.GetDamage(), table_damage::kAllocationUnknown);
    EXPECT_EQ(parser.GetDamageDetails(),
              std::vector<std::u16string>{u"its allocation page (PFS) 1 could not be read"});
}

// Pages the PFS marks in use that are not the table's are damage, named with what they hold
// up to a limit, and counted beyond it; a foreign page not in use is a leftover and passed over.
TEST_F(DataPageParserTest, ForeignPagesInUseAreNamedUpToALimit) {
    FourColumns();
    const std::uint32_t kForeign = CTablePageCheck::kPagesNamed + 3;
    PageBuilder pfs(1, page::kPfsPage);
    DataFileBuilder file;
    for (std::uint32_t p = 4; p < 4 + kForeign; ++p) {
        pfs.Byte(page::kPfsBytes + p, page::kPfsAllocated);
        file.Put(p, DataPage(p, kTableId + 1));
        m_Table.m_Pages.Append(p);
    }
    const std::uint32_t leftover = 4 + kForeign, own = leftover + 1;
    file.Put(leftover, DataPage(leftover, kTableId + 1));
    PageBuilder ownPage = DataPage(own);
    ownPage.AddRecord(RecordBuilder().Fixed(FourColumnFixed(2)).Columns(4).Build());
    pfs.Byte(page::kPfsBytes + own, page::kPfsAllocated);
    file.Put(1, pfs).Put(own, ownPage);
    m_Table.m_Pages.Append(leftover);
    m_Table.m_Pages.Append(own);
    const auto path = m_Folder.Path() / "data.mdf";
    file.Write(path);

    CDataPageParser parser(nullptr, nullptr);
    EXPECT_TRUE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
    EXPECT_EQ(m_Table.GetRecords(), 1u);
    EXPECT_EQ(parser.GetDamage(), table_damage::kPagesDamaged);
    const std::vector<std::u16string>& details = parser.GetDamageDetails();
    ASSERT_EQ(details.size(), CTablePageCheck::kPagesNamed + 1);
    EXPECT_EQ(details[0], u"page 4 belongs to another table (object id " +
                              DecimalText(kTableId + 1) + u", index id 0)");
    EXPECT_EQ(details.back(), u"and 3 more pages like these");
}

TEST_F(DataPageParserTest, EmptyPageListAndGhostOnlyTables) {
    FourColumns();
    DataFileBuilder file;
    file.PageCount(4);
    EXPECT_TRUE(Extract(file));
    EXPECT_EQ(m_Table.GetRecords(), 0u);
    EXPECT_FALSE(std::filesystem::exists(PathFromText(m_Table.m_strRecordFile)));

    PageBuilder ghosts = DataPage(3).GhostCount(1);
    ghosts.AddRecord(RecordBuilder(0x003C).Fixed(FourColumnFixed(1)).Columns(4).Build());
    ghosts.Slot(1, 20).Slot(2, 9000);  // slots that point into the header or past the page
    file.Put(3, ghosts);
    m_Table.m_Pages.Append(3);
    EXPECT_TRUE(Extract(file));
    EXPECT_EQ(m_Table.GetRecords(), 0u);
    EXPECT_TRUE(std::filesystem::exists(PathFromText(m_Table.m_strRecordFile)));
    EXPECT_EQ(std::filesystem::file_size(PathFromText(m_Table.m_strRecordFile)), 0u);
}

// A slot that holds no readable record is damage, the page named once with its first such
// slot; a deleted row's slot (offset 0) and a ghost the page's header counts are not. A ghost
// beyond that count was a row whose status damage changed. The sound records are kept.
TEST_F(DataPageParserTest, UnreadableSlotsNameTheirPage) {
    FourColumns();
    struct Case {
        const char* name;
        std::function<void(PageBuilder&)> damage;
        const char16_t* detail;  // null: no damage
    };
    const Case cases[] = {
        {"deleted row's slot", [](PageBuilder& page) { page.Slot(2, 0); }, nullptr},
        {"ghost",
         [](PageBuilder& page) {
             page.AddRecord(RecordBuilder(0x003C).Fixed(FourColumnFixed(9)).Columns(4).Build());
             page.GhostCount(1);
         },
         nullptr},
        {"ghost the header does not count",
         [](PageBuilder& page) {
             page.AddRecord(RecordBuilder(0x003C).Fixed(FourColumnFixed(9)).Columns(4).Build());
         },
         u"page 3 holds a record that cannot be read (slot 2)"},
        {"ghosts beyond the header's count",
         [](PageBuilder& page) {
             page.AddRecord(RecordBuilder(0x001C).Fixed(FourColumnFixed(8)).Columns(4).Build());
             page.AddRecord(RecordBuilder(0x003C).Fixed(FourColumnFixed(9)).Columns(4).Build());
             page.GhostCount(1);
         },
         u"page 3 holds a record that cannot be read (slot 3)"},
        {"header counting more ghosts than the page holds",
         [](PageBuilder& page) {
             page.AddRecord(RecordBuilder(0x003C).Fixed(FourColumnFixed(9)).Columns(4).Build());
             page.GhostCount(3);
         },
         nullptr},
        {"slot into the header", [](PageBuilder& page) { page.Slot(2, 20); },
         u"page 3 holds a record that cannot be read (slot 2)"},
        {"slot past the page", [](PageBuilder& page) { page.Slot(2, 9000).Slot(3, 30); },
         u"page 3 holds a record that cannot be read (slot 2)"},
        {"slot repeating another", [](PageBuilder& page) { page.Slot(2, page::kHeaderSize); },
         u"page 3 holds a record that cannot be read (slot 2)"},
        {"record that does not decode",
         [](PageBuilder& page) {
             page.AddRecord({0x30, 0x00, 0x00, 0x00, 0x04, 0x00});  // no fixed part, no columns
         },
         u"page 3 holds a record that cannot be read (slot 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageBuilder data = DataPage(3);
        data.AddRecord(RecordBuilder().Fixed(FourColumnFixed(1)).Columns(4).Build());
        data.AddRecord(RecordBuilder().Fixed(FourColumnFixed(2)).Columns(4).Build());
        c.damage(data);
        DataFileBuilder file;
        file.Put(3, data);
        m_Table.m_Pages.Clear();
        m_Table.m_Pages.Append(3);
        const auto path = m_Folder.Path() / "data.mdf";
        file.Write(path);
        CDataPageParser parser(nullptr, nullptr);
        EXPECT_TRUE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
        EXPECT_EQ(m_Table.GetRecords(), 2u);
        if (!c.detail) {
            EXPECT_EQ(parser.GetDamage(), table_damage::kNone);
            continue;
        }
        EXPECT_EQ(parser.GetDamage(), table_damage::kPagesDamaged);
        EXPECT_EQ(parser.GetDamageDetails(), std::vector<std::u16string>{c.detail});
    }
}

// A record address as a heap's records keep it: page id, file id, slot.
Bytes Address(std::uint32_t page, std::uint16_t slot) {
    Bytes address = Int(page);
    for (const std::uint8_t byte : {1, 0, static_cast<int>(slot & 0xFF), slot >> 8})
        address.push_back(byte);
    return address;
}
Bytes ForwardingStub(std::uint32_t page, std::uint16_t slot) {
    Bytes stub{0x04};
    for (const std::uint8_t byte : Address(page, slot))
        stub.push_back(byte);
    return stub;
}
// A forwarded record of the four columns whose back pointer names the stub at page and slot.
Bytes ForwardedRecord(std::uint32_t id, std::uint32_t page, std::uint16_t slot,
                      bool complex = true) {
    Bytes backPointer{0x00, 0x04};
    for (const std::uint8_t byte : Address(page, slot))
        backPointer.push_back(byte);
    return RecordBuilder(0x0032)
        .Fixed(FourColumnFixed(id))
        .Columns(4)
        .Variable(Text("f"))
        .Variable(Text("g"))
        .Variable(backPointer, complex)
        .Build();
}

// A heap's forwarding stub stands for the forwarded record its address leads to, on a page of
// the table, whose back pointer leads back; the forwarded record is read where it stands. A
// stub that leads anywhere else stands for a row that cannot be read, and is named as any
// record that cannot be read (its page once).
TEST_F(DataPageParserTest, ForwardingStubsLeadToForwardedRecordsOfTheTable) {
    FourColumns();
    struct Slot {
        std::uint32_t page;
        std::uint16_t slot;
    };
    struct Case {
        const char* name;
        // Where the stub at page 3, slot 1 leads, and where the back pointer of the forwarded
        // record at page 4, slot 1 leads, and whether that can be read.
        Slot stubTo;
        Slot backTo;
        bool backPointerReadable;
        // Changes the stub's page, and a page of the table that is not listed (5).
        std::function<void(PageBuilder&, PageBuilder&)> change;
        std::uint64_t rows;
        std::vector<std::u16string> details;  // none: no damage
        // The forwarded record deleted under row versioning: a ghost the stub still leads to.
        bool forwardedDeleted = false;
    };
    const auto none = [](PageBuilder&, PageBuilder&) {};
    const std::u16string slot1 = u"page 3 holds a record that cannot be read (slot 1)";
    const Case cases[] = {
        {"sound pair", {4, 1}, {3, 1}, true, none, 3, {}},
        {"forwarded record no stub leads to",
         {4, 1},
         {3, 1},
         true,
         [](PageBuilder& stubs, PageBuilder&) { stubs.Slot(1, 0); },
         3,
         {}},
        // Every forwarded record keeps its stub's address: one without is no record, and its
        // stub leads nowhere.
        {"back pointer that cannot be read",
         {4, 1},
         {3, 0},
         false,
         none,
         2,
         {u"page 4 holds a record that cannot be read (slot 1)", slot1}},
        {"stub leading to an empty slot", {4, 7}, {3, 1}, true, none, 3, {slot1}},
        {"stub leading to a row", {4, 0}, {3, 1}, true, none, 3, {slot1}},
        {"stub leading to a page the table does not list",
         {5, 1},
         {3, 1},
         true,
         [](PageBuilder&, PageBuilder& unlisted) {
             unlisted.AddRecord(RecordBuilder().Fixed(FourColumnFixed(8)).Columns(4).Build());
             unlisted.AddRecord(ForwardedRecord(9, 3, 1));
         },
         3,
         {slot1}},
        {"back pointer naming another stub", {4, 1}, {3, 0}, true, none, 3, {slot1}},
        {"row turned into a stub",
         {4, 1},
         {3, 1},
         true,
         [](PageBuilder& stubs, PageBuilder&) { stubs.Byte(page::kHeaderSize, 0x34); },
         2,
         {u"page 3 holds a record that cannot be read (slot 0)"}},
        {"stubs leading nowhere, their page named once",
         {4, 7},
         {3, 1},
         true,
         [](PageBuilder& stubs, PageBuilder&) { stubs.AddRecord(ForwardingStub(4, 8)); },
         3,
         {slot1}},
        {"stub leading nowhere on a page named already",
         {4, 1},
         {3, 1},
         true,
         [](PageBuilder& stubs, PageBuilder&) {
             stubs.Slot(2, 20);
             stubs.AddRecord(ForwardingStub(4, 7));
         },
         3,
         {u"page 3 holds a record that cannot be read (slot 2)"}},
        {"stub leading to its deleted forwarded row", {4, 1}, {3, 1}, true, none, 2, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageBuilder stubs = DataPage(3);
        stubs.AddRecord(RecordBuilder().Fixed(FourColumnFixed(1)).Columns(4).Build());
        stubs.AddRecord(ForwardingStub(c.stubTo.page, c.stubTo.slot));
        PageBuilder forwarded = DataPage(4);
        forwarded.AddRecord(RecordBuilder().Fixed(FourColumnFixed(2)).Columns(4).Build());
        Bytes forwardedRow =
            ForwardedRecord(3, c.backTo.page, c.backTo.slot, c.backPointerReadable);
        if (c.forwardedDeleted) {
            forwardedRow[0] = (forwardedRow[0] & ~0x0E) | 0x0C;  // a ghost data record
            forwarded.GhostCount(1);
        }
        forwarded.AddRecord(forwardedRow);
        PageBuilder unlisted = DataPage(5);
        c.change(stubs, unlisted);
        DataFileBuilder file;
        file.Put(3, stubs).Put(4, forwarded).Put(5, unlisted);
        m_Table.m_Pages.Clear();
        m_Table.m_Pages.Append(3);
        m_Table.m_Pages.Append(4);
        CDataPageParser parser(nullptr, nullptr);
        EXPECT_TRUE(Extract(file, parser));
        EXPECT_EQ(m_Table.GetRecords(), c.rows);
        if (c.details.empty()) {
            EXPECT_EQ(parser.GetDamage(), table_damage::kNone);
            continue;
        }
        EXPECT_EQ(parser.GetDamage(), table_damage::kPagesDamaged);
        EXPECT_EQ(parser.GetDamageDetails(), c.details);
    }
}

TEST_F(DataPageParserTest, AFailedWriteIsNoSuccessAndLeavesNoRow) {
    FourColumns();
    PageBuilder data = DataPage(3);
    data.AddRecord(RecordBuilder().Fixed(FourColumnFixed(1)).Columns(4).Build());
    DataFileBuilder file;
    file.Put(3, data);
    m_Table.m_Pages.Append(3);
    m_Table.m_strRecordFile = u"/dev/full";
    EXPECT_FALSE(Extract(file));
    EXPECT_EQ(m_Table.GetRecords(), 0u);
    m_Table.m_strRecordFile = TextFromPath(m_Folder.Path() / "no" / "such" / "folder");
    EXPECT_FALSE(Extract(file));
    m_Table.m_strRecordFile.clear();
}

// Rows are written while the pages after them are decoded. A write that fails part way keeps
// the rows written before it, whole, and the table counts those alone.
TEST_F(DataPageParserTest, AWriteThatFailsBehindTheDecodingKeepsTheRowsBeforeIt) {
    AddColumn(m_Table, sql_type::kInt, 4, 4, 1);
    AddColumn(m_Table, sql_type::kVarChar, 7000, -1, 2);
    const std::uint64_t rowBytes = 2 + 4 + 2 + 7000;
    const std::uint32_t pages = 200;
    DataFileBuilder file;
    for (std::uint32_t p = 3; p < 3 + pages; ++p) {
        PageBuilder data = DataPage(p);
        data.AddRecord(RecordBuilder().Fixed(Int(p)).Columns(2).Variable(Pattern(7000, 0)).Build());
        file.Put(p, data);
        m_Table.m_Pages.Append(p);
    }
    const auto path = m_Folder.Path() / "data.mdf";
    file.Write(path);
    // The first full buffer fits; the second does not.
    const std::uint64_t rowsPerWrite = (CRecordFileWriter::kBufferSize + rowBytes - 1) / rowBytes;
    CDataPageParser parser(nullptr, nullptr);
    {
        const FileSizeLimit limit(rowsPerWrite * rowBytes * 3 / 2);
        EXPECT_FALSE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
    }
    EXPECT_NE(parser.GetDamage() & table_damage::kRowsNotWritten, 0u);
    EXPECT_EQ(m_Table.GetRecords(), rowsPerWrite);
    EXPECT_EQ(std::filesystem::file_size(PathFromText(m_Table.m_strRecordFile)),
              rowsPerWrite * rowBytes);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), rowsPerWrite);
    for (std::uint32_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r][0], Int(3 + r));
}

TEST_F(DataPageParserTest, AStopEndsTheTableWithFalse) {
    FourColumns();
    PageBuilder data = DataPage(3);
    data.AddRecord(RecordBuilder().Fixed(FourColumnFixed(1)).Columns(4).Build());
    DataFileBuilder file;
    file.Put(3, data);
    m_Table.m_Pages.Append(3);
    const auto path = m_Folder.Path() / "data.mdf";
    file.Write(path);
    m_Table.m_nRecords = 99;
    int polls = 0;
    auto stopAfterFew = [](int, void* context) { return ++*static_cast<int*>(context) > 3; };
    EXPECT_FALSE(
        CDataPageParser(stopAfterFew, &polls).ReadTablePages(&m_Table, TextFromPath(path)));
    EXPECT_EQ(m_Table.GetRecords(), 99u);
    EXPECT_TRUE(Rows().empty());
    g_bStopParsing = false;
}

// Large values: text pointers and in-row roots into LOB pages.
class LobTest : public DataPageParserTest {
protected:
    void SetUp() override {
        DataPageParserTest::SetUp();
        AddColumn(m_Table, sql_type::kInt, 4, 4, 1);
        AddColumn(m_Table, sql_type::kImage, 16, -1, 2);
        AddColumn(m_Table, sql_type::kVarBinary, -1, -2, 3);
    }
    // One row whose image column holds the text pointer and whose varbinary(max) column holds
    // the in-row root (either may be empty), in a SQL Server 2005/2008 file unless told.
    std::vector<Bytes> ExtractRow(DataFileBuilder& file, const Bytes& pointer, const Bytes& root,
                                  bool complexPointer = true, bool version2005 = true) {
        PageBuilder data = DataPage(3);
        RecordBuilder record;
        record.Fixed(Int(1)).Columns(3).Variable(pointer, complexPointer);
        if (!root.empty()) record.Variable(root, true);
        data.AddRecord(record.Build());
        file.Put(3, data);
        m_Table.m_Pages.Clear();
        m_Table.m_Pages.Append(3);
        g_bFileVersion2005 = version2005;
        EXPECT_TRUE(Extract(file));
        const auto rows = Rows();
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? std::vector<Bytes>(3) : rows[0];
    }
    PageBuilder LobPage(std::uint32_t p) {
        return PageBuilder(p, page::kLobPage).ObjectId(kTableId);
    }
};

TEST_F(LobTest, SmallRootGoesInlineAndBadPointersGiveNoValue) {
    DataFileBuilder file;
    PageBuilder lob = LobPage(6);
    lob.AddRecord(LobSmallRoot(Pattern(10, 1)));
    file.Put(6, lob);
    std::vector<Bytes> row = ExtractRow(file, TextPointer(6, 0), {});
    EXPECT_EQ(row[1], Pattern(10, 1));

    std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
    row = ExtractRow(file, TextPointer(3, 0), {});  // a data page is no LOB page
    EXPECT_TRUE(row[1].empty());
    std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
    row = ExtractRow(file, TextPointer(6, 65535), {});
    EXPECT_TRUE(row[1].empty());
    std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
    row = ExtractRow(file, Bytes(12, 0), {});  // too short for a text pointer
    EXPECT_TRUE(row[1].empty());
}

TEST_F(LobTest, TreesAreGatheredWholeAndInOrderHoweverDeep) {
    // Three data records per page on pages 10..13; internal nodes on 20 over each page's
    // records; a large root over the internal nodes; a large root over one internal node.
    DataFileBuilder file;
    Bytes whole;
    std::vector<LobChild> nodes;
    PageBuilder internals = LobPage(20);
    for (std::uint32_t p = 10; p < 14; ++p) {
        PageBuilder lob = LobPage(p);
        std::vector<LobChild> children;
        for (std::uint16_t s = 0; s < 3; ++s) {
            const Bytes part = Pattern(2000, static_cast<std::uint8_t>(p * 3 + s));
            whole.insert(whole.end(), part.begin(), part.end());
            lob.AddRecord(LobData(part));
            children.push_back({p, s, 2000});
        }
        file.Put(p, lob);
        internals.AddRecord(LobInternal(children));
        nodes.push_back({20, static_cast<std::uint16_t>(p - 10), 6000});
    }
    PageBuilder roots = LobPage(21);
    roots.AddRecord(LobLargeRoot(nodes));               // slot 0: the whole value
    roots.AddRecord(LobLargeRoot({{20, 0, 6000}}, 4));  // slot 1: one internal node
    file.Put(20, internals).Put(21, roots);

    // Each run reads records no other value of its table holds, as in a sound file.
    std::vector<Bytes> row = ExtractRow(file, TextPointer(21, 0), {});
    EXPECT_EQ(row[1], whole);
    std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
    row = ExtractRow(file, {}, InRowRoot({{20, 0}, {20, 1}, {20, 2}, {20, 3}}));
    EXPECT_EQ(row[2], whole);

    std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
    row = ExtractRow(file, TextPointer(21, 1), InRowRoot({{11, 1}}));
    EXPECT_EQ(row[1], Bytes(whole.begin(), whole.begin() + 6000));
    EXPECT_EQ(row[2], Bytes(whole.begin() + 8000, whole.begin() + 10000));
}

// With "text in row" a text, ntext or image value stands in the row itself where its column is
// not marked complex; a complex one is an in-row root of one to five links, or a text pointer
// written before the option was set. SQL Server 2000 marks every pointer and root complex, so its
// records tell them apart alone; a 2005/2008 table without the option keeps pointers only.
TEST_F(LobTest, TextInRowValuesStandInTheRowOrBehindAnInRowRoot) {
    DataFileBuilder file;
    PageBuilder lob = LobPage(6);
    lob.AddRecord(LobData(Pattern(300, 1)));      // slot 0: a piece below an in-row root
    lob.AddRecord(LobSmallRoot(Pattern(10, 2)));  // slot 1: the root a text pointer names
    file.Put(6, lob);
    auto extract = [&](const Bytes& value, bool complex, bool version2005) {
        std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
        return ExtractRow(file, value, {}, complex, version2005)[1];
    };
    for (const bool version2005 : {false, true}) {
        SCOPED_TRACE(version2005 ? "2005/2008" : "2000");
        m_Table.m_nTextInRowLimit = version2005 ? 256 : 0;
        EXPECT_EQ(extract(Pattern(8, 3), false, version2005), Pattern(8, 3));
        EXPECT_EQ(extract(InRowRoot({{6, 0, 300}}), true, version2005), Pattern(300, 1));
        EXPECT_EQ(extract(TextPointer(6, 1), true, version2005), Pattern(10, 2));
        // Neither a pointer nor a root of one to five links: no value, and the table's values
        // are cut short.
        for (const std::size_t size : {20u, 30u, 84u}) {
            std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
            PageBuilder data = DataPage(3);
            data.AddRecord(
                RecordBuilder().Fixed(Int(1)).Columns(3).Variable(Bytes(size, 0), true).Build());
            file.Put(3, data);
            CDataPageParser parser(nullptr, nullptr);
            Extract(file, parser);
            EXPECT_NE(parser.GetDamage() & table_damage::kValuesCutShort, 0u) << size;
            ASSERT_EQ(Rows().size(), 1u);
            EXPECT_TRUE(Rows()[0][1].empty());
        }
    }
    m_Table.m_nTextInRowLimit = 0;
    EXPECT_EQ(extract(TextPointer(6, 1), false, true), Pattern(10, 2));
}

TEST_F(LobTest, PointerLoopsEndWithWhatCouldBeRead) {
    DataFileBuilder file;
    PageBuilder lob = LobPage(6);
    lob.AddRecord(LobInternal({{6, 1, 100}, {6, 0}, {6, 2, 100}}));  // slot 0 names itself
    lob.AddRecord(LobData(Pattern(100, 5)));
    lob.AddRecord(LobLargeRoot({{6, 2}, {6, 1, 100}}));  // slot 2 names itself too
    file.Put(6, lob);
    std::vector<Bytes> row = ExtractRow(file, TextPointer(6, 0), {});
    EXPECT_EQ(row[1], Pattern(100, 5));
    std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
    row = ExtractRow(file, {}, InRowRoot({{6, 2}}));
    EXPECT_EQ(row[2], Pattern(100, 5));
}

TEST_F(LobTest, ComplexColumnShorterThanOneEntryGivesAnEmptyValueFile) {
    DataFileBuilder file;
    const std::vector<Bytes> row = ExtractRow(file, {}, Bytes(20, 4));
    EXPECT_TRUE(row[1].empty());
    EXPECT_TRUE(row[2].empty());
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(m_Table.m_strRecordFile));
    std::vector<RecordItem> items;
    ASSERT_TRUE(reader.ReadRow(3, items));
    EXPECT_TRUE(items[2].IsValueFile());
}

// Rows whose pointers lead to one root share its value file; another root over a record the
// first one gave is a value of its own; a slot that repeats another's record offset gives no
// second row, and the table is not whole.
TEST_F(LobTest, RowsLeadingToOneRootShareItsValueFile) {
    DataFileBuilder file;
    PageBuilder lob = LobPage(10);
    lob.AddRecord(LobData(Pattern(3000, 1)));
    lob.AddRecord(LobData(Pattern(3000, 2)));
    PageBuilder roots = LobPage(11);
    roots.AddRecord(LobLargeRoot({{10, 0, 3000}, {10, 1, 3000}}));
    roots.AddRecord(LobLargeRoot({{10, 1, 3000}}));  // a second root over the first one's record
    file.Put(10, lob).Put(11, roots);
    PageBuilder data = DataPage(3);
    for (const std::uint16_t root : {0, 0, 1})
        data.AddRecord(
            RecordBuilder().Fixed(Int(root)).Columns(3).Variable(TextPointer(11, root), true).Build());
    const std::uint16_t last = data.AddRecord(
        RecordBuilder().Fixed(Int(7)).Columns(3).Variable(TextPointer(11, 1), true).Build());
    data.Slot(4, last);  // repeats slot 3's record
    file.Put(3, data);
    m_Table.m_Pages.Append(3);
    const auto path = m_Folder.Path() / "data.mdf";
    file.Write(path);

    CDataPageParser parser(nullptr, nullptr);
    EXPECT_TRUE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
    EXPECT_EQ(parser.GetDamage(), table_damage::kPagesDamaged);
    EXPECT_EQ(m_Table.GetRecords(), 4u);

    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(m_Table.m_strRecordFile));
    std::vector<std::vector<RecordItem>> rows(4);
    for (auto& row : rows)
        ASSERT_TRUE(reader.ReadRow(3, row));
    std::vector<RecordItem> extra;
    EXPECT_FALSE(reader.ReadRow(3, extra));
    ASSERT_TRUE(rows[0][1].IsValueFile());
    EXPECT_EQ(rows[1][1].ValueFilePath(), rows[0][1].ValueFilePath());
    Bytes whole = Pattern(3000, 1);
    const Bytes second = Pattern(3000, 2);
    whole.insert(whole.end(), second.begin(), second.end());
    Bytes value;
    ASSERT_TRUE(ReadValueFile(rows[0][1].ValueFilePath(), value));
    EXPECT_EQ(value, whole);
    ASSERT_TRUE(rows[2][1].IsValueFile());
    EXPECT_NE(rows[2][1].ValueFilePath(), rows[0][1].ValueFilePath());
    ASSERT_TRUE(ReadValueFile(rows[2][1].ValueFilePath(), value));
    EXPECT_EQ(value, second);
    EXPECT_EQ(rows[3][1].ValueFilePath(), rows[2][1].ValueFilePath());
}

// Many rows led, each by a pointer of its own, to one stored record: through distinct roots
// (value files) or straight to the record (kept in the row file). The table's values stop at
// the data file's size; the values before that are whole and the table is not.
TEST_F(LobTest, ATableGivesNoMoreValueBytesThanTheDataFileHolds) {
    constexpr std::uint16_t kRows = 40;
    constexpr std::size_t kValue = 7000;
    struct Case {
        const char* name;
        std::uint32_t page;
        bool sameSlot;
    };
    const Case cases[] = {{"distinct roots", 11, false}, {"the record itself", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileBuilder file;
        PageBuilder lob = LobPage(10);
        lob.AddRecord(LobData(Pattern(kValue, 4)));
        PageBuilder roots = LobPage(11);
        PageBuilder data = DataPage(3);
        for (std::uint16_t i = 0; i < kRows; ++i) {
            roots.AddRecord(LobLargeRoot({{10, 0, static_cast<std::uint32_t>(kValue)}}));
            const std::uint16_t slot = c.sameSlot ? 0 : i;
            data.AddRecord(RecordBuilder()
                               .Fixed(Int(i))
                               .Columns(3)
                               .Variable(TextPointer(c.page, slot), true)
                               .Build());
        }
        file.Put(10, lob).Put(11, roots).Put(3, data);
        m_Table.m_Pages.Clear();
        m_Table.m_Pages.Append(3);
        const auto path = m_Folder.Path() / "data.mdf";
        file.Write(path);
        std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
        CDataPageParser parser(nullptr, nullptr);
        EXPECT_TRUE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
        EXPECT_EQ(parser.GetDamage(), table_damage::kValuesCutShort);

        const auto rows = Rows();
        ASSERT_EQ(rows.size(), kRows);
        const std::uintmax_t fileSize = std::filesystem::file_size(path);
        ASSERT_GT(kRows * kValue, fileSize);
        std::uintmax_t total = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (total + kValue <= fileSize) {
                EXPECT_EQ(rows[i][1], Pattern(kValue, 4));
            }
            total += rows[i][1].size();
        }
        EXPECT_EQ(total, fileSize);
    }
}

// The reader keeps no record of every value a table gave, only of recent ones: rows close
// together that lead to one root share its value file, while a root met again after thousands
// of other values is gathered again (the table's byte limit bounds what that can write).
TEST_F(LobTest, OnlyRecentValuesAreKeptForSharing) {
    constexpr std::size_t kRoots = 5000;
    constexpr std::size_t kPerPage = 150;
    constexpr std::uint32_t kFirstRootPage = 11;
    constexpr std::uint32_t kFirstDataPage = 50;
    DataFileBuilder file;
    PageBuilder lob = LobPage(10);
    lob.AddRecord(LobData(Pattern(50, 6)));
    file.Put(10, lob);
    std::vector<LobChild> pointers;
    for (std::uint32_t p = kFirstRootPage; pointers.size() < kRoots; ++p) {
        PageBuilder roots = LobPage(p);
        for (std::uint16_t s = 0; s < kPerPage && pointers.size() < kRoots; ++s) {
            roots.AddRecord(LobLargeRoot({{10, 0, 50}}));
            pointers.push_back({p, s});
        }
        file.Put(p, roots);
    }
    pointers.insert(pointers.begin() + 1, pointers.front());
    pointers.push_back(pointers.front());
    for (std::size_t row = 0; row < pointers.size(); row += kPerPage) {
        const auto p = static_cast<std::uint32_t>(kFirstDataPage + row / kPerPage);
        PageBuilder data = DataPage(p);
        for (std::size_t i = row; i < std::min(row + kPerPage, pointers.size()); ++i)
            data.AddRecord(RecordBuilder()
                               .Fixed(Int(static_cast<std::uint32_t>(i)))
                               .Columns(3)
                               .Variable(TextPointer(pointers[i].page, pointers[i].slot), true)
                               .Build());
        file.Put(p, data);
        m_Table.m_Pages.Append(p);
    }
    const auto path = m_Folder.Path() / "data.mdf";
    file.Write(path);

    CDataPageParser parser(nullptr, nullptr);
    EXPECT_TRUE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
    EXPECT_EQ(parser.GetDamage(), table_damage::kNone);
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(m_Table.m_strRecordFile));
    std::vector<RecordItem> row;
    std::vector<std::u16string> paths;
    while (reader.ReadRow(3, row)) {
        ASSERT_TRUE(row[1].IsValueFile());
        paths.push_back(row[1].ValueFilePath());
    }
    ASSERT_EQ(paths.size(), pointers.size());
    EXPECT_EQ(paths[1], paths[0]);
    EXPECT_NE(paths.back(), paths[0]);
    Bytes value;
    ASSERT_TRUE(ReadValueFile(paths.back(), value));
    EXPECT_EQ(value, Pattern(50, 6));
}

// A sound tree gives no damage; a pointer to nothing, a loop or a tree deeper than any real
// one does.
TEST_F(LobTest, CutShortValuesMakeTheTableIncomplete) {
    struct Case {
        const char* name;
        std::vector<LobChild> children;
        unsigned damage;
    };
    const Case cases[] = {
        {"sound", {{10, 0, 500}}, table_damage::kNone},
        {"missing page", {{10, 0, 500}, {40, 0}}, table_damage::kValuesCutShort},
        {"missing slot", {{10, 0, 500}, {10, 9}}, table_damage::kValuesCutShort},
        {"loop", {{10, 0, 500}, {11, 0}}, table_damage::kValuesCutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileBuilder file;
        PageBuilder lob = LobPage(10);
        lob.AddRecord(LobData(Pattern(500, 3)));
        PageBuilder roots = LobPage(11);
        roots.AddRecord(LobLargeRoot(c.children));
        file.Put(10, lob).Put(11, roots);
        PageBuilder data = DataPage(3);
        data.AddRecord(
            RecordBuilder().Fixed(Int(1)).Columns(3).Variable(TextPointer(11, 0), true).Build());
        file.Put(3, data);
        m_Table.m_Pages.Append(3);
        const auto path = m_Folder.Path() / "data.mdf";
        file.Write(path);
        std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
        CDataPageParser parser(nullptr, nullptr);
        EXPECT_TRUE(parser.ReadTablePages(&m_Table, TextFromPath(path)));
        EXPECT_EQ(parser.GetDamage(), c.damage);
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0][1], Pattern(500, 3));
    }
}
