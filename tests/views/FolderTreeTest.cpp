#include <gtest/gtest.h>

#include <filesystem>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "RecordTables.h"
#include "SqlTypes.h"
#include "TextUtil.h"

namespace {
// "DirName" stands second, so that the walk has to step over a value before it.
const std::vector<ColumnDef> kDirColumns = {
    {u"Id", sql_type::kInt},
    {u"DirName", sql_type::kNVarChar},
    {u"LeafName", sql_type::kNVarChar},
};

std::vector<Bytes> DirRow(int id, const std::u16string& dir) {
    return {Int(id), NVarChar(dir), NVarChar(u"leaf")};
}

class FolderTreeTest : public ::testing::Test {
protected:
    TempFolder m_Folder;
    CMemoryTree m_Tree;
    CDataViewer m_Viewer;
};
}  // namespace

TEST_F(FolderTreeTest, NestsEveryDirNameUnderTheRootAndRecordsEveryRow) {
    const auto table =
        MakeRecordTable(m_Folder, u"AllDocs", kDirColumns,
                        {DirRow(1, u""), DirRow(2, u"sites/team/Docs"), DirRow(3, u"sites/team"),
                         DirRow(4, u"sites/team/Docs"), DirRow(5, u"sites/Team"), DirRow(6, u"a/"),
                         DirRow(7, u"tab\there\r\nline")});
    EXPECT_TRUE(m_Viewer.BuildDirNameTree(table.get(), m_Tree));
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint [43/43] 0\n"
              "  NULL [48/49] 50\n"
              "  sites [48/49] 50\n"
              "    team [48/49] 50\n"
              "      Docs [48/49] 50\n"
              "    Team [48/49] 50\n"
              "  a [48/49] 50\n"
              "     [48/49] 50\n"
              "  tab here line [48/49] 50\n");
    EXPECT_EQ(m_Viewer.m_hSharePointRoot, m_Tree.Find({u"SharePoint"}));

    // One pair per row, keyed by the row's own text with its "/" separators.
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), 7u);
    const HTREEITEM docs = m_Tree.Find({u"SharePoint", u"sites", u"team", u"Docs"});
    const HTREEITEM team = m_Tree.Find({u"SharePoint", u"sites", u"team"});
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"sites/team/Docs"), docs);
    EXPECT_EQ(m_Viewer.m_PathList.FindPath(docs), u"sites/team/Docs");
    EXPECT_EQ(m_Viewer.m_PathList.FindPath(team), u"sites/team");
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"NULL"), m_Tree.Find({u"SharePoint", u"NULL"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"a/"), m_Tree.Find({u"SharePoint", u"a", u""}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"tab here line"),
              m_Tree.Find({u"SharePoint", u"tab here line"}));
}

TEST_F(FolderTreeTest, WithoutTableColumnOrRecordFileNoSuccess) {
    EXPECT_FALSE(m_Viewer.BuildDirNameTree(nullptr, m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "");

    // The root stands even when nothing below it can be read.
    const auto noDirName =
        MakeRecordTable(m_Folder, u"NoDirName", {{u"Id", sql_type::kInt}}, {{Int(1)}});
    EXPECT_FALSE(m_Viewer.BuildDirNameTree(noDirName.get(), m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "SharePoint [43/43] 0\n");

    // A table without records has no record file.
    m_Tree.DeleteAllItems();
    const auto empty = MakeRecordTable(m_Folder, u"Empty", kDirColumns, {});
    empty->m_strRecordFile.clear();
    EXPECT_FALSE(m_Viewer.BuildDirNameTree(empty.get(), m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "SharePoint [43/43] 0\n");
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), 0u);
}

TEST_F(FolderTreeTest, FileCutShortKeepsWhatWasReadWhole) {
    struct Case {
        const char* name;
        std::uintmax_t cut;  // bytes taken off the end
        const char* tree;
    };
    // The last row's "LeafName" is 8 bytes behind its length word; its "DirName" "b" 2 bytes.
    const Case cases[] = {
        {"inside the last value after DirName", 3,
         "SharePoint [43/43] 0\n  a [48/49] 50\n  b [48/49] 50\n"},
        {"inside the last DirName value", 8 + 2 + 1, "SharePoint [43/43] 0\n  a [48/49] 50\n"},
        {"inside the last DirName length word", 8 + 2 + 2 + 1,
         "SharePoint [43/43] 0\n  a [48/49] 50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        CMemoryTree tree;
        CDataViewer viewer;
        const auto table =
            MakeRecordTable(folder, u"AllDocs", kDirColumns, {DirRow(1, u"a"), DirRow(2, u"b")});
        const auto path = PathFromText(table->m_strRecordFile);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - c.cut);
        EXPECT_TRUE(viewer.BuildDirNameTree(table.get(), tree));
        EXPECT_EQ(tree.Dump(), c.tree);
    }
}

TEST_F(FolderTreeTest, LengthWordsThatOverrunTheFileEndTheWalk) {
    // A damaged record file: a length word claiming 0x7FFF bytes that are not there.
    const auto table = MakeRecordTable(m_Folder, u"AllDocs", kDirColumns, {DirRow(1, u"a")});
    {
        std::FILE* file = std::fopen(PathFromText(table->m_strRecordFile).c_str(), "ab");
        ASSERT_NE(file, nullptr);
        const std::uint8_t junk[] = {0x04, 0x00, 1, 2, 3, 4, 0xFF, 0x7F, 'x', 0};
        std::fwrite(junk, 1, sizeof junk, file);
        std::fclose(file);
    }
    EXPECT_TRUE(m_Viewer.BuildDirNameTree(table.get(), m_Tree));
    EXPECT_EQ(m_Tree.Dump(), "SharePoint [43/43] 0\n  a [48/49] 50\n");
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), 1u);
}
