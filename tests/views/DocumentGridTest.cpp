#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "DataViewer.h"
#include "LiveDataViewer.h"
#include "LiveSharePointDb.h"
#include "MemoryViews.h"
#include "ParseRun.h"
#include "RecordTables.h"
#include "SqlTypes.h"
#include "TextUtil.h"
#include "TreePaths.h"
#include "UseShGetFileInfo.h"

namespace {
const std::vector<ColumnDef> kDocColumns = {
    {u"Id", sql_type::kInt},
    {u"DirName", sql_type::kNVarChar},
    {u"LeafName", sql_type::kNVarChar},
    {u"ParentId", sql_type::kNVarChar},
    {u"DocFlags", sql_type::kInt},
};

std::vector<Bytes> DocRow(int id, Bytes dir, const std::u16string& leaf, Bytes parent,
                          Bytes flags) {
    return {Int(id), std::move(dir), NVarChar(leaf), std::move(parent), std::move(flags)};
}

// What a grid row is expected to hold: the three texts and the items of the two links.
struct ExpectedRow {
    std::u16string leafName;
    std::u16string folderText;
    HTREEITEM folderItem;
    std::u16string siteText;
    HTREEITEM siteItem;
};

void ExpectRow(const CTreeCtrl& tree, const std::vector<GridCell>& cells,
               const ExpectedRow& expected) {
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].strValue, expected.leafName);
    EXPECT_EQ(cells[0].nImage, CUseShGetFileInfo().GetFileIconIndex(expected.leafName));
    EXPECT_FALSE(cells[0].bLink);
    EXPECT_EQ(ShownText(cells[1], tree), expected.folderText);
    EXPECT_TRUE(cells[1].bLink);
    EXPECT_EQ(cells[1].hTreeItem, expected.folderItem);
    EXPECT_EQ(ShownText(cells[2], tree), expected.siteText);
    EXPECT_TRUE(cells[2].bLink);
    EXPECT_EQ(cells[2].hTreeItem, expected.siteItem);
}

// The two trees as their builders leave them: a "SharePoint" folder recorded under its
// "DirName", a site-tree folder under its row id.
class DocumentGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestIcons();
        m_hFolder = AddFolder(u"sites/team/Shared Documents");
        m_hSiteFolder = AddSiteFolder(u"Home\\Shared Documents", u"F1");
    }
    HTREEITEM AddFolder(const std::u16string& dirName) {
        const HTREEITEM item = InsertTreePath(m_Tree, u"SharePoint\\" + dirName + u"\\",
                                              kFolderImage, kOpenFolderImage, kFolderTreeItemData);
        m_PathList.Add(dirName, item);
        return item;
    }
    HTREEITEM AddSiteFolder(const std::u16string& path, const std::u16string& id) {
        const HTREEITEM item = InsertTreePath(m_Tree, u"SharePoint Actual\\" + path + u"\\",
                                              kFolderImage, kOpenFolderImage, kSiteTreeItemData);
        m_PathList.Add(id, item);
        return item;
    }

    CMemoryTree m_Tree;
    CTreeItemPathList m_PathList;
    HTREEITEM m_hFolder = nullptr;
    HTREEITEM m_hSiteFolder = nullptr;
};

class DataDocumentGridTest : public DocumentGridTest {
protected:
    void AddAllDocs(const std::vector<std::vector<Bytes>>& rows) {
        m_Container.m_pObjects->AddNode(
            MakeRecordTable(m_Folder, u"AllDocs", kDocColumns, rows).release());
    }
    void SetUp() override {
        DocumentGridTest::SetUp();
        m_Viewer.m_PathList = m_PathList;
    }

    TempFolder m_Folder;
    CSqlDataContainer m_Container;
    CDataViewer m_Viewer;
};
}  // namespace

// Only documents become rows; their folder cells link to the items recorded under "DirName"
// and "ParentId", the latter an item of the site tree only; a key that the index does not
// know, or knows from the "SharePoint" tree only (a NULL "ParentId" is the NULL folder's
// "DirName"), gives a link without item and an empty site folder.
TEST_F(DataDocumentGridTest, ListsEveryDocumentWithItsTwoFolders) {
    const HTREEITEM nullFolder = AddFolder(u"NULL");
    const HTREEITEM sharedFolder = AddFolder(u"shared");
    const HTREEITEM sharedSiteFolder = AddSiteFolder(u"Home\\Intranet SharePoint\\HR", u"shared");
    m_Viewer.m_PathList = m_PathList;
    AddAllDocs({
        DocRow(1, NVarChar(u"sites/team/Shared Documents"), u"a.docx", NVarChar(u"F1"), Int(320)),
        DocRow(2, NVarChar(u"sites/team/Shared Documents"), u"b.docx", NVarChar(u"F1"), Int(256)),
        DocRow(3, NVarChar(u"sites/team/Shared Documents"), u"c.docx", NVarChar(u"F1"), Int(64)),
        DocRow(4, NVarChar(u"sites/team/Shared Documents"), u"d.docx", NVarChar(u"F1"), {}),
        DocRow(5, NVarChar(u"sites/team/Shared Documents"), u"e.docx", NVarChar(u"F1"), Int(0)),
        DocRow(6, NVarChar(u"sites/other"), u"f.pdf", NVarChar(u"F9"), Int(0x144)),
        DocRow(7, {}, u"g.txt", {}, Int(320)),
        DocRow(8, NVarChar(u"shared"), u"h.txt", NVarChar(u"shared"), Int(320)),
    });
    CMemoryGrid grid;
    EXPECT_TRUE(FillDocumentGrid(m_Container, m_Viewer, m_Tree, grid));
    ASSERT_EQ(grid.m_Rows.size(), 4u);
    ExpectRow(m_Tree, grid.m_Rows[0],
              {u"a.docx", u"SharePoint\\sites\\team\\Shared Documents", m_hFolder,
               u"SharePoint Actual\\Home\\Shared Documents", m_hSiteFolder});
    ExpectRow(m_Tree, grid.m_Rows[1],
              {u"f.pdf", u"SharePoint\\sites\\other", nullptr, u"", nullptr});
    ExpectRow(m_Tree, grid.m_Rows[2], {u"g.txt", u"SharePoint\\NULL", nullFolder, u"", nullptr});
    ExpectRow(m_Tree, grid.m_Rows[3],
              {u"h.txt", u"SharePoint\\shared", sharedFolder,
               u"SharePoint Actual\\Home\\Intranet SharePoint\\HR", sharedSiteFolder});
}

// A folder link shows "SharePoint" and the "DirName" with backslashes, whatever the separators
// and empty components of the name, and whichever tree's item the name finds.
TEST_F(DataDocumentGridTest, FolderTextFollowsTheDirName) {
    struct Case {
        std::u16string dirName, folderText;
    };
    const std::vector<Case> cases = {
        {u"a/", u"SharePoint\\a\\"},         {u"a//b", u"SharePoint\\a\\\\b"},
        {u"a\\b/c", u"SharePoint\\a\\b\\c"}, {u"SharePoint", u"SharePoint\\SharePoint"},
        {u"F1", u"SharePoint\\F1"},  // known only as a site folder's id
    };
    std::vector<std::vector<Bytes>> rows;
    for (const Case& c : cases) {
        if (c.dirName != u"F1") AddFolder(c.dirName);
        rows.push_back(DocRow(1, NVarChar(c.dirName), u"a.docx", NVarChar(u"F1"), Int(320)));
    }
    m_Viewer.m_PathList = m_PathList;
    AddAllDocs(rows);
    CMemoryGrid grid;
    EXPECT_TRUE(FillDocumentGrid(m_Container, m_Viewer, m_Tree, grid));
    ASSERT_EQ(grid.m_Rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(Utf16ToUtf8(cases[i].dirName));
        EXPECT_EQ(ShownText(grid.m_Rows[i][1], m_Tree), cases[i].folderText);
        EXPECT_EQ(grid.m_Rows[i][1].hTreeItem, m_PathList.FindItem(cases[i].dirName));
        EXPECT_EQ(ShownText(grid.m_Rows[i][2], m_Tree),
                  u"SharePoint Actual\\Home\\Shared Documents");
    }
}

// An "AllDocs" whose catalog gave no "DirName" column (its name damaged, say): no document's
// folder is known, and none is made up from an empty name, nor linked to the tree's root.
TEST_F(DataDocumentGridTest, WithoutADirNameColumnNoFolderIsMadeUp) {
    std::vector<ColumnDef> columns = kDocColumns;
    columns[1].strName = u"DirNam";
    m_Container.m_pObjects->AddNode(
        MakeRecordTable(m_Folder, u"AllDocs", columns,
                        {DocRow(1, NVarChar(u"sites/team/Shared Documents"), u"a.docx",
                                NVarChar(u"F1"), Int(320))})
            .release());
    CMemoryGrid grid;
    EXPECT_TRUE(FillDocumentGrid(m_Container, m_Viewer, m_Tree, grid));
    ASSERT_EQ(grid.m_Rows.size(), 1u);
    const GridCell& folder = grid.m_Rows[0][1];
    EXPECT_EQ(ShownText(folder, m_Tree), kFolderNotKnown);
    EXPECT_FALSE(folder.bLink);
    EXPECT_EQ(folder.hTreeItem, nullptr);
    EXPECT_EQ(ShownText(grid.m_Rows[0][2], m_Tree), u"SharePoint Actual\\Home\\Shared Documents");
}

TEST_F(DataDocumentGridTest, OnlyTheAllDocsTableIsRead) {
    CMemoryGrid grid;
    EXPECT_FALSE(FillDocumentGrid(m_Container, m_Viewer, m_Tree, grid));
    auto* notATable = new CSqlObjectProps;
    notATable->SetName(u"AllDocs");
    m_Container.m_pObjects->AddNode(notATable);
    m_Container.m_pObjects->AddNode(
        MakeRecordTable(m_Folder, u"alldocs", kDocColumns,
                        {DocRow(1, NVarChar(u"x"), u"a.docx", NVarChar(u"F1"), Int(320))})
            .release());
    EXPECT_FALSE(FillDocumentGrid(m_Container, m_Viewer, m_Tree, grid));
    EXPECT_TRUE(grid.m_Rows.empty());
}

// Each row has one cell per grid column: extra columns stay plain and empty, and a grid with
// fewer columns gets only those it has.
TEST_F(DataDocumentGridTest, RowsFitTheGridsColumns) {
    AddAllDocs({DocRow(1, NVarChar(u"sites/team/Shared Documents"), u"a.docx", NVarChar(u"F1"),
                       Int(320))});
    CMemoryGrid wide(4), narrow(2);
    FillDocumentGrid(m_Container, m_Viewer, m_Tree, wide);
    FillDocumentGrid(m_Container, m_Viewer, m_Tree, narrow);
    ASSERT_EQ(wide.m_Rows.size(), 1u);
    ASSERT_EQ(wide.m_Rows[0].size(), 4u);
    EXPECT_EQ(wide.m_Rows[0][2].hTreeItem, m_hSiteFolder);
    EXPECT_TRUE(wide.m_Rows[0][3].strValue.empty());
    EXPECT_FALSE(wide.m_Rows[0][3].bLink);
    ASSERT_EQ(narrow.m_Rows.size(), 1u);
    ASSERT_EQ(narrow.m_Rows[0].size(), 2u);
    EXPECT_EQ(narrow.m_Rows[0][1].hTreeItem, m_hFolder);
}

// The rows read before a stop still become grid rows; the row being read does not.
TEST_F(DataDocumentGridTest, StopKeepsTheRowsReadBefore) {
    AddAllDocs({DocRow(1, NVarChar(u"a"), u"a.docx", NVarChar(u"F1"), Int(320)),
                DocRow(2, NVarChar(u"b"), u"b.docx", NVarChar(u"F1"), Int(320))});
    static int polls;
    polls = 0;
    m_Container.m_pStopCallback = [](int, void*) { return ++polls > 7; };  // inside row 2
    CMemoryGrid grid;
    EXPECT_FALSE(FillDocumentGrid(m_Container, m_Viewer, m_Tree, grid));
    ASSERT_EQ(grid.m_Rows.size(), 1u);
    EXPECT_EQ(grid.m_Rows[0][0].strValue, u"a.docx");
}

namespace {
std::vector<std::u16string> SplitDir(const std::u16string& dirName) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = dirName.find(u'/', start)) != std::u16string::npos;
         start = slash + 1)
        parts.push_back(dirName.substr(start, slash - start));
    parts.push_back(dirName.substr(start));
    return parts;
}

std::vector<std::u16string> WithRoot(const std::u16string& root,
                                     const std::vector<std::u16string>& parts) {
    std::vector<std::u16string> texts = {root};
    texts.insert(texts.end(), parts.begin(), parts.end());
    return texts;
}

struct SampleDocument {
    std::u16string dirName;
    std::u16string leafName;
};

std::vector<SampleDocument> ExpectedSampleDocuments() {
    std::ifstream file(std::string(PROJECT_ROOT) +
                       "/tools/mdfwriter/samples/expected-documents.txt");
    std::vector<SampleDocument> documents;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string dir, leaf;
        std::getline(fields, dir, '\t');
        std::getline(fields, leaf, '\t');
        documents.push_back({Utf8ToUtf16(dir), Utf8ToUtf16(leaf)});
        // The document in the recycle bin is still an "AllDocs" document row, and the grid
        // shows every one (the expected list leaves it out).
        if (leaf == "Org Chart.vsd") documents.push_back({u"hr/Shared Documents", u"Old Form.doc"});
    }
    return documents;
}

class SampleDocumentGridTest : public ::testing::TestWithParam<const char*> {};
}  // namespace

// The sample content database of every format: the grid lists its documents, each linked to
// the folder of both trees, the trees filled from "AllDocs" as their builders fill them.
TEST_P(SampleDocumentGridTest, ListsTheSampleDocuments) {
    InstallTestIcons();
    const bool version2005 = std::string(GetParam()) != "2000";
    ParseRun run(std::string(SAMPLES_DIR) + "/sharepoint-sample-" + GetParam() + ".mdf",
                 version2005);
    ASSERT_TRUE(run.Run());
    const auto* allDocs =
        dynamic_cast<const CSqlTable*>(run.Container().m_pObjects->SearchNode(u"AllDocs"));
    ASSERT_NE(allDocs, nullptr);

    CDataViewer viewer;
    CMemoryTree tree;
    StringArray rows;
    ASSERT_TRUE(viewer.ReadTableColumns(run.Container(), allDocs,
                                        {u"Id", u"DirName", u"LeafName", u"Type"}, rows, nullptr,
                                        u"", u""));
    // An empty stored text reads as "NULL" from a data file.
    const auto part = [](const std::u16string& text) {
        return text == u"NULL" ? std::u16string() : text;
    };
    for (std::size_t r = 0; r + 4 <= rows.size(); r += 4) {
        const std::u16string id = rows[r], dir = part(rows[r + 1]), leaf = part(rows[r + 2]);
        viewer.m_PathList.Add(rows[r + 1],
                              InsertTreePath(tree, u"SharePoint\\" + dir + u"\\", kFolderImage,
                                             kOpenFolderImage, kFolderTreeItemData));
        if (rows[r + 3] != u"1") continue;  // not a folder
        std::u16string path = u"SharePoint Actual\\";
        for (const std::u16string& component : {dir, leaf})
            if (!component.empty()) path += component + u"\\";
        viewer.m_PathList.Add(
            id, InsertTreePath(tree, path, kFolderImage, kOpenFolderImage, kSiteTreeItemData));
    }

    CMemoryGrid grid;
    EXPECT_TRUE(FillDocumentGrid(run.Container(), viewer, tree, grid));
    const std::vector<SampleDocument> expected = ExpectedSampleDocuments();
    ASSERT_EQ(grid.m_Rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::u16string dir = ReplaceAll(expected[i].dirName, u"/", u"\\");
        const auto parts = SplitDir(expected[i].dirName);
        SCOPED_TRACE(Utf16ToUtf8(expected[i].leafName));
        ExpectRow(
            tree, grid.m_Rows[i],
            {expected[i].leafName, u"SharePoint\\" + dir, tree.Find(WithRoot(u"SharePoint", parts)),
             u"SharePoint Actual\\" + dir, tree.Find(WithRoot(u"SharePoint Actual", parts))});
        EXPECT_NE(grid.m_Rows[i][1].hTreeItem, nullptr);
        EXPECT_NE(grid.m_Rows[i][2].hTreeItem, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SampleDocumentGridTest,
                         ::testing::Values("2000", "2005", "2008"));

// The live road reads "AllDocs" on the recordset's connection; a NULL reads as the empty text,
// the key of the "SharePoint" tree's folder of empty text, which the site folder never shows.
TEST_F(DocumentGridTest, LiveListsEveryDocumentWithItsTwoFolders) {
    REQUIRE_SQLITE_ODBC();
    LiveSharePointDb db;
    ASSERT_TRUE(db.Open()) << db.Error();
    const HTREEITEM emptyFolder = AddFolder(u"");
    const HTREEITEM hrFolder = AddSiteFolder(u"Contoso Portal\\Intranet SharePoint\\HR", u"F7");
    CLiveDataViewer viewer;
    viewer.m_PathList = m_PathList;
    CMemoryGrid grid;
    EXPECT_FALSE(viewer.FillDocumentGrid(nullptr, m_Tree, grid));
    CADORecordset recordset(db.Database());
    EXPECT_FALSE(viewer.FillDocumentGrid(&recordset, m_Tree, grid));  // no "AllDocs" yet
    EXPECT_FALSE(recordset.GetLastErrorString().empty());

    ASSERT_TRUE(
        db.Run(u"CREATE TABLE AllDocs (Id INTEGER, DirName NVARCHAR(256), LeafName "
               u"NVARCHAR(128), ParentId NVARCHAR(64), DocFlags INTEGER)"));
    for (const char16_t* values : {
             u"1, 'sites/team/Shared Documents', 'a.docx', 'F1', 320",
             u"2, 'sites/team/Shared Documents', 'b.docx', 'F1', 256",
             u"3, 'sites/team/Shared Documents', 'c.docx', 'F1', 64",
             u"4, 'sites/team/Shared Documents', 'd.docx', 'F1', NULL",
             u"5, NULL, 'e.txt', NULL, 324",
             u"6, 'sites/Team/Shared Documents', 'f.pdf', 'f1', 320",
             u"7, 'sites/team/Shared Documents', 'g.docx', 'F7', 320",
         })
        ASSERT_TRUE(db.Run(u"INSERT INTO AllDocs VALUES (" + std::u16string(values) + u")"))
            << db.Error();
    EXPECT_TRUE(viewer.FillDocumentGrid(&recordset, m_Tree, grid));
    EXPECT_FALSE(recordset.IsOpen());
    ASSERT_EQ(grid.m_Rows.size(), 4u);
    ExpectRow(m_Tree, grid.m_Rows[0],
              {u"a.docx", u"SharePoint\\sites\\team\\Shared Documents", m_hFolder,
               u"SharePoint Actual\\Home\\Shared Documents", m_hSiteFolder});
    ExpectRow(m_Tree, grid.m_Rows[3],
              {u"g.docx", u"SharePoint\\sites\\team\\Shared Documents", m_hFolder,
               u"SharePoint Actual\\Contoso Portal\\Intranet SharePoint\\HR", hrFolder});
    ExpectRow(m_Tree, grid.m_Rows[1], {u"e.txt", u"SharePoint\\", emptyFolder, u"", nullptr});
    ExpectRow(m_Tree, grid.m_Rows[2],
              {u"f.pdf", u"SharePoint\\sites\\Team\\Shared Documents", nullptr, u"", nullptr});
}
