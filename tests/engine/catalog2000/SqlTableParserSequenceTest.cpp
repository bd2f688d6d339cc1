/*
 * Drives CSqlTableParser over small hand-built data files, and over one real fixture, to check the
 * order of its steps, the progress it reports and how it stops. The fixture installs one
 * RecordingProgress as the container's progress bar and as its stop context, with Poll as the stop
 * callback. Every SetPos is therefore recorded and can raise the flag that Poll returns. The
 * record helpers lay out the fixed parts of sysobjects, syscolumns and sysindexes rows with
 * RecordBuilder. PageBuilder and DataFileBuilder place those rows on pages of a file written into
 * the test's own folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFlags.h"
#include "FileManager.h"
#include "Fixtures.h"
#include "PageBuilder.h"
#include "RecordBuilder.h"
#include "SqlTableParser.h"
#include "TextUtil.h"

namespace {

// Records every range and position the parser reports. A position equal to m_nStopAt sets m_bStop,
// which the parser sees through Poll; with the default of -1 no position matches, so the parse is
// never stopped.
class RecordingProgress : public IProgressBar {
public:
    void SetRange(int maximum) override { m_Range.push_back(maximum); }
    void SetPos(int position) override {
        m_Positions.push_back(position);
        if (position == m_nStopAt) m_bStop = true;
    }
    // Static so it can serve as a plain function pointer. The context is the RecordingProgress set
    // as m_pStopContext, and the int argument is ignored.
    static bool Poll(int, void* context) {
        return static_cast<RecordingProgress*>(context)->m_bStop;
    }

    std::vector<int> m_Range;
    std::vector<int> m_Positions;
    int m_nStopAt = -1;
    bool m_bStop = false;
};

class SqlTableParserSequenceTest : public ::testing::Test {
protected:
    // The flags are process-wide and are reset for each test. The work folder points at this
    // test's TempFolder, so WorkFilesRemain only sees files made by this parse.
    void SetUp() override {
        g_bFileVersion2005 = false;
        g_bStopParsing = false;
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
        m_Container.m_pProgress = &m_Progress;
        m_Container.m_pStopCallback = &RecordingProgress::Poll;
        m_Container.m_pStopContext = &m_Progress;
    }
    void TearDown() override { CFileManager::SetWorkFolderProvider(nullptr); }

    // Writes the built file as data.mdf in the temp folder and points the container at it; it must
    // be called before Parse.
    void UseFile(const DataFileBuilder& builder) {
        const auto path = m_Folder.Path() / "data.mdf";
        builder.Write(path);
        m_Container.m_strFilePath = TextFromPath(path);
    }
    bool WorkFilesRemain() const {
        std::error_code error;
        // If MERVALSQL is absent, is_empty sets error and the result is false. Only an existing,
        // non-empty folder returns true.
        return !std::filesystem::is_empty(m_Folder.Path() / "MERVALSQL", error) && !error;
    }

    TempFolder m_Folder;
    RecordingProgress m_Progress;
    CSqlDataContainer m_Container;
};

// Stores each UTF-16 unit little-endian, low byte first, so u"Id" gives 49 00 64 00.
std::vector<std::uint8_t> Utf16(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// Fixed parts of system-table records, from byte 4 of the record.
std::vector<std::uint8_t> SysObjectsRecord(std::uint32_t id, const char* type,
                                           const std::u16string& name) {
    // Of the 38 fixed bytes, only the id at 0, the two type characters at 4 and 5 and the uid at 8
    // are set. The name is the single variable column, after a column count of 11.
    std::vector<std::uint8_t> fixed(38);
    PutU32(&fixed[0], id);
    fixed[4] = static_cast<std::uint8_t>(type[0]);
    fixed[5] = static_cast<std::uint8_t>(type[1]);
    PutU16(&fixed[8], 1);  // uid
    return RecordBuilder().Fixed(fixed).Columns(11).Variable(Utf16(name)).Build();
}

std::vector<std::uint8_t> SysColumnsRecord(std::uint32_t id, std::uint16_t colid,
                                           const std::u16string& name) {
    std::vector<std::uint8_t> fixed(42);
    PutU32(&fixed[0], id);
    fixed[4] = 56;              // xtype int
    PutU16(&fixed[8], 4);       // length
    PutU16(&fixed[12], colid);  // colid
    PutU16(&fixed[14], 4);      // xoffset
    PutU16(&fixed[30], colid);  // colorder
    return RecordBuilder().Fixed(fixed).Columns(21).Variable(Utf16(name)).Build();
}

std::vector<std::uint8_t> SysIndexesRecord(std::uint32_t id, std::uint64_t rows,
                                           std::uint32_t first = 0) {
    std::vector<std::uint8_t> fixed(78);
    PutU32(&fixed[0], id);
    PutU32(&fixed[8], first);
    PutU32(&fixed[40], static_cast<std::uint32_t>(rows));  // rowcnt
    // The first variable column is left empty so the name lands in the second.
    return RecordBuilder().Fixed(fixed).Columns(27).Variable({}).Variable(Utf16(u"Docs")).Build();
}

}  // namespace

TEST_F(SqlTableParserSequenceTest, NoContainerSendsNothing) {
    // A null container returns false before any progress call, so neither a range nor a position
    // is recorded.
    EXPECT_FALSE(CSqlTableParser().Parse(nullptr));
    EXPECT_TRUE(m_Progress.m_Range.empty());
    EXPECT_TRUE(m_Progress.m_Positions.empty());
}

TEST_F(SqlTableParserSequenceTest, FileWithoutSysColumnsStopsAfterTheFirstStep) {
    // A 16-page file holds no catalog pages. The parser announces a range of 8, reports positions
    // 0 and 1, then returns false without leaving work files.
    UseFile(DataFileBuilder().PageCount(16));
    EXPECT_FALSE(CSqlTableParser().Parse(&m_Container));
    EXPECT_EQ(m_Progress.m_Range, std::vector<int>{8});
    EXPECT_EQ(m_Progress.m_Positions, (std::vector<int>{0, 1}));
    EXPECT_FALSE(WorkFilesRemain());
}

TEST_F(SqlTableParserSequenceTest, BrokenChainFallingBackToTheIamChainYieldsEachRowOnce) {
    DataFileBuilder file;
    // sysobjects, object 1, spans pages 20 and 21, linked by Next and Prev.
    PageBuilder objects1(20, page::kDataPage);
    objects1.ObjectId(1).Next(21).AddRecord(SysObjectsRecord(100, "U ", u"Docs"));
    // The chain breaks at page 30, which is no data page: the IAM chain lists 20 and 21 again.
    PageBuilder objects2(21, page::kDataPage);
    objects2.ObjectId(1).Prev(20).Next(30).AddRecord(SysObjectsRecord(101, "V ", u"DocsView"));
    // The IAM page lists the same two pages again, so the fallback reads 20 and 21 a second time.
    // Two objects and a row count of 2 show that no row was added twice.
    PageBuilder iam(40, page::kIamPage);
    iam.ObjectId(1).IamSinglePages({20, 21}).IamBitmap({});
    PageBuilder columns(22, page::kDataPage);
    columns.ObjectId(3).AddRecord(SysColumnsRecord(100, 1, u"Id"));
    columns.AddRecord(SysColumnsRecord(100, 2, u"Size"));
    PageBuilder indexes(23, page::kDataPage);
    // A sysindexes row for object 100 with rowcnt 2 gives Docs its record count.
    indexes.ObjectId(2).AddRecord(SysIndexesRecord(100, 2));
    file.Put(20, objects1).Put(21, objects2).Put(40, iam).Put(22, columns).Put(23, indexes);
    UseFile(file.PageCount(48));

    EXPECT_TRUE(CSqlTableParser().Parse(&m_Container));
    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 2);
    auto* table = dynamic_cast<CSqlTable*>(m_Container.m_pObjects->SearchNode(u"Docs"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->m_pColumns->GetItemCount(), 2);
    EXPECT_EQ(table->GetRecords(), 2u);
    // A complete run reports every position from 0 to 8.
    EXPECT_EQ(m_Progress.m_Positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(WorkFilesRemain());
}

TEST_F(SqlTableParserSequenceTest, StopAfterTheIndexesKeepsTheCatalogReadSoFar) {
    REQUIRE_REAL_FIXTURES();
    m_Container.m_strFilePath = TextFromPath(RealFixture("sql2000-pubs.mdf"));
    // SetPos(3) raises the stop flag, and the parser reports no later position and returns false.
    // The objects, columns and row counts read by then stay in the container, while systypes is
    // left unread.
    m_Progress.m_nStopAt = 3;
    EXPECT_FALSE(CSqlTableParser().Parse(&m_Container));
    EXPECT_EQ(m_Progress.m_Positions, (std::vector<int>{0, 1, 2, 3}));
    auto* authors = dynamic_cast<CSqlTable*>(m_Container.m_pObjects->SearchNode(u"authors"));
    ASSERT_TRUE(authors);
    EXPECT_EQ(authors->m_pColumns->GetItemCount(), 9);
    EXPECT_EQ(authors->GetRecords(), 23u);
    EXPECT_EQ(m_Container.m_pUserTypes->GetItemCount(), 0) << "systypes was not read";
    EXPECT_FALSE(WorkFilesRemain());
}

TEST_F(SqlTableParserSequenceTest, StaleFirstPageOfSysReferencesFallsBackToItsIamChain) {
    DataFileBuilder file;
    PageBuilder objects(20, page::kDataPage);
    objects.ObjectId(1).AddRecord(SysObjectsRecord(14, "S ", u"sysreferences"));
    objects.AddRecord(SysObjectsRecord(102, "F ", u"FK_Docs"));
    PageBuilder columns(22, page::kDataPage);
    columns.ObjectId(3).AddRecord(SysColumnsRecord(14, 1, u"constid"));
    // "first" of sysreferences names page 50, which now holds another object's rows.
    PageBuilder indexes(23, page::kDataPage);
    // The third argument is sysindexes' first page, 50. The header of page 50 names object 77, so
    // its rows must not be taken as sysreferences rows.
    indexes.ObjectId(2).AddRecord(SysIndexesRecord(14, 1, 50));
    PageBuilder stale(50, page::kDataPage);
    stale.ObjectId(77).AddRecord(SysObjectsRecord(1, "U ", u"x"));
    // The fixed part of a sysreferences row holds the constraint id, the referencing and
    // referenced table ids and the key count. The two variable columns carry column ids 3 and 1 as
    // little-endian 16-bit values.
    std::vector<std::uint8_t> fixed(16);
    PutU32(&fixed[0], 102);  // constid
    PutU32(&fixed[4], 10);   // fkeyid
    PutU32(&fixed[8], 20);   // rkeyid
    PutU16(&fixed[14], 1);   // keycnt
    PageBuilder references(25, page::kDataPage);
    references.ObjectId(14).AddRecord(
        RecordBuilder().Fixed(fixed).Columns(7).Variable({3, 0}).Variable({1, 0}).Build());
    // Object 14's IAM chain lists page 25, where the actual rows are.
    PageBuilder iam(41, page::kIamPage);
    iam.ObjectId(14).IamSinglePages({25}).IamBitmap({});
    file.Put(20, objects)
        .Put(22, columns)
        .Put(23, indexes)
        .Put(50, stale)
        .Put(25, references)
        .Put(41, iam);
    UseFile(file.PageCount(56));

    EXPECT_TRUE(CSqlTableParser().Parse(&m_Container));
    auto* key = dynamic_cast<CSqlObjectKeys*>(m_Container.m_pObjects->SearchNode(u"FK_Docs"));
    ASSERT_TRUE(key);
    // fkeyid 10 and the column ids 3 and 1 can only have come from page 25.
    EXPECT_EQ(key->GetObjIdFKey(), 10u);
    EXPECT_EQ(key->GetFKeyColId(), std::vector<std::uint32_t>{3});
    EXPECT_EQ(key->GetPKeyColId(), std::vector<std::uint32_t>{1});
}
