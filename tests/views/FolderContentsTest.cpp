#include <gtest/gtest.h>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "RecordTables.h"
#include "SqlTypes.h"
#include "UseShGetFileInfo.h"

namespace {
const std::vector<ColumnDef> kDocColumns = {
    {u"Id", sql_type::kInt},
    {u"DirName", sql_type::kNVarChar},
    {u"LeafName", sql_type::kNVarChar},
    {u"Type", sql_type::kTinyInt},
    {u"Version", sql_type::kInt},
    {u"DocFlags", sql_type::kInt},
    {u"ParentId", sql_type::kNVarChar},
    {u"TimeLastModified", sql_type::kNVarChar},
    {u"TimeCreated", sql_type::kNVarChar},
    {u"SetupPathUser", sql_type::kNVarChar},
};
constexpr int kDocument = 0x144;

std::vector<Bytes> DocRow(int id, const std::u16string& dir, const std::u16string& leaf, int type,
                          Bytes flags, const std::u16string& parent, Bytes user = {}) {
    return {Int(id),
            NVarChar(dir),
            NVarChar(leaf),
            TinyInt(static_cast<std::uint8_t>(type)),
            Int(id * 10),
            std::move(flags),
            NVarChar(parent),
            NVarChar(u"modified\r\nat\tnoon"),
            NVarChar(u"created"),
            std::move(user)};
}

class FolderContentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestIcons();
        m_pTable = MakeRecordTable(
            m_Folder, u"AllDocs", kDocColumns,
            {DocRow(1, u"sites/team", u"a.docx", 0, Int(320), u"P1", NVarChar(u"alice")),
             DocRow(2, u"sites/team", u"Sub", 1, Int(kDocument), u"P1"),  // a folder row
             DocRow(3, u"sites/team", u"b.docx", 0, Int(256), u"P1"),
             DocRow(4, u"sites/team", u"c.docx", 0, Int(64), u"P1"),
             DocRow(5, u"sites/team", u"d.docx", 0, {}, u"P1"),
             DocRow(6, u"sites/team", u"e.docx", 0, Int(0), u"P1"),
             DocRow(7, u"sites/Team", u"f.docx", 0, Int(320), u"P2"),
             DocRow(8, u"other", u"g.pdf", 0, Int(320), u"P1")});
        ASSERT_TRUE(m_Viewer.BuildDirNameTree(m_pTable.get(), m_Tree));
    }
    // The file names listed for a click on item with that item data.
    StringArray Click(HTREEITEM item, std::uintptr_t itemData) {
        m_List = CMemoryList();
        m_Viewer.ShowFolderContents(m_Container, m_pTable.get(), item, itemData, m_List);
        StringArray names;
        for (const auto& row : m_List.m_Rows)
            names.push_back(row.texts.at(0));
        return names;
    }

    TempFolder m_Folder;
    std::unique_ptr<CSqlTable> m_pTable;
    CSqlDataContainer m_Container;
    CMemoryTree m_Tree;
    CMemoryList m_List;
    CDataViewer m_Viewer;
};
}  // namespace

TEST_F(FolderContentsTest, ListsTheDocumentsOfTheClickedFolderInSixColumns) {
    const HTREEITEM team = m_Tree.Find({u"SharePoint", u"sites", u"team"});
    ASSERT_EQ(Click(team, kFolderTreeItemData), (StringArray{u"a.docx", u"Sub"}));
    EXPECT_EQ(m_List.m_Headings,
              (StringArray{u"File Name", u"File Type", u"Version", u"Last Modified Time",
                           u"Created Time", u"User Name"}));
    EXPECT_EQ(m_List.m_Widths, std::vector<int>(6, 100));

    const auto& document = m_List.m_Rows[0];
    EXPECT_EQ(document.texts,
              (StringArray{u"a.docx", u"0", u"10", u"modified at noon", u"created", u"alice"}));
    EXPECT_EQ(document.nImage, CUseShGetFileInfo().GetFileIconIndex(u"a.docx"));
    EXPECT_EQ(document.nData, 0u);
    // A folder row shows the folder icon; a missing user reads "NULL".
    const auto& folder = m_List.m_Rows[1];
    EXPECT_EQ(folder.texts,
              (StringArray{u"Sub", u"1", u"20", u"modified at noon", u"created", u"NULL"}));
    EXPECT_EQ(folder.nImage, kTestFolderIcon);
    EXPECT_EQ(folder.nData, 1u);

    EXPECT_EQ(Click(m_Tree.Find({u"SharePoint", u"sites", u"Team"}), kFolderTreeItemData),
              StringArray{u"f.docx"});
}

TEST_F(FolderContentsTest, SiteTreeItemsMatchOnParentId) {
    // The site tree records a row id as the key of its items.
    const HTREEITEM list = m_Tree.InsertItem(u"Shared Documents", 48, 49, TVI_ROOT);
    m_Viewer.m_PathList.Add(u"P1", list);
    EXPECT_EQ(Click(list, kSiteTreeItemData), (StringArray{u"a.docx", u"Sub", u"g.pdf"}));

    // The "SharePoint" tree's key names no "ParentId": nothing matches.
    m_Viewer.m_PathList.Add(u"sites/team", m_Tree.Find({u"SharePoint", u"sites"}));
    EXPECT_EQ(Click(m_Tree.Find({u"SharePoint", u"sites"}), kSiteTreeItemData), StringArray{});
}

TEST_F(FolderContentsTest, ItemWithoutKeyGivesNoColumnsAndNoRows) {
    // "sites" holds no row of its own, so it has no key.
    EXPECT_EQ(Click(m_Tree.Find({u"SharePoint", u"sites"}), kFolderTreeItemData), StringArray{});
    EXPECT_EQ(m_List.GetColumnCount(), 0);
    EXPECT_EQ(Click(m_Tree.Find({u"SharePoint"}), kFolderTreeItemData), StringArray{});
    EXPECT_EQ(m_List.GetColumnCount(), 0);
}

TEST_F(FolderContentsTest, WithoutRecordFileOnlyTheColumns) {
    const HTREEITEM team = m_Tree.Find({u"SharePoint", u"sites", u"team"});
    m_pTable->m_strRecordFile.clear();
    EXPECT_EQ(Click(team, kFolderTreeItemData), StringArray{});
    EXPECT_EQ(m_List.GetColumnCount(), 6);
    m_List = CMemoryList();
    m_Viewer.ShowFolderContents(m_Container, nullptr, team, kFolderTreeItemData, m_List);
    EXPECT_EQ(m_List.GetColumnCount(), 6);
    EXPECT_TRUE(m_List.m_Rows.empty());
}

TEST_F(FolderContentsTest, StopKeepsTheRowsListedSoFarAndNoPartRow) {
    // The poll comes before every value: stop in the middle of the third row.
    int polls = static_cast<int>(kDocColumns.size()) * 2 + 4;
    m_Container.m_pStopContext = &polls;
    m_Container.m_pStopCallback = [](int, void* context) {
        return --*static_cast<int*>(context) < 0;
    };
    ASSERT_EQ(Click(m_Tree.Find({u"SharePoint", u"sites", u"team"}), kFolderTreeItemData),
              (StringArray{u"a.docx", u"Sub"}));
    EXPECT_EQ(m_List.m_Rows[1].texts.size(), 6u);

    polls = static_cast<int>(kDocColumns.size()) + 4;
    EXPECT_EQ(Click(m_Tree.Find({u"SharePoint", u"sites", u"team"}), kFolderTreeItemData),
              StringArray{u"a.docx"});
}
