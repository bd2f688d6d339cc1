#include <gtest/gtest.h>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "TreePaths.h"

TEST(TreePathsTest, PathComponentsAndSeparators) {
    struct Case {
        std::u16string path;
        int n;
        std::u16string component;
    };
    const Case cases[] = {
        {u"a\\b\\c\\", 0, u"a"}, {u"a\\b\\c\\", 1, u"b"}, {u"a\\b\\c\\", 2, u"c"},
        {u"a\\b\\c\\", 3, u""},  {u"a\\\\b\\", 1, u""},   {u"a\\\\b\\", 2, u"b"},
        {u"a\\b", 0, u"a"},      {u"a\\b", 1, u""},       {u"", 0, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPathComponent(c.path, c.n), c.component) << c.n;
    EXPECT_EQ(CountPathSeparators(u"a\\b\\c\\"), 3);
    EXPECT_EQ(CountPathSeparators(u"abc"), 0);
}

TEST(TreePathsTest, InsertTreePathPlacesEachComponentOnce) {
    CMemoryTree tree;
    const HTREEITEM team = InsertTreePath(tree, u"SharePoint\\sites/team\\", 48, 49, 50);
    EXPECT_EQ(team, tree.Find({u"SharePoint", u"sites", u"team"}));
    // Existing items are found again, whatever images and item data are passed.
    EXPECT_EQ(InsertTreePath(tree, u"SharePoint\\sites\\team\\", 1, 1, 40), team);
    EXPECT_EQ(CMemoryTree::At(team)->nImage, 48);
    EXPECT_EQ(tree.GetItemData(team), 50u);
    // Without a final separator only the components before the last separator are placed.
    EXPECT_EQ(InsertTreePath(tree, u"SharePoint\\Docs", 48, 49, 50), tree.Find({u"SharePoint"}));
    EXPECT_EQ(InsertTreePath(tree, u"NoSeparator", 48, 49, 50), TVI_ROOT);
    // Two separators in a row give an item with an empty text; letter case makes items differ.
    EXPECT_NE(InsertTreePath(tree, u"SharePoint\\\\", 48, 49, 50), nullptr);
    InsertTreePath(tree, u"SharePoint\\Docs\\", 48, 49, 50);
    InsertTreePath(tree, u"SharePoint\\docs\\", 48, 49, 50);
    EXPECT_EQ(tree.Dump(),
              "SharePoint [48/49] 50\n"
              "  sites [48/49] 50\n"
              "    team [48/49] 50\n"
              "   [48/49] 50\n"
              "  Docs [48/49] 50\n"
              "  docs [48/49] 50\n");
}

TEST(TreePathsTest, TreeItemPathDropsTheSharePointRoot) {
    CMemoryTree tree;
    const HTREEITEM docs = InsertTreePath(tree, u"SharePoint\\sites\\team\\Docs\\", 48, 49, 50);
    EXPECT_EQ(GetTreeItemPath(tree, docs), u"sites/team/Docs");
    const HTREEITEM tasks = InsertTreePath(tree, u"SharePoint Actual\\Home\\Tasks\\", 48, 49, 40);
    EXPECT_EQ(GetTreeItemPath(tree, tasks), u"SharePoint Actual/Home/Tasks");
    EXPECT_EQ(GetTreeItemPath(tree, tree.Find({u"SharePoint"})), u"");
    EXPECT_EQ(GetTreeItemPath(tree, nullptr), u"");
    const HTREEITEM b = InsertTreePath(tree, u"SharePoint\\a\\SharePoint\\b\\", 48, 49, 50);
    EXPECT_EQ(GetTreeItemPath(tree, b), u"a/b");
}

TEST(TreePathsTest, ExpandTreeParentsExpandsAncestorsOnly) {
    CMemoryTree tree;
    const HTREEITEM team = InsertTreePath(tree, u"SharePoint\\sites\\team\\", 48, 49, 50);
    ExpandTreeParents(tree, team);
    EXPECT_TRUE(CMemoryTree::At(tree.Find({u"SharePoint"}))->bExpanded);
    EXPECT_TRUE(CMemoryTree::At(tree.Find({u"SharePoint", u"sites"}))->bExpanded);
    EXPECT_FALSE(CMemoryTree::At(team)->bExpanded);
    const HTREEITEM top = tree.Find({u"SharePoint"});
    CMemoryTree::At(top)->bExpanded = false;
    ExpandTreeParents(tree, top);
    EXPECT_FALSE(CMemoryTree::At(top)->bExpanded);
}

TEST(TreeItemPathListTest, FirstPairWinsBothWays) {
    CTreeItemPathList index;
    CMemoryTree tree;
    const HTREEITEM a = tree.InsertItem(u"a", 0, 0, TVI_ROOT);
    const HTREEITEM b = tree.InsertItem(u"b", 0, 0, TVI_ROOT);
    EXPECT_EQ(index.FindItem(u"x"), nullptr);
    EXPECT_EQ(index.FindPath(a), u"");
    index.Add(u"x", a);
    index.Add(u"x", b);
    index.Add(u"y", a);
    EXPECT_EQ(index.FindItem(u"x"), a);
    EXPECT_EQ(index.FindPath(a), u"x");
    EXPECT_EQ(index.FindPath(b), u"x");
    EXPECT_EQ(index.FindItem(u"X"), nullptr);
    index.RemoveAll();
    EXPECT_EQ(index.FindItem(u"x"), nullptr);
}
