#include <map>
#include <random>

#include <gtest/gtest.h>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "TextUtil.h"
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

// Thousands of children of one text set under two parents, placed in turns from paths that
// share all but their last components, each found again under its own parent.
TEST(TreePathsTest, ChildLookupKeepsManyChildrenApartByParent) {
    CMemoryTree tree;
    int pauses = 0;
    CTreeChildLookup children(tree, [&pauses] { ++pauses; });
    constexpr int kChildren = 3000;
    std::vector<HTREEITEM> placed;
    for (int i = 0; i < kChildren; ++i) {
        // Room made ahead part way through changes no answer.
        if (i == kChildren / 3) children.Reserve(2 * kChildren);
        for (const std::u16string parent : {u"a\\x\\", u"b\\x\\"})
            placed.push_back(
                InsertTreePath(children, parent + u"F" + DecimalText(i) + u"\\", 48, 49, 40));
    }
    const HTREEITEM a = tree.Find({u"a", u"x"}), b = tree.Find({u"b", u"x"});
    ASSERT_EQ(tree.GetChildItem(TVI_ROOT), tree.Find({u"a"}));
    for (int i = 0; i < kChildren; ++i) {
        const std::u16string text = u"F" + DecimalText(i);
        ASSERT_EQ(children.Find(a, text), placed[2 * i]);
        ASSERT_EQ(children.Find(b, text), placed[2 * i + 1]);
        ASSERT_EQ(tree.GetParentItem(placed[2 * i]), a);
        // A lookup of its own walks the children again (a few suffice).
        if (i % 500 == 0) {
            ASSERT_EQ(InsertTreePath(tree, u"b\\x\\" + text + u"\\", 1, 1, 0), placed[2 * i + 1]);
        }
    }
    EXPECT_EQ(children.Find(a, u"F" + DecimalText(kChildren)), nullptr);
    EXPECT_GT(pauses, 0);  // the table was moved while it grew, pausing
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

// Every lookup answers what the walk of the pairs from the head answers, over few keys and
// items repeated in every order and over many (a tree with a folder per document); a copy
// answers the same, and so does an index that made room ahead half way, pausing while it
// moved its entries.
TEST(TreeItemPathListTest, LookupsAgreeWithAWalkOfThePairs) {
    const struct { int keys, items, pairs; } sizes[] = {{9, 12, 400}, {5000, 8000, 30000}};
    for (const auto& size : sizes) {
        std::vector<TreeItemTag> tags(size.items);
        std::vector<std::pair<std::u16string, HTREEITEM>> pairs;
        CTreeItemPathList index;
        std::mt19937 random(7);
        const auto keyText = [](int number) {
            return u"k" + std::u16string(number % 7, u'/') +
                   DecimalText(static_cast<unsigned>(number));
        };
        int pauses = 0;
        for (int i = 0; i < size.pairs; ++i) {
            if (i == size.pairs / 2) {
                const CTreeItemPathList::CPausing pausing(index, [&pauses] { ++pauses; });
                index.Reserve(size.keys, size.items);
            }
            const std::u16string key = keyText(static_cast<int>(random() % size.keys));
            const HTREEITEM item = &tags[random() % (tags.size() - 1)];  // the last one never
            index.Add(key, item);
            pairs.emplace_back(key, item);
        }
        // What the walk from the head finds first: the earliest pair of each key and item.
        const auto odd = [&tags](HTREEITEM item) { return (item - &tags[0]) % 2 == 1; };
        std::map<std::u16string, HTREEITEM> first, firstOdd;
        std::map<HTREEITEM, std::u16string> firstKey;
        for (const auto& [key, item] : pairs) {
            first.try_emplace(key, item);
            if (odd(item)) firstOdd.try_emplace(key, item);
            firstKey.try_emplace(item, key);
        }
        if (size.keys > 1000) EXPECT_GT(pauses, 0);
        const CTreeItemPathList copy = index;
        const CTreeItemPathList* const answering[] = {&index, &copy};
        for (const CTreeItemPathList* lookups : answering) {
            ASSERT_EQ(lookups->GetCount(), pairs.size());
            for (int number = 0; number < size.keys + 2; ++number) {
                const std::u16string key = keyText(number);
                const auto known = first.find(key), knownOdd = firstOdd.find(key);
                ASSERT_EQ(lookups->FindItem(key), known == first.end() ? nullptr : known->second);
                ASSERT_EQ(lookups->FindItemIf(key, odd),
                          knownOdd == firstOdd.end() ? nullptr : knownOdd->second);
            }
            for (TreeItemTag& tag : tags) {
                const auto known = firstKey.find(&tag);
                ASSERT_EQ(lookups->FindPath(&tag),
                          known == firstKey.end() ? std::u16string() : known->second);
            }
        }
    }
}

// A pair whose item the tree refused (null) is found by its key, and its key by no item.
TEST(TreeItemPathListTest, APairWithoutItemIsKeptLikeAnyOther) {
    CTreeItemPathList index;
    TreeItemTag tag;
    index.Add(u"refused", nullptr);
    index.Add(u"placed", &tag);
    index.Add(u"later", nullptr);
    EXPECT_EQ(index.FindItem(u"refused"), nullptr);
    EXPECT_EQ(index.FindItem(u"placed"), &tag);
    EXPECT_EQ(index.FindPath(nullptr), u"refused");
    EXPECT_EQ(index.FindPath(&tag), u"placed");
    EXPECT_EQ(index.GetCount(), 3u);
}
