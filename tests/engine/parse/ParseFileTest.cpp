#include <gtest/gtest.h>

#include "EngineFlags.h"
#include "FileManager.h"
#include "Interface2K.h"
#include "PageBuilder.h"
#include "ParseReport.h"
#include "ParseRun.h"
#include "PregressStatus.h"
#include "RecordBuilder.h"
#include "SqlTypes.h"
#include "TableExtraction.h"
#include "TextUtil.h"

namespace {
// Counts stop polls and answers true from the given poll on (0: never).
struct StopAt {
    long polls = 0;
    long stopAt = 0;
    static bool Poll(int, void* context) {
        auto* self = static_cast<StopAt*>(context);
        return ++self->polls == self->stopAt || (self->stopAt != 0 && self->polls > self->stopAt);
    }
};

struct Progress : IProgressBar {
    int range = -1;
    int position = -1;
    void SetRange(int maximum) override { range = maximum; }
    void SetPos(int value) override { position = value; }
};

class ParseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
        m_Container.m_strFilePath = TextFromPath(RealFixture("sql2000-pubs.mdf"));
        m_Container.m_pStopCallback = &StopAt::Poll;
        m_Container.m_pStopContext = &m_Stop;
        m_Container.m_pProgress = &m_Progress;
        CInterface2K::SetFileVersion(false);
    }
    void TearDown() override {
        CFileManager::SetWorkFolderProvider(nullptr);
        g_bStopParsing = false;
    }

    TempFolder m_Folder;
    StopAt m_Stop;
    Progress m_Progress;
    CSqlDataContainer m_Container;
};

// Makes table a user table, object 500, of one int column at record offset 4, as the
// synthetic pages of the extraction tests hold it.
void MakeIntTable(CSqlTable& table) {
    table.m_nObjId = 500;
    table.SetObjType(u"U ");
    auto* column = new CSqlColumn;
    column->m_nXType = sql_type::kInt;
    column->m_nLength = 4;
    column->m_nXOffset = 4;
    column->m_nColOrder = 1;
    table.m_pColumns->AddNode(column);
}
}  // namespace

TEST(ParseFileNullTest, NoContainerIsNoParse) {
    EXPECT_FALSE(CInterface2K().ParseFile(nullptr));
}

TEST_F(ParseFileTest, RunsToTheEndWithTheObjectRangeAndCounters) {
    REQUIRE_REAL_FIXTURES();
    ASSERT_TRUE(CInterface2K().ParseFile(&m_Container));
    const int objects = m_Container.m_pObjects->GetItemCount();
    EXPECT_EQ(m_Progress.range, objects);
    EXPECT_EQ(m_Progress.position, objects);
    EXPECT_EQ(CPregressStatus::GetState(), 1);
    // pubs' user tables hold 255 rows (the reference summary's total).
    EXPECT_EQ(CPregressStatus::GetRecordsCount(), 255);
}

TEST_F(ParseFileTest, AStopWhileTheCatalogIsReadExtractsNothing) {
    REQUIRE_REAL_FIXTURES();
    m_Stop.stopAt = 5;
    EXPECT_FALSE(CInterface2K().ParseFile(&m_Container));
    EXPECT_EQ(CPregressStatus::GetState(), 0);
    EXPECT_EQ(CPregressStatus::GetRecordsCount(), 0);
}

// A stop seen at the very last poll of the run, inside the last table's extraction, ends the
// parse with false like a stop anywhere else.
TEST_F(ParseFileTest, AStopInsideTheLastTableIsNoSuccess) {
    REQUIRE_REAL_FIXTURES();
    {
        CSqlDataContainer counting;
        StopAt count;
        counting.m_strFilePath = m_Container.m_strFilePath;
        counting.m_pStopCallback = &StopAt::Poll;
        counting.m_pStopContext = &count;
        ASSERT_TRUE(CInterface2K().ParseFile(&counting));
        m_Stop.stopAt = count.polls;
    }
    EXPECT_FALSE(CInterface2K().ParseFile(&m_Container));
    EXPECT_EQ(CPregressStatus::GetState(), 1);
}

// The catalog's start page of a table can name a data page that now belongs to another
// object; the table's rows still come from its IAM chain.
TEST(TableExtractionTest, StaleStartPageGivesWayToTheIamChain) {
    TempFolder folder;
    CFileManager::SetWorkFolderProvider([&] { return folder.Text(); });
    g_bFileVersion2005 = false;
    g_bStopParsing = false;
    PageBuilder other(4, page::kDataPage);
    other.ObjectId(600).AddRecord(RecordBuilder(0x0010).Fixed({9, 9, 9, 9}).Columns(1).Build());
    PageBuilder own(5, page::kDataPage);
    own.ObjectId(500).AddRecord(RecordBuilder(0x0010).Fixed({1, 0, 0, 0}).Columns(1).Build());
    own.AddRecord(RecordBuilder(0x0010).Fixed({2, 0, 0, 0}).Columns(1).Build());
    DataFileBuilder file;
    file.Put(4, other).Put(5, own).Put(
        6, PageBuilder(6, page::kIamPage).ObjectId(500).IamSinglePages({5}).IamBitmap({}));
    file.Write(folder.Path() / "data.mdf");

    CSqlDataContainer container;
    container.m_strFilePath = TextFromPath(folder.Path() / "data.mdf");
    CSqlTable table;
    MakeIntTable(table);
    table.m_Pages.Append(4);  // stale: page 4 belongs to object 600 now
    table.m_nFirstIAM = 6;
    table.m_nRecords = 2;  // the catalog's row count
    TableDamage damage;
    EXPECT_TRUE(ExtractUserTable(container, table, damage));
    EXPECT_TRUE(damage.IsNone());
    EXPECT_EQ(table.GetRecords(), 2u);
    CFileManager::SetWorkFolderProvider(nullptr);
}

// What keeps a table from being read whole is told apart; what could be read is kept.
TEST(TableExtractionTest, EachDamageIsReported) {
    TempFolder folder;
    g_bFileVersion2005 = false;
    g_bStopParsing = false;
    struct Case {
        const char* name;
        std::uint32_t firstIam;
        std::uint32_t iamNext;
        std::vector<std::uint32_t> singlePages;
        bool writable;
        unsigned damage;
        std::uint64_t rows;
    };
    const Case cases[] = {
        {"sound", 6, 0, {5}, true, table_damage::kNone, 1},
        {"IAM chain past the end", 60, 0, {5}, true, table_damage::kPagesPastEnd, 0},
        {"IAM chain into a data page", 5, 0, {5}, true, table_damage::kPageMapBroken, 0},
        {"IAM chain looping", 6, 6, {5}, true, table_damage::kPageMapBroken, 1},
        {"listed page past the end", 6, 0, {5, 90}, true, table_damage::kPagesPastEnd, 1},
        {"record file not writable", 6, 0, {5}, false, table_damage::kRowsNotWritten, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A work folder inside a file cannot be created: no record file can be written there.
        const std::u16string workFolder =
            c.writable ? folder.Text() : TextFromPath(folder.Path() / "data.mdf") + u"/";
        CFileManager::SetWorkFolderProvider([&] { return workFolder; });
        PageBuilder own(5, page::kDataPage);
        own.ObjectId(500).AddRecord(RecordBuilder(0x0010).Fixed({1, 0, 0, 0}).Columns(1).Build());
        DataFileBuilder file;
        file.Put(5, own).Put(6, PageBuilder(6, page::kIamPage)
                                    .ObjectId(500)
                                    .Next(c.iamNext)
                                    .IamSinglePages(c.singlePages)
                                    .IamBitmap({}));
        file.Write(folder.Path() / "data.mdf");

        CSqlDataContainer container;
        container.m_strFilePath = TextFromPath(folder.Path() / "data.mdf");
        CSqlTable table;
        MakeIntTable(table);
        table.m_nFirstIAM = c.firstIam;
        table.m_nRecords = 1;  // the catalog's row count
        TableDamage damage;
        EXPECT_TRUE(ExtractUserTable(container, table, damage));
        EXPECT_EQ(damage.nFlags & ~table_damage::kRowCountDiffers, c.damage);
        EXPECT_EQ((damage.nFlags & table_damage::kRowCountDiffers) != 0, c.rows != 1);
        EXPECT_EQ(table.GetRecords(), c.rows);
    }
    CFileManager::SetWorkFolderProvider(nullptr);
}
