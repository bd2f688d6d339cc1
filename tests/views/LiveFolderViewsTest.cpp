#include <gtest/gtest.h>

#include "FolderContentsColumns.h"
#include "LiveDataViewer.h"
#include "LiveSharePointDb.h"
#include "MemoryViews.h"
#include "UseShGetFileInfo.h"

namespace {
// Every call the progress bar gets, in order: "pos N" or "range N".
class RecordingProgress : public IProgressBar {
public:
    void SetRange(int maximum) override { calls.push_back("range " + std::to_string(maximum)); }
    void SetPos(int position) override { calls.push_back("pos " + std::to_string(position)); }
    std::vector<std::string> calls;
};

// Answers true once its budget of polls is spent.
bool StopAfterBudget(int, void* context) {
    return --*static_cast<int*>(context) < 0;
}

class LiveFolderViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestIcons();
        m_Viewer.m_pProgress = &m_Progress;
    }
    // An "AllDocs" table with the given rows of SQL values, opened whole on m_Recordset.
    bool OpenAllDocs(const std::vector<std::u16string>& rows) {
        if (!m_Db.Open() ||
            !m_Db.Run(u"CREATE TABLE AllDocs (DirName NVARCHAR(256), LeafName NVARCHAR(128), "
                      u"Type INTEGER, Version INTEGER, DocFlags INTEGER, ParentId NVARCHAR(40), "
                      u"TimeLastModified NVARCHAR(30), TimeCreated NVARCHAR(30), "
                      u"SetupPathUser NVARCHAR(64))"))
            return false;
        for (const std::u16string& row : rows)
            if (!m_Db.Run(u"INSERT INTO AllDocs VALUES (" + row + u")")) return false;
        return m_Recordset.Open(u"AllDocs", m_Db.Database().GetConnection(),
                                CADORecordset::openTable);
    }
    StringArray FileNames(const std::u16string& key, const std::u16string& keyColumn) {
        m_List = CMemoryList();
        InsertFolderContentsColumns(m_List);
        m_Viewer.ShowFolderContents(m_List, m_Recordset, key, keyColumn);
        StringArray names;
        for (const auto& row : m_List.m_Rows)
            names.push_back(row.texts.at(0));
        return names;
    }

    LiveSharePointDb m_Db;
    CADORecordset m_Recordset{m_Db.Database()};
    RecordingProgress m_Progress;
    CLiveDataViewer m_Viewer;
    CMemoryTree m_Tree;
    CMemoryList m_List;
};

const std::vector<std::u16string> kRows = {
    u"NULL, 'root', 1, 1, 320, 'P0', NULL, NULL, NULL",
    u"'sites/team/Docs', 'a.docx', 0, 3, 320, 'P1', '2009-04-01', '2009-03-03', 'alice'",
    u"'sites/team', 'Sub', 1, 1, 324, 'P2', 'm', 'c', NULL",
    u"'sites/team/Docs', 'b.docx', 0, 1, 256, 'P1', 'm', 'c', NULL",
    u"'sites/team/Docs', 'c.docx', 0, 1, 64, 'P1', 'm', 'c', NULL",
    u"'sites/team/Docs', 'd.docx', 0, 1, NULL, 'P1', 'm', 'c', NULL",
    u"'sites/team/Docs', 'e.docx', 0, 1, 0, 'P1', 'm', 'c', NULL",
    u"'sites/Team/Docs', 'f.docx', 0, 1, 320, 'P1', 'm', 'c', NULL",
    u"'', 'g.txt', 0, 1, 320, 'P3', 'm', 'c', NULL",
    u"'a/', 'h.txt', 0, 1, 320, 'P3', 'm', 'c', NULL",
};
}  // namespace

TEST_F(LiveFolderViewsTest, FolderTreeNestsEveryDirName) {
    REQUIRE_SQLITE_ODBC();
    ASSERT_TRUE(OpenAllDocs(kRows)) << m_Db.Error();
    EXPECT_TRUE(m_Viewer.BuildDirNameTree(&m_Recordset, m_Tree));
    // NULL and the empty text alike give a child of the root whose text is empty.
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint [43/43] 0\n"
              "   [48/49] 50\n"
              "  sites [48/49] 50\n"
              "    team [48/49] 50\n"
              "      Docs [48/49] 50\n"
              "    Team [48/49] 50\n"
              "      Docs [48/49] 50\n"
              "  a [48/49] 50\n"
              "     [48/49] 50\n");
    EXPECT_EQ(m_Viewer.m_hSharePointRoot, m_Tree.Find({u"SharePoint"}));
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), kRows.size());
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u""), m_Tree.Find({u"SharePoint", u""}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"sites/team"),
              m_Tree.Find({u"SharePoint", u"sites", u"team"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"a/"), m_Tree.Find({u"SharePoint", u"a", u""}));
    EXPECT_EQ(m_Progress.calls, (std::vector<std::string>{"pos 0", "range 1", "pos 1"}));
}

TEST_F(LiveFolderViewsTest, FolderTreeEdgeSources) {
    REQUIRE_SQLITE_ODBC();
    // No recordset: nothing inserted, the bar only reset.
    EXPECT_FALSE(m_Viewer.BuildDirNameTree(nullptr, m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "");
    EXPECT_EQ(m_Progress.calls, (std::vector<std::string>{"pos 0", "range 1"}));

    // No rows: the root alone.
    ASSERT_TRUE(OpenAllDocs({})) << m_Db.Error();
    EXPECT_TRUE(m_Viewer.BuildDirNameTree(&m_Recordset, m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "SharePoint [43/43] 0\n");

    // No "DirName" column: every row lands on the empty-text child.
    ASSERT_TRUE(m_Db.Run(u"CREATE TABLE Other (Id INTEGER)"));
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO Other VALUES (1)"));
    ASSERT_TRUE(m_Db.Run(u"INSERT INTO Other VALUES (2)"));
    CADORecordset other(m_Db.Database());
    ASSERT_TRUE(other.Open(u"Other", m_Db.Database().GetConnection(), CADORecordset::openTable));
    m_Tree.DeleteAllItems();
    m_Viewer.m_PathList.RemoveAll();
    EXPECT_TRUE(m_Viewer.BuildDirNameTree(&other, m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "SharePoint [43/43] 0\n   [48/49] 50\n");
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), 2u);
}

TEST_F(LiveFolderViewsTest, StoppedFolderTreeKeepsTheRowsBeforeTheStop) {
    REQUIRE_SQLITE_ODBC();
    ASSERT_TRUE(OpenAllDocs(kRows)) << m_Db.Error();
    // Polled before the first row and after every row: three polls let three rows in.
    int budget = 3;
    m_Viewer.m_pStopCallback = StopAfterBudget;
    m_Viewer.m_pStopContext = &budget;
    EXPECT_TRUE(m_Viewer.BuildDirNameTree(&m_Recordset, m_Tree));
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint [43/43] 0\n"
              "   [48/49] 50\n"
              "  sites [48/49] 50\n"
              "    team [48/49] 50\n"
              "      Docs [48/49] 50\n");
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), 3u);
    EXPECT_EQ(m_Progress.calls.back(), "pos 1");

    // A stop before the first row leaves the root alone.
    budget = 0;
    m_Tree.DeleteAllItems();
    EXPECT_TRUE(m_Viewer.BuildDirNameTree(&m_Recordset, m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "SharePoint [43/43] 0\n");
}

TEST_F(LiveFolderViewsTest, FolderContentsListsTheDocumentsOfTheKey) {
    REQUIRE_SQLITE_ODBC();
    ASSERT_TRUE(OpenAllDocs(kRows)) << m_Db.Error();
    ASSERT_EQ(FileNames(u"sites/team/Docs", u"DirName"), StringArray{u"a.docx"});
    // Every value is the provider's text; NULL reads empty.
    EXPECT_EQ(m_List.m_Rows[0].texts,
              (StringArray{u"a.docx", u"0", u"3", u"2009-04-01", u"2009-03-03", u"alice"}));
    EXPECT_EQ(m_List.m_Rows[0].nImage, CUseShGetFileInfo().GetFileIconIndex(u"a.docx"));
    EXPECT_EQ(m_List.m_Rows[0].nData, 0u);

    // A folder row flagged as a document takes the icon its name gives.
    ASSERT_EQ(FileNames(u"sites/team", u"DirName"), StringArray{u"Sub"});
    EXPECT_EQ(m_List.m_Rows[0].texts, (StringArray{u"Sub", u"1", u"1", u"m", u"c", u""}));
    EXPECT_EQ(m_List.m_Rows[0].nImage, CUseShGetFileInfo().GetFileIconIndex(u"Sub"));
    EXPECT_NE(m_List.m_Rows[0].nImage, kTestFolderIcon);

    EXPECT_EQ(FileNames(u"sites/Team/Docs", u"DirName"), StringArray{u"f.docx"});
    EXPECT_EQ(FileNames(u"P1", u"ParentId"), (StringArray{u"a.docx", u"f.docx"}));
    EXPECT_EQ(FileNames(u"p1", u"ParentId"), StringArray{});
    // The empty key is compared like any other: it matches NULL and empty texts.
    EXPECT_EQ(FileNames(u"", u"DirName"), (StringArray{u"root", u"g.txt"}));
    EXPECT_EQ(FileNames(u"sites/team/Docs", u"NoSuchColumn"), StringArray{});
}

TEST_F(LiveFolderViewsTest, FolderContentsOfEmptyOrStoppedRecordsets) {
    REQUIRE_SQLITE_ODBC();
    ASSERT_TRUE(OpenAllDocs({kRows[1], kRows[1], kRows[1]})) << m_Db.Error();
    int budget = 2;  // before the first row, after the first
    m_Viewer.m_pStopCallback = StopAfterBudget;
    m_Viewer.m_pStopContext = &budget;
    ASSERT_EQ(FileNames(u"sites/team/Docs", u"DirName"), (StringArray{u"a.docx", u"a.docx"}));
    EXPECT_EQ(m_List.m_Rows[1].texts.size(), 6u);
    budget = 0;
    EXPECT_EQ(FileNames(u"sites/team/Docs", u"DirName"), StringArray{});

    m_Viewer.m_pStopCallback = nullptr;
    ASSERT_TRUE(m_Db.Run(u"DELETE FROM AllDocs"));
    ASSERT_TRUE(
        m_Recordset.Open(u"AllDocs", m_Db.Database().GetConnection(), CADORecordset::openTable));
    EXPECT_EQ(FileNames(u"sites/team/Docs", u"DirName"), StringArray{});
}
