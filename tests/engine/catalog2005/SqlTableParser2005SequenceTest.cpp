#include <gtest/gtest.h>

#include "EngineFlags.h"
#include "FileManager.h"
#include "Fixtures.h"
#include "PageBuilder.h"
#include "PageChain.h"
#include "PregressStatus.h"
#include "SqlDataContainer.h"
#include "SqlTableParser2005.h"
#include "TextUtil.h"

namespace {

// Records what the parser tells the progress bar and, when asked to, stops the run at the
// second poll after the bar reached a given position (that is, inside the next base table).
class ProgressRecorder : public IProgressBar {
public:
    void SetRange(int maximum) override { m_Range.push_back(maximum); }
    void SetPos(int position) override {
        m_Positions.push_back(position);
        m_nPollsSincePos = 0;
    }
    static bool Poll(int, void* context) {
        auto* self = static_cast<ProgressRecorder*>(context);
        // Once asked for, a stop stays asked for, as the main window's flag does.
        self->m_bStopped =
            self->m_bStopped ||
            (self->m_nStopAfter >= 0 && !self->m_Positions.empty() &&
             self->m_Positions.back() == self->m_nStopAfter && ++self->m_nPollsSincePos >= 2);
        return self->m_bStopped;
    }

    std::vector<int> m_Range;
    std::vector<int> m_Positions;
    int m_nStopAfter = -1;
    int m_nPollsSincePos = 0;
    bool m_bStopped = false;
};

class CatalogSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
        g_bFileVersion2005 = true;
        g_bStopParsing = false;
        m_Container.m_pProgress = &m_Progress;
        m_Container.m_pStopCallback = &ProgressRecorder::Poll;
        m_Container.m_pStopContext = &m_Progress;
    }
    void TearDown() override {
        CFileManager::SetWorkFolderProvider(nullptr);
        g_bFileVersion2005 = false;
        g_bStopParsing = false;
    }
    // The work files left in the working folder.
    std::size_t WorkFileCount() const {
        std::size_t count = 0;
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(m_Folder.Path() / "MERVALSQL", error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            ++count;
        return count;
    }

    TempFolder m_Folder;
    ProgressRecorder m_Progress;
    CSqlDataContainer m_Container;
    CSqlTableParser2005 m_Parser;
};

std::vector<int> Positions(int last) {
    std::vector<int> positions;
    for (int i = 0; i <= last; ++i)
        positions.push_back(i);
    return positions;
}

}  // namespace

TEST_F(CatalogSequenceTest, NullContainerIsFalseWithoutProgress) {
    EXPECT_FALSE(m_Parser.Parse(nullptr));
    EXPECT_TRUE(m_Progress.m_Range.empty());
}

TEST_F(CatalogSequenceTest, FileWithoutColumnTableStopsAtTheColumnStep) {
    DataFileBuilder().PageCount(4).Write(m_Folder.Path() / "empty.mdf");
    m_Container.m_strFilePath = TextFromPath(m_Folder.Path() / "empty.mdf");
    EXPECT_FALSE(m_Parser.Parse(&m_Container));
    EXPECT_EQ(m_Progress.m_Range, std::vector<int>{13});
    EXPECT_EQ(m_Progress.m_Positions, Positions(2));
    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 0);
}

TEST_F(CatalogSequenceTest, SysObjValuesScanTakesOnlyThatTablesOwnPages) {
    DataFileBuilder file;
    PageBuilder own(1, page::kDataPage);
    own.ObjectId(60).AddRecord(std::vector<std::uint8_t>(20, 0));
    PageBuilder user(2, page::kDataPage);  // a user allocation unit whose id part is 60
    user.ObjectId(60).IndexId(256).AddRecord(std::vector<std::uint8_t>(20, 0));
    PageBuilder empty(3, page::kDataPage);
    empty.ObjectId(60);
    PageBuilder stray(4, page::kDataPage);  // leftover disk contents naming another page
    stray.ObjectId(60).PageId(9).AddRecord(std::vector<std::uint8_t>(20, 0));
    PageBuilder other(5, page::kDataPage);
    other.ObjectId(61).AddRecord(std::vector<std::uint8_t>(20, 0));
    PageBuilder second(6, page::kDataPage);
    second.ObjectId(60).AddRecord(std::vector<std::uint8_t>(20, 0));
    file.Put(1, own).Put(2, user).Put(3, empty).Put(4, stray).Put(5, other).Put(6, second);
    const auto path = m_Folder.Path() / "objvalues.mdf";
    file.Write(path);
    const std::u16string text = TextFromPath(path);

    m_Parser.Parse(nullptr);  // leaves the parser without a container: the scan refuses
    CSqlTable descriptor;
    EXPECT_FALSE(m_Parser.ScanSysObjValuesPages(&descriptor, text));

    m_Container.m_strFilePath = text;
    m_Container.m_pStopCallback = nullptr;
    m_Parser.Parse(&m_Container);
    ASSERT_TRUE(m_Parser.ScanSysObjValuesPages(&descriptor, text));
    EXPECT_EQ(descriptor.m_Pages.ToVector(), (std::vector<std::uint32_t>{1, 6}));
    auto isDataPage = [&](std::uint32_t p) {
        PageHeader header;
        return ReadDataPageHeader(text, p, header);
    };
    EXPECT_TRUE(isDataPage(1));
    EXPECT_FALSE(isDataPage(0));
    EXPECT_FALSE(isDataPage(4));
    EXPECT_FALSE(isDataPage(100));
}

TEST_F(CatalogSequenceTest, WholeFileGivesEveryPositionAndTheModuleCounts) {
    REQUIRE_REAL_FIXTURES();
    struct Case {
        const char* file;
        int views;
        int procedures;
    };
    // Northwind ships 16 views and 7 procedures; the upgraded copies hold the diagram
    // procedures too.
    for (const Case& c :
         {Case{"sql2008-northwind.mdf", 16, 7}, Case{"sql2005-northwind-from2000.mdf", 16, 14},
          Case{"sql2008r2-northwind-from2000.mdf", 16, 14}}) {
        SCOPED_TRACE(c.file);
        m_Progress.m_Range.clear();
        m_Progress.m_Positions.clear();
        CSqlDataContainer container;
        container.m_pProgress = &m_Progress;
        container.m_strFilePath = TextFromPath(RealFixture(c.file));
        CSqlTableParser2005 parser;
        EXPECT_TRUE(parser.Parse(&container));
        EXPECT_EQ(m_Progress.m_Range, std::vector<int>{13});
        EXPECT_EQ(m_Progress.m_Positions, Positions(13));
        EXPECT_EQ(CPregressStatus::GetViewsCount(), c.views);
        EXPECT_EQ(CPregressStatus::GetSPCount(), c.procedures);
        int foreignKeys = 0;
        for (CSqlObject& object : *container.m_pObjects) {
            EXPECT_NE(object.GetObjType(), u"S");
            auto* key = dynamic_cast<CSqlObjectKeys*>(&object);
            if (key && key->GetObjType() == u"F " && key->GetObjIdFKey() == key->GetParentObj() &&
                key->GetObjIdPKey() != 0 && !key->GetFKeyColId().empty() &&
                key->GetFKeyColId().size() == key->GetPKeyColId().size())
                ++foreignKeys;
        }
        EXPECT_EQ(foreignKeys, 13);
        auto* orders = dynamic_cast<CSqlTable*>(container.m_pObjects->SearchNode(u"Orders"));
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->GetOwnerName(), u"dbo");
        EXPECT_EQ(orders->m_nIndexId, 1);
    }
}

TEST_F(CatalogSequenceTest, FileWithoutUserTablesParses) {
    REQUIRE_REAL_FIXTURES();
    m_Container.m_strFilePath = TextFromPath(RealFixture("sql2008r2-dnn-from2005.mdf"));
    ASSERT_TRUE(m_Parser.Parse(&m_Container));
    for (const CSqlObject& object : *m_Container.m_pObjects)
        EXPECT_NE(object.GetObjType(), u"U ");
    EXPECT_GT(m_Container.m_pObjects->GetItemCount(), 0);
}

TEST_F(CatalogSequenceTest, StopInsideIndexStatisticsEndsAfterThatTable) {
    REQUIRE_REAL_FIXTURES();
    m_Container.m_strFilePath = TextFromPath(RealFixture("sql2008-pubs.mdf"));
    m_Progress.m_nStopAfter = 7;
    EXPECT_FALSE(m_Parser.Parse(&m_Container));
    EXPECT_TRUE(g_bStopParsing);
    EXPECT_EQ(m_Progress.m_Positions, Positions(8));
    EXPECT_EQ(m_Container.m_pUserTypes->GetItemCount(), 0);  // sysscalartypes unread
    // Every descriptor took its record file with it.
    EXPECT_EQ(WorkFileCount(), 0u);
}
