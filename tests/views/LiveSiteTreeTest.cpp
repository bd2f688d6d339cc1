#include <gtest/gtest.h>

#include "LiveDataViewer.h"
#include "LiveSharePointDb.h"
#include "MemoryViews.h"

namespace {
class RecordingProgress : public IProgressBar {
public:
    void SetRange(int maximum) override { m_nMaximum = maximum; }
    void SetPos(int position) override { m_Positions.push_back(position); }

    int m_nMaximum = -1;
    std::vector<int> m_Positions;
};

class LiveSiteTreeTest : public ::testing::Test {
protected:
    // The three tables, Webs with or without its "ParentWebId" column.
    bool CreateTables(bool withParentColumn = true, bool withAllDocs = true) {
        return m_Db.Open() &&
               m_Db.Run(withParentColumn
                            ? u"CREATE TABLE Webs (Id TEXT, ParentWebId TEXT, Title NVARCHAR(255))"
                            : u"CREATE TABLE Webs (Id TEXT, Title NVARCHAR(255))") &&
               m_Db.Run(u"CREATE TABLE AllLists (tp_WebId TEXT, tp_ID TEXT, tp_Title TEXT)") &&
               (!withAllDocs ||
                m_Db.Run(u"CREATE TABLE AllDocs (Id TEXT, LeafName TEXT, ListId TEXT, "
                         u"Type TINYINT, ParentId TEXT)"));
    }
    bool Build() {
        CADORecordset recordset(m_Db.Database());
        return m_Viewer.BuildSiteTree(&recordset, m_Tree);
    }

    LiveSharePointDb m_Db;
    CLiveDataViewer m_Viewer;
    CMemoryTree m_Tree;
};
}  // namespace

TEST_F(LiveSiteTreeTest, SitesListsAndFoldersOfTheDatabase) {
    REQUIRE_SQLITE_ODBC();
    ASSERT_TRUE(CreateTables()) << m_Db.Error();
    for (const char16_t* sql : {u"INSERT INTO Webs VALUES ('w1', NULL, 'Home')",
                                u"INSERT INTO Webs VALUES ('w2', 'w1', 'Team')",
                                u"INSERT INTO Webs VALUES ('w3', NULL, '')",
                                u"INSERT INTO AllLists VALUES ('w1', 'l1', 'Tasks')",
                                u"INSERT INTO AllLists VALUES ('w1', 'l2', 'Docs')",
                                u"INSERT INTO AllLists VALUES ('w2', 'l3', 'Notes')",
                                u"INSERT INTO AllDocs VALUES ('dA', 'A', 'l2', 1, 'root')",
                                u"INSERT INTO AllDocs VALUES ('dX', 'x.docx', 'l2', 0, 'dB')",
                                u"INSERT INTO AllDocs VALUES ('dB', 'B', 'l2', 1, 'dA')",
                                // A folder whose parent chain comes back to itself.
                                u"INSERT INTO AllDocs VALUES ('f1', 'F', 'l1', 1, 'f2')",
                                u"INSERT INTO AllDocs VALUES ('f2', 'G', 'l1', 1, 'f1')"})
        ASSERT_TRUE(m_Db.Run(sql)) << m_Db.Error();
    RecordingProgress progress;
    m_Viewer.m_pProgress = &progress;
    EXPECT_TRUE(Build());
    // A top-level site with an empty title is a child of the root with an empty text.
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint Actual [43/43] 40\n"
              "  Home [1/1] 40\n"
              "    Team [1/1] 40\n"
              "      Notes [48/49] 40\n"
              "    Tasks [48/49] 40\n"
              "      F [48/49] 40\n"
              "        G [48/49] 40\n"
              "          F [48/49] 40\n"
              "      G [48/49] 40\n"
              "        F [48/49] 40\n"
              "          G [48/49] 40\n"
              "    Docs [48/49] 40\n"
              "      A [48/49] 40\n"
              "        B [48/49] 40\n"
              "      B [48/49] 40\n"
              "   [1/1] 40\n");
    EXPECT_EQ(m_Viewer.m_hSharePointActualRoot, m_Tree.Find({u"SharePoint Actual"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"dB"),
              m_Tree.Find({u"SharePoint Actual", u"Home", u"Docs", u"A", u"B"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"l3"),
              m_Tree.Find({u"SharePoint Actual", u"Home", u"Team", u"Notes"}));
    EXPECT_EQ(progress.m_nMaximum, 5);
    EXPECT_EQ(progress.m_Positions, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(LiveSiteTreeTest, MissingColumnOrTableGivesTopLevelSitesOrNoFolders) {
    REQUIRE_SQLITE_ODBC();
    // Without "ParentWebId" every site reads the empty text: all are top-level sites. Without
    // "AllDocs" the lists stand without folders.
    ASSERT_TRUE(CreateTables(false, false)) << m_Db.Error();
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO Webs VALUES ('w1', 'Home')"));
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO Webs VALUES ('w2', 'Team')"));
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO AllLists VALUES ('w2', 'l1', 'Docs')"));
    EXPECT_TRUE(Build());
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint Actual [43/43] 40\n"
              "  Home [1/1] 40\n"
              "  Team [1/1] 40\n"
              "    Docs [48/49] 40\n");
}

TEST_F(LiveSiteTreeTest, NoRecordsetOrAStopBeforePlacingIsNoSuccess) {
    REQUIRE_SQLITE_ODBC();
    ASSERT_TRUE(CreateTables()) << m_Db.Error();
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO Webs VALUES ('w1', NULL, 'Home')"));
    EXPECT_FALSE(m_Viewer.BuildSiteTree(nullptr, m_Tree));
    m_Viewer.m_pStopCallback = [](int, void*) { return true; };
    EXPECT_FALSE(Build());
    EXPECT_EQ(m_Tree.Dump(), "");
}

TEST_F(LiveSiteTreeTest, StopDuringTheBuildKeepsWhatStands) {
    REQUIRE_SQLITE_ODBC();
    ASSERT_TRUE(CreateTables()) << m_Db.Error();
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO Webs VALUES ('w1', NULL, 'Home')"));
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO Webs VALUES ('w2', NULL, 'Other')"));
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO AllLists VALUES ('w1', 'l1', 'Docs')"));
    // The stop answers once the first site stands.
    m_Viewer.m_pStopCallback = [](int, void* tree) {
        return static_cast<CMemoryTree*>(tree)->Find({u"SharePoint Actual", u"Home"}) != nullptr;
    };
    m_Viewer.m_pStopContext = &m_Tree;
    EXPECT_TRUE(Build());
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint Actual [43/43] 40\n"
              "  Home [1/1] 40\n");
}
