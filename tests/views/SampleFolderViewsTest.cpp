#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "ParseRun.h"
#include "TextUtil.h"
#include "TreePaths.h"

namespace {
struct Sample {
    const char* name;
    const char* file;
    bool version2005;
};
void PrintTo(const Sample& sample, std::ostream* out) {
    *out << sample.file;
}

// The sample's "DirName" values, in the order of its rows: the top-level web and its lists
// lie in the empty folder, which a data file shows as "NULL".
const char* const kExpectedFolderTree =
    "SharePoint [43/43] 0\n"
    "  NULL [48/49] 50\n"
    "  Shared Documents [48/49] 50\n"
    "    Archive [48/49] 50\n"
    "      2007 [48/49] 50\n"
    "  hr [48/49] 50\n"
    "    Shared Documents [48/49] 50\n"
    "    Policies [48/49] 50\n"
    "      Leave [48/49] 50\n"
    "  projects [48/49] 50\n"
    "    Shared Documents [48/49] 50\n"
    "      Alpha [48/49] 50\n"
    "        Specifications [48/49] 50\n";
constexpr std::size_t kAllDocsRows = 25;  // the ghost record is no row

// The documents of expected-documents.txt, by "DirName", in the order of their rows.
std::map<std::u16string, StringArray> ExpectedDocumentsByFolder() {
    std::ifstream in(std::string(PROJECT_ROOT) + "/tools/mdfwriter/samples/expected-documents.txt");
    std::map<std::u16string, StringArray> documents;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab + 1);
        documents[Utf8ToUtf16(line.substr(0, tab))].push_back(
            Utf8ToUtf16(line.substr(tab + 1, tab2 - tab - 1)));
    }
    return documents;
}

class SampleFolderViewsTest : public ::testing::TestWithParam<Sample> {
protected:
    void SetUp() override {
        InstallTestIcons();
        m_pRun = std::make_unique<ParseRun>(std::string(SAMPLES_DIR) + "/" + GetParam().file,
                                            GetParam().version2005);
        ASSERT_TRUE(m_pRun->Run());
        m_pAllDocs =
            dynamic_cast<CSqlTable*>(m_pRun->Container().m_pObjects->SearchNode(u"AllDocs"));
        ASSERT_NE(m_pAllDocs, nullptr);
    }
    StringArray FileNames(HTREEITEM item, std::uintptr_t itemData) {
        m_List = CMemoryList();
        m_Viewer.ShowFolderContents(m_pRun->Container(), m_pAllDocs, item, itemData, m_List);
        StringArray names;
        for (const auto& row : m_List.m_Rows)
            names.push_back(row.texts.at(0));
        return names;
    }

    std::unique_ptr<ParseRun> m_pRun;
    const CSqlTable* m_pAllDocs = nullptr;
    CDataViewer m_Viewer;
    CMemoryTree m_Tree;
    CMemoryList m_List;
};
}  // namespace

TEST_P(SampleFolderViewsTest, FolderTreeAndEveryFoldersDocuments) {
    ASSERT_TRUE(m_Viewer.BuildDirNameTree(m_pAllDocs, m_Tree));
    EXPECT_EQ(m_Tree.Dump(), kExpectedFolderTree);
    EXPECT_EQ(m_Viewer.m_PathList.GetCount(), kAllDocsRows);

    auto expected = ExpectedDocumentsByFolder();
    ASSERT_FALSE(expected.empty());
    // The recycled document keeps its document flags; the folder list does not look further.
    auto& hrDocuments = expected[u"hr/Shared Documents"];
    hrDocuments.push_back(u"Old Form.doc");
    for (const auto& [dirName, names] : expected) {
        SCOPED_TRACE(Utf16ToUtf8(dirName));
        const HTREEITEM folder = m_Viewer.m_PathList.FindItem(dirName);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(GetTreeItemPath(m_Tree, folder), dirName);
        EXPECT_EQ(FileNames(folder, kFolderTreeItemData), names);
    }
    // Folders, lists and webs are no documents.
    EXPECT_EQ(FileNames(m_Tree.Find({u"SharePoint", u"hr"}), kFolderTreeItemData), StringArray{});
    EXPECT_EQ(m_List.GetColumnCount(), 6);
}

TEST_P(SampleFolderViewsTest, SiteTreeItemListsTheDocumentsOfItsParentId) {
    StringArray columns;
    ASSERT_TRUE(m_Viewer.ReadTableColumns(m_pRun->Container(), m_pAllDocs,
                                          {u"LeafName", u"ParentId"}, columns, nullptr, u"", u""));
    std::u16string parentId;
    for (std::size_t i = 0; i + 1 < columns.size(); i += 2)
        if (columns[i] == u"Budget 2007.xlsx") parentId = columns[i + 1];
    ASSERT_FALSE(parentId.empty());
    const HTREEITEM folder = m_Tree.InsertItem(u"2007", 48, 49, TVI_ROOT);
    m_Viewer.m_PathList.Add(parentId, folder);

    ASSERT_EQ(FileNames(folder, kSiteTreeItemData),
              (StringArray{u"Budget 2007.xlsx", u"empty.txt"}));
    const auto& budget = m_List.m_Rows[0].texts;
    ASSERT_EQ(budget.size(), 6u);
    EXPECT_EQ(budget[1], u"0");
    EXPECT_EQ(budget[2], u"1");
    EXPECT_NE(budget[3].find(u"2009"), std::u16string::npos) << Utf16ToUtf8(budget[3]);
    EXPECT_NE(budget[4].find(u"2009"), std::u16string::npos) << Utf16ToUtf8(budget[4]);
    EXPECT_EQ(budget[5], u"NULL");
}

// The two tree builders poll the view state's stop, so that the window answers while they run;
// a stop ends them early.
TEST_P(SampleFolderViewsTest, TheTreeBuildersPollTheStopAndEndEarlyWhenItAnswersTrue) {
    struct Poll {
        int calls = 0;
        bool stop = false;
    } poll;
    m_Viewer.m_pStopCallback = [](int, void* context) {
        auto* state = static_cast<Poll*>(context);
        ++state->calls;
        return state->stop;
    };
    m_Viewer.m_pStopContext = &poll;
    const CSqlDataContainer& container = m_pRun->Container();
    const auto* webs = dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(u"Webs"));
    const auto* lists =
        dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(u"AllLists"));

    ASSERT_TRUE(m_Viewer.BuildDirNameTree(m_pAllDocs, m_Tree));
    EXPECT_GT(poll.calls, 0);
    const int folderTreeCalls = poll.calls;
    BuildSiteTree(container, m_Viewer, webs, m_Tree, lists, m_pAllDocs);
    EXPECT_GT(poll.calls, folderTreeCalls);

    // Stopped at its first poll, after the first row, each builder leaves little more than its
    // root.
    const std::string whole = m_Tree.Dump();
    poll.stop = true;
    CMemoryTree stopped;
    EXPECT_FALSE(m_Viewer.BuildDirNameTree(m_pAllDocs, stopped));
    const std::string folders = stopped.Dump();
    EXPECT_EQ(folders.rfind("SharePoint [43/43] 0\n", 0), 0u) << folders;
    EXPECT_LE(std::count(folders.begin(), folders.end(), '\n'), 2);
    BuildSiteTree(container, m_Viewer, webs, stopped, lists, m_pAllDocs);
    EXPECT_EQ(stopped.Dump(), folders + "SharePoint Actual [43/43] 40\n");
    EXPECT_LT(stopped.Dump().size(), whole.size());
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleFolderViewsTest,
                         ::testing::Values(Sample{"Sql2000", "sharepoint-sample-2000.mdf", false},
                                           Sample{"Sql2005", "sharepoint-sample-2005.mdf", true},
                                           Sample{"Sql2008", "sharepoint-sample-2008.mdf", true}),
                         [](const auto& info) { return std::string(info.param.name); });
