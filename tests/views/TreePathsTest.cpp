#include <random>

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

// Only the "SharePoint" root leaves the path: a site or folder whose name holds "SharePoint",
// or is it, stays in.
TEST(TreePathsTest, TreeItemPathDropsTheSharePointRoot) {
    CMemoryTree tree;
    const HTREEITEM docs = InsertTreePath(tree, u"SharePoint\\sites\\team\\Docs\\", 48, 49, 50);
    EXPECT_EQ(GetTreeItemPath(tree, docs), u"sites/team/Docs");
    const HTREEITEM tasks = InsertTreePath(tree, u"SharePoint Actual\\Home\\Tasks\\", 48, 49, 40);
    EXPECT_EQ(GetTreeItemPath(tree, tasks), u"SharePoint Actual/Home/Tasks");
    EXPECT_EQ(GetTreeItemPath(tree, tree.Find({u"SharePoint"})), u"");
    EXPECT_EQ(GetTreeItemPath(tree, nullptr), u"");
    const HTREEITEM b = InsertTreePath(tree, u"SharePoint\\a\\SharePoint\\b\\", 48, 49, 50);
    EXPECT_EQ(GetTreeItemPath(tree, b), u"a/SharePoint/b");
    const HTREEITEM hr = InsertTreePath(
        tree, u"SharePoint Actual\\Contoso Portal\\Intranet SharePoint\\HR\\", 1, 1, 40);
    EXPECT_EQ(GetTreeItemPath(tree, hr),
              u"SharePoint Actual/Contoso Portal/Intranet SharePoint/HR");
    const HTREEITEM inner = InsertTreePath(tree, u"SharePoint\\SharePoint\\", 48, 49, 50);
    EXPECT_EQ(GetTreeItemPath(tree, inner), u"SharePoint");
}

// A lookup finds the first child of a text as the sibling walk does: children inserted before
// it was made (two of one text included), its own insertions, at the top level and below.
TEST(TreePathsTest, ChildLookupFindsTheFirstChildOfAText) {
    CMemoryTree tree;
    const HTREEITEM root = tree.InsertItem(u"SharePoint", 43, 43, TVI_ROOT);
    const HTREEITEM first = tree.InsertItem(u"Docs", 48, 49, root);
    tree.InsertItem(u"Docs", 48, 49, root);
    CTreeChildLookup children(tree);
    EXPECT_EQ(children.Find(TVI_ROOT, u"SharePoint"), root);
    EXPECT_EQ(children.Find(root, u"Docs"), first);
    EXPECT_EQ(children.Find(root, u"docs"), nullptr);
    EXPECT_EQ(InsertTreePath(children, u"SharePoint\\Docs\\", 1, 1, 40), first);
    const HTREEITEM team = InsertTreePath(children, u"SharePoint\\sites/team\\", 48, 49, 50);
    EXPECT_EQ(InsertTreePath(children, u"SharePoint\\sites\\team\\", 1, 1, 40), team);
    EXPECT_EQ(InsertTreePath(tree, u"SharePoint\\sites\\team\\", 1, 1, 40), team);
    EXPECT_EQ(tree.Dump(),
              "SharePoint [43/43] 0\n"
              "  Docs [48/49] 0\n"
              "  Docs [48/49] 0\n"
              "  sites [48/49] 50\n"
              "    team [48/49] 50\n");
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
    const auto isB = [b](HTREEITEM item) { return item == b; };
    EXPECT_EQ(index.FindItemIf(u"x", isB), b);
    EXPECT_EQ(index.FindItemIf(u"y", isB), nullptr);
    EXPECT_EQ(index.FindItemIf(u"z", isB), nullptr);
    index.RemoveAll();
    EXPECT_EQ(index.FindItem(u"x"), nullptr);
    EXPECT_EQ(index.FindPath(a), u"");
    EXPECT_EQ(index.GetCount(), 0u);
}

// Every lookup answers what the walk of the pairs from the head answers, over many keys and
// items repeated in every order; a copy answers the same.
TEST(TreeItemPathListTest, LookupsAgreeWithAWalkOfThePairs) {
    std::vector<TreeItemTag> tags(12);
    std::vector<std::pair<std::u16string, HTREEITEM>> pairs;
    CTreeItemPathList index;
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const std::u16string key(1, static_cast<char16_t>(u'a' + random() % 9));
        const HTREEITEM item = &tags[random() % (tags.size() - 1)];  // the last one never
        index.Add(key, item);
        pairs.emplace_back(key, item);
    }
    const CTreeItemPathList copy = index;
    const auto odd = [&tags](HTREEITEM item) { return (item - &tags[0]) % 2 == 1; };
    const CTreeItemPathList* const answering[] = {&index, &copy};
    for (const CTreeItemPathList* lookups : answering) {
        ASSERT_EQ(lookups->GetCount(), pairs.size());
        for (char16_t letter = u'a'; letter <= u'k'; ++letter) {
            const std::u16string key(1, letter);
            HTREEITEM first = nullptr, firstOdd = nullptr;
            for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
                if (it->first != key) continue;
                first = it->second;
                if (odd(it->second)) firstOdd = it->second;
            }
            EXPECT_EQ(lookups->FindItem(key), first);
            EXPECT_EQ(lookups->FindItemIf(key, odd), firstOdd);
        }
        for (TreeItemTag& tag : tags) {
            std::u16string firstKey;
            for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
                if (it->second == &tag) firstKey = it->first;
            EXPECT_EQ(lookups->FindPath(&tag), firstKey);
        }
    }
}
