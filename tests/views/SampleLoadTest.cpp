#include <gtest/gtest.h>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "ParseRun.h"
#include "SampleFiles.h"
#include "TextUtil.h"

// A data-file load as the main window runs it: the "Tables" node, the "SharePoint" folder tree,
// the site tree, then the document grid, whose link cells take their items from both trees.
TEST(SampleLoadTest, EveryDocumentLinksToBothTrees) {
    InstallTestIcons();
    for (const SampleFile& sample : kSampleFiles) {
        SCOPED_TRACE(sample.file);
        ParseRun run(std::filesystem::path(SAMPLES_DIR) / sample.file, sample.version2005);
        ASSERT_TRUE(run.Run());
        CSqlDataContainer& container = run.Container();
        CDataViewer viewer;
        CMemoryTree tree;
        CMemoryGrid grid;
        auto table = [&](const std::u16string& name) {
            return dynamic_cast<CSqlTable*>(container.m_pObjects->SearchNode(name));
        };
        ASSERT_TRUE(AddTablesNode(container, viewer, tree));
        ASSERT_TRUE(viewer.BuildDirNameTree(table(u"AllDocs"), tree));
        ASSERT_TRUE(BuildSiteTree(container, viewer, table(u"Webs"), tree, table(u"AllLists"),
                                  table(u"AllDocs")));
        FillDocumentGrid(container, viewer, tree, grid);

        ASSERT_EQ(tree.TopLevel().size(), 3u);
        EXPECT_EQ(tree.GetItemText(tree.TopLevel()[0]), u"Tables");
        EXPECT_EQ(tree.GetItemText(tree.TopLevel()[1]), u"SharePoint");
        EXPECT_EQ(tree.GetItemText(tree.TopLevel()[2]), u"SharePoint Actual");
        ASSERT_FALSE(grid.m_Rows.empty());
        for (const auto& row : grid.m_Rows) {
            SCOPED_TRACE(Utf16ToUtf8(row[0].strValue));
            ASSERT_EQ(row.size(), 3u);
            EXPECT_TRUE(row[1].bLink && row[1].hTreeItem);
            EXPECT_TRUE(row[2].bLink && row[2].hTreeItem);
            EXPECT_EQ(ShownText(row[2], tree).rfind(u"SharePoint Actual\\", 0), 0u);
        }
    }
}
