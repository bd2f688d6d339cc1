#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "ParseRun.h"
#include "RecordTables.h"
#include "SiteTreeBuilder.h"
#include "SqlTypes.h"
#include "TextUtil.h"

namespace {
// An empty stored value is NULL.
Bytes Text(const std::u16string& text) {
    return text == u"NULL" ? Bytes{} : NVarChar(text);
}

std::unique_ptr<CSqlTable> Webs(const TempFolder& folder,
                                const std::vector<std::vector<std::u16string>>& rows,
                                bool withParentColumn = true) {
    std::vector<ColumnDef> columns = {{u"Id", sql_type::kNVarChar},
                                      {u"Title", sql_type::kNVarChar}};
    if (withParentColumn)
        columns.insert(columns.begin() + 1, {u"ParentWebId", sql_type::kNVarChar});
    std::vector<std::vector<Bytes>> stored;
    for (const auto& row : rows) {
        stored.push_back({Text(row[0])});
        if (withParentColumn) stored.back().push_back(Text(row[1]));
        stored.back().push_back(Text(row[2]));
    }
    return MakeRecordTable(folder, u"Webs", columns, stored);
}

std::unique_ptr<CSqlTable> Lists(const TempFolder& folder,
                                 const std::vector<std::vector<std::u16string>>& rows) {
    std::vector<std::vector<Bytes>> stored;
    for (const auto& row : rows)
        stored.push_back({Text(row[0]), Text(row[1]), Text(row[2])});
    return MakeRecordTable(folder, u"AllLists",
                           {{u"tp_WebId", sql_type::kNVarChar},
                            {u"tp_ID", sql_type::kNVarChar},
                            {u"tp_Title", sql_type::kNVarChar}},
                           stored);
}

struct DocSpec {
    std::u16string id, leaf, list;
    std::uint8_t type;
    std::u16string parent;
};

std::unique_ptr<CSqlTable> Docs(const TempFolder& folder, const std::vector<DocSpec>& rows) {
    std::vector<std::vector<Bytes>> stored;
    for (const DocSpec& row : rows)
        stored.push_back({Text(row.id), Text(row.leaf), Text(row.list), TinyInt(row.type),
                          Text(row.parent), Int(320)});
    return MakeRecordTable(folder, u"AllDocs",
                           {{u"Id", sql_type::kNVarChar},
                            {u"LeafName", sql_type::kNVarChar},
                            {u"ListId", sql_type::kNVarChar},
                            {u"Type", sql_type::kTinyInt},
                            {u"ParentId", sql_type::kNVarChar},
                            {u"DocFlags", sql_type::kInt}},
                           stored);
}

class SiteTreeTest : public ::testing::Test {
protected:
    bool Build(const CSqlTable* webs, const CSqlTable* lists, const CSqlTable* docs) {
        return BuildSiteTree(m_Container, m_Viewer, webs, m_Tree, lists, docs);
    }
    HTREEITEM At(std::vector<std::u16string> texts) const {
        texts.insert(texts.begin(), u"SharePoint Actual");
        return m_Tree.Find(texts);
    }

    TempFolder m_Folder;
    CSqlDataContainer m_Container;
    CDataViewer m_Viewer;
    CMemoryTree m_Tree;
};
}  // namespace

TEST_F(SiteTreeTest, SitesThenListsThenFoldersInRowOrder) {
    // Home (top-level) with sub-site Team and lists Tasks and Docs; Docs holds folder A and,
    // inside A, folder B (the last row); x is a document.
    const auto webs = Webs(m_Folder, {{u"w1", u"NULL", u"Home"}, {u"w2", u"w1", u"Team"}});
    const auto lists = Lists(
        m_Folder, {{u"w1", u"l1", u"Tasks"}, {u"w1", u"l2", u"Docs"}, {u"w2", u"l3", u"Notes"}});
    const auto docs = Docs(m_Folder, {{u"dA", u"A", u"l2", 1, u"root"},
                                      {u"dX", u"x.docx", u"l2", 0, u"dB"},
                                      {u"dB", u"B", u"l2", 1, u"dA"}});
    EXPECT_TRUE(Build(webs.get(), lists.get(), docs.get()));
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint Actual [43/43] 40\n"
              "  Home [1/1] 40\n"
              "    Team [1/1] 40\n"
              "      Notes [48/49] 40\n"
              "    Tasks [48/49] 40\n"
              "    Docs [48/49] 40\n"
              "      A [48/49] 40\n"
              "        B [48/49] 40\n"
              "      B [48/49] 40\n");
    EXPECT_EQ(m_Viewer.m_hSharePointActualRoot, At({}));
    // Sub-sites, lists and folders carry their row id; the folder standing twice is found first
    // where it was placed first; the top-level site and the root carry none.
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"w2"), At({u"Home", u"Team"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"l3"), At({u"Home", u"Team", u"Notes"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"l1"), At({u"Home", u"Tasks"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"dB"), At({u"Home", u"Docs", u"A", u"B"}));
    EXPECT_EQ(m_Viewer.m_PathList.FindPath(At({u"Home", u"Docs", u"B"})), u"dB");
    EXPECT_EQ(m_Viewer.m_PathList.FindPath(At({u"Home"})), u"");
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"w1"), nullptr);
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"dX"), nullptr);
}

TEST_F(SiteTreeTest, TitlesMakeLevelsAndShareItems) {
    // An empty title is stored with length 0, which a data file gives as "NULL".
    const auto webs = Webs(m_Folder, {{u"w1", u"NULL", u"a/b"}, {u"w2", u"NULL", u""}});
    const auto lists = Lists(m_Folder, {{u"w1", u"l1", u"Docs"}, {u"w1", u"l2", u"Docs"}});
    EXPECT_TRUE(Build(webs.get(), lists.get(), nullptr));
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint Actual [43/43] 40\n"
              "  a [1/1] 40\n"
              "    b [1/1] 40\n"
              "      Docs [48/49] 40\n"
              "  NULL [1/1] 40\n");
    const HTREEITEM docs = At({u"a", u"b", u"Docs"});
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"l1"), docs);
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"l2"), docs);
}

TEST_F(SiteTreeTest, MissingTablesAndColumnsLeaveTheRootOrTheSites) {
    const auto webs = Webs(m_Folder, {{u"w1", u"NULL", u"Home"}});
    // Without "ParentWebId" the column reads as the empty text, which is not "NULL".
    TempFolder other;
    const auto noParent = Webs(other, {{u"w1", u"", u"Home"}}, false);
    const std::string rootOnly = "SharePoint Actual [43/43] 40\n";
    {
        CMemoryTree tree;
        EXPECT_TRUE(BuildSiteTree(m_Container, m_Viewer, noParent.get(), tree, nullptr, nullptr));
        EXPECT_EQ(tree.Dump(), rootOnly);
    }
    {
        CMemoryTree tree;
        EXPECT_TRUE(BuildSiteTree(m_Container, m_Viewer, nullptr, tree, nullptr, nullptr));
        EXPECT_EQ(tree.Dump(), rootOnly);
    }
    {
        CMemoryTree tree;
        EXPECT_TRUE(BuildSiteTree(m_Container, m_Viewer, webs.get(), tree, nullptr, nullptr));
        EXPECT_EQ(tree.Dump(), rootOnly + "  Home [1/1] 40\n");
    }
}

TEST_F(SiteTreeTest, ParentChainsThatComeBackEndTheSearch) {
    // Webs: Home's id comes back as a sub-site of its own sub-site, and a row names itself.
    // Folders: F and G each name the other as parent.
    const auto webs = Webs(m_Folder, {{u"w1", u"NULL", u"Home"},
                                      {u"w2", u"w1", u"S"},
                                      {u"w1", u"w2", u"Back"},
                                      {u"w2", u"w2", u"Self"}});
    const auto lists = Lists(m_Folder, {{u"w1", u"l1", u"Docs"}});
    const auto docs =
        Docs(m_Folder, {{u"f1", u"F", u"l1", 1, u"f2"}, {u"f2", u"G", u"l1", 1, u"f1"}});
    EXPECT_TRUE(Build(webs.get(), lists.get(), docs.get()));
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint Actual [43/43] 40\n"
              "  Home [1/1] 40\n"
              "    S [1/1] 40\n"
              "      Back [1/1] 40\n"
              "      Self [1/1] 40\n"
              "    Docs [48/49] 40\n"
              "      F [48/49] 40\n"
              "        G [48/49] 40\n"
              "          F [48/49] 40\n"
              "      G [48/49] 40\n"
              "        F [48/49] 40\n"
              "          G [48/49] 40\n");
}

TEST_F(SiteTreeTest, DeepAndRepeatedChainsEndWithoutExhaustingTheStack) {
    // A chain of a hundred thousand sub-sites, each named by the next, and a chain of sixty
    // sub-sites whose every row stands twice (searching both copies doubles the work per level).
    constexpr int kDeep = 100000, kRepeated = 60;
    StringArray ids, parents, titles;
    for (int i = 1; i <= kDeep; ++i) {
        ids.push_back(u"d" + Utf8ToUtf16(std::to_string(i)));
        parents.push_back(u"d" + Utf8ToUtf16(std::to_string(i - 1)));
        titles.push_back(u"n");
    }
    for (int i = 1; i <= kRepeated; ++i)
        for (int copy = 0; copy < 2; ++copy) {
            ids.push_back(u"r" + Utf8ToUtf16(std::to_string(i)));
            parents.push_back(u"r" + Utf8ToUtf16(std::to_string(i - 1)));
            titles.push_back(u"t");
        }
    EXPECT_TRUE(m_Viewer.InsertChildNodes2(u"d0", titles, ids, parents, u"deep\\", m_Tree, false));
    EXPECT_TRUE(m_Viewer.InsertChildNodes2(u"r0", titles, ids, parents, u"rep\\", m_Tree, false));

    const auto depth = [this](const std::u16string& top) {
        int levels = 0;
        for (HTREEITEM item = m_Tree.Find({top}); item; item = m_Tree.GetChildItem(item))
            ++levels;
        return levels;
    };
    EXPECT_GT(depth(u"deep"), 200);
    EXPECT_LT(depth(u"deep"), 300);
    EXPECT_EQ(depth(u"rep"), kRepeated + 1);
    // Both copies of a row are placed: the index holds its id twice for the one item.
    const HTREEITEM first = m_Tree.Find({u"rep", u"t"});
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"r1"), first);
}

// A document is never placed, but a folder that names it as its parent or its list is placed
// below an item of the document's name; the documents that nothing names add nothing.
TEST_F(SiteTreeTest, DocumentsLeadOnlyWhereAFolderNamesThem) {
    const auto webs = Webs(m_Folder, {{u"w1", u"NULL", u"Home"}});
    const auto lists = Lists(m_Folder, {{u"w1", u"l2", u"Docs"}});
    const auto docs = Docs(m_Folder, {{u"dA", u"A", u"l2", 1, u"root"},
                                      {u"dX", u"x.docx", u"l2", 0, u"dA"},
                                      {u"dC", u"C", u"l2", 1, u"dX"},
                                      {u"dY", u"y.docx", u"l2", 0, u"root"},
                                      {u"dE", u"E", u"dY", 1, u"root"},
                                      {u"dZ", u"z.docx", u"l2", 0, u"dA"}});
    EXPECT_TRUE(Build(webs.get(), lists.get(), docs.get()));
    EXPECT_EQ(m_Tree.Dump(),
              "SharePoint Actual [43/43] 40\n"
              "  Home [1/1] 40\n"
              "    Docs [48/49] 40\n"
              "      A [48/49] 40\n"
              "        x.docx [48/49] 40\n"
              "          C [48/49] 40\n"
              "      C [48/49] 40\n"
              "      y.docx [48/49] 40\n"
              "        E [48/49] 40\n");
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"dX"), nullptr);
    EXPECT_EQ(m_Viewer.m_PathList.FindItem(u"dZ"), nullptr);
}

TEST_F(SiteTreeTest, KeysThatNameNothingPlaceNothing) {
    const StringArray column = {u"", u"NULL"};
    for (const std::u16string key : {u"", u"NULL"}) {
        EXPECT_FALSE(
            m_Viewer.InsertChildNodes2(key, column, column, column, u"p\\", m_Tree, false));
        m_Viewer.InsertChildNodes(key, column, column, column, u"p\\", m_Tree, false);
    }
    EXPECT_EQ(m_Tree.Dump(), "");
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), 0u);
}

namespace {
// The item paths under "SharePoint Actual" ("/" between levels), each with its images.
void CollectPaths(const CMemoryTree& tree, HTREEITEM parent, const std::string& prefix,
                  std::set<std::string>& paths) {
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        const CMemoryTree::Item* at = CMemoryTree::At(item);
        const std::string path = prefix + Utf16ToUtf8(at->strText);
        paths.insert(path + " [" + std::to_string(at->nImage) + "/" +
                     std::to_string(at->nSelectedImage) + "] " + std::to_string(at->nData));
        CollectPaths(tree, item, path + "/", paths);
    }
}

// The items that the expected site tree of the samples gives. A web stands under its parent
// web; a list under its web, with the list's root folder (named as the list) below it; a
// folder at its place below that root folder and, as every folder of a list does, directly
// under the list and under each of its ancestor folders placed there.
std::set<std::string> ExpectedSamplePaths() {
    std::ifstream in(std::filesystem::path(PROJECT_ROOT) / "tools/mdfwriter/samples" /
                     "expected-sitetree.txt");
    std::set<std::string> paths;
    std::vector<std::string> webs;     // the path of the web at each depth
    std::string list;                  // the current list's path
    std::vector<std::string> folders;  // the names of the current folder chain
    const auto add = [&paths](const std::string& path, bool site) {
        paths.insert(path + (site ? " [1/1] 40" : " [48/49] 40"));
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t depth = indent / 2;
        const std::string kind = line.substr(indent, line.find(' ', indent) - indent);
        const std::size_t open = line.find('"');
        const std::string title = line.substr(open + 1, line.find('"', open + 1) - open - 1);
        if (kind == "Web") {
            webs.resize(depth);
            webs.push_back((depth == 0 ? std::string() : webs[depth - 1] + "/") + title);
            add(webs.back(), true);
        } else if (kind == "List" || kind == "Library") {
            list = webs[depth - 1] + "/" + title;
            folders = {title};
            add(list, false);
            add(list + "/" + title, false);
        } else {
            folders.resize(depth - webs.size());
            folders.push_back(title);
            for (std::size_t from = 0; from < folders.size(); ++from) {
                std::string path = list;
                for (std::size_t i = from; i < folders.size(); ++i)
                    path += "/" + folders[i];
                add(path, false);
            }
        }
    }
    return paths;
}
}  // namespace

TEST(SiteTreeSampleTest, ParsedSamplesGiveTheExpectedSiteTree) {
    const std::set<std::string> expected = ExpectedSamplePaths();
    ASSERT_FALSE(expected.empty());
    for (const auto& [file, version2005] : {std::pair{"sharepoint-sample-2000.mdf", false},
                                            {"sharepoint-sample-2005.mdf", true},
                                            {"sharepoint-sample-2008.mdf", true}}) {
        SCOPED_TRACE(file);
        ParseRun run(std::filesystem::path(SAMPLES_DIR) / file, version2005);
        ASSERT_TRUE(run.Run());
        const auto table = [&run](const std::u16string& name) {
            return dynamic_cast<const CSqlTable*>(run.Container().m_pObjects->SearchNode(name));
        };
        ASSERT_NE(table(u"Webs"), nullptr);
        CDataViewer viewer;
        CMemoryTree tree;
        EXPECT_TRUE(BuildSiteTree(run.Container(), viewer, table(u"Webs"), tree, table(u"AllLists"),
                                  table(u"AllDocs")));
        ASSERT_EQ(tree.TopLevel().size(), 1u);
        std::set<std::string> paths;
        CollectPaths(tree, tree.TopLevel()[0], "", paths);
        EXPECT_EQ(paths, expected);
        // Sub-sites come before the lists of their parent, in row order.
        const HTREEITEM portal = tree.Find({u"SharePoint Actual", u"Contoso Portal"});
        ASSERT_NE(portal, nullptr);
        StringArray children;
        for (HTREEITEM item = tree.GetChildItem(portal); item; item = tree.GetNextSiblingItem(item))
            children.push_back(tree.GetItemText(item));
        EXPECT_EQ(children, (StringArray{u"Human Resources", u"Projects", u"Shared Documents",
                                         u"Announcements"}));
    }
}

// A parent column answers, for every text, the rows that hold it in row order, as a walk of the
// rows would: through growth of its tables, texts that share long beginnings (numbered ids),
// drops one after another, a row once dropped staying dropped, and rows added after the drops,
// of texts that lost every row and of new ones.
TEST(ParentColumnTest, RowsOfEveryTextAreThoseAWalkFinds) {
    std::mt19937 random(11);
    const auto text = [](unsigned number) {
        return u"B1A2C3D4-0001-4000-8000-" + Utf8ToUtf16(std::to_string(100000 + number));
    };
    std::vector<std::u16string> rows;
    for (int row = 0; row < 5000; ++row)
        rows.push_back(text(random() % 1500));
    CParentColumn column;
    for (const std::u16string& row : rows)
        column.Add(row);
    std::vector<bool> gone(rows.size());
    const auto expectWalk = [&] {
        std::map<std::u16string, std::vector<std::size_t>> walk;
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (!gone[row]) walk[rows[row]].push_back(row);
        for (unsigned number = 0; number < 3002; ++number) {
            const std::vector<std::size_t>& walked = walk[text(number)];
            const CParentColumn::CRows found = column.RowsOf(text(number));
            ASSERT_EQ(std::vector<std::size_t>(found.begin(), found.end()), walked) << number;
            ASSERT_EQ(found.size(), walked.size());
            ASSERT_EQ(column.Names(text(number)), !walked.empty());
        }
    };
    expectWalk();
    for (int drop = 0; drop < 2; ++drop) {
        std::vector<bool> dropped(rows.size());
        for (std::size_t row = 0; row < rows.size(); ++row)
            dropped[row] = random() % 3 == 0;
        column.Drop(dropped);
        for (std::size_t row = 0; row < rows.size(); ++row)
            gone[row] = gone[row] || dropped[row];
        expectWalk();
    }
    for (int row = 0; row < 3000; ++row) {
        rows.push_back(text(random() % 3000));
        gone.push_back(false);
        column.Add(rows.back());
    }
    expectWalk();
    column.Clear();
    EXPECT_FALSE(column.Names(rows[0]));
}
