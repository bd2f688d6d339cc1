#include <gtest/gtest.h>
#include <utility>

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include "DataViewer.h"
#include "DocumentGridRows.h"
#include "DocumentRows.h"
#include "FileIconList.h"
#include "GoldenFile.h"
#include "MemoryViews.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "TreeItemPathList.h"
#include "TreePaths.h"
#include "WembaDockView.h"

namespace {

class DocumentListPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Pane.resize(900, 300);
        m_Pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Pane));
    }
    // The test icons of a test give way to the program's list for the tests that follow.
    void TearDown() override { CFileIconList::System().InstallAsProvider(); }

    QTreeView& View() { return m_Pane.GridView(); }
    void ClickCell(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
        const QRect cell = View().visualRect(m_Pane.Grid().index(row, column));
        QTest::mouseClick(View().viewport(), button, {}, cell.center());
    }
    void ClickHeader(int column) {
        QHeaderView& header = *View().header();
        const QPoint point(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                           header.height() / 2);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, point);
    }
    void ClickSaveInHtml() {
        auto* toolBar = m_Pane.findChild<QToolBar*>();
        ASSERT_NE(toolBar, nullptr);
        QWidget* button = toolBar->widgetForAction(&m_Pane.SaveHtmlAction());
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    CScriptedDesktop m_Desktop;
    CWembaDockView m_Pane;
};

TEST_F(DocumentListPaneTest, ShowsItsToolBarAboveTheThreeColumns) {
    EXPECT_EQ(m_Pane.windowTitle(), "Document List");
    EXPECT_EQ(m_Pane.SaveHtmlAction().text(), "Save in HTML");
    EXPECT_EQ(m_Pane.SaveHtmlAction().statusTip(), "Save in HTML");
    EXPECT_EQ(m_Pane.SaveHtmlAction().toolTip(), "Click this to save list content to HTML file");
    EXPECT_EQ(View().geometry().top(), 25);

    const QHeaderView& header = *View().header();
    ASSERT_EQ(m_Pane.Grid().columnCount(), 3);
    EXPECT_EQ(m_Pane.Grid().headerData(0, Qt::Horizontal, Qt::DisplayRole), "File Name");
    EXPECT_EQ(m_Pane.Grid().headerData(1, Qt::Horizontal, Qt::DisplayRole),
              "SharePoint Folder Location");
    EXPECT_EQ(m_Pane.Grid().headerData(2, Qt::Horizontal, Qt::DisplayRole),
              "SharePoint Actual Folder Location");
    EXPECT_EQ(header.sectionSize(0), 200);
    EXPECT_EQ(header.sectionSize(1), 300);
    EXPECT_GE(header.sectionSize(2), 300);

    const QIcon fileIcon = m_Pane.style()->standardIcon(QStyle::SP_FileIcon);
    m_Pane.SetImageList([&fileIcon](int) { return fileIcon; });
    TreeItemTag folder;
    for (const char16_t* name : {u"Budget.xlsx", u"a<b>.txt", u"R&D.docx"})
        m_Pane.Grid().AddRow(
            {GridCell{name, 1},
             GridCell{u"SharePoint\\sites\\team\\Shared Documents", -1, true, &folder},
             GridCell{u"SharePoint Actual\\Home\\Shared Documents", -1, true, &folder}});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Pane.Grid().rowCount(), 3);
    EXPECT_TRUE(SaveScreenshot(m_Pane, QStringLiteral("document_list_pane")));
}

// Rows built by the row builders from the trees' index: a click on a folder link hands its
// tree item to the window, which selects it and shows the folder; other cells do nothing.
TEST_F(DocumentListPaneTest, ALinkClickSelectsAndShowsItsFolder) {
    InstallTestIcons();
    CMemoryTree tree;
    CTreeItemPathList index;
    const HTREEITEM folder = InsertTreePath(tree, u"SharePoint\\sites\\team\\Shared Documents\\",
                                            kFolderImage, kOpenFolderImage, kFolderTreeItemData);
    index.Add(u"sites/team/Shared Documents", folder);
    const HTREEITEM siteFolder = InsertTreePath(tree, u"SharePoint Actual\\Home\\Documents\\",
                                                kFolderImage, kOpenFolderImage, kSiteTreeItemData);
    index.Add(u"F1", siteFolder);
    StringArray collected = {
        u"sites/team/Shared Documents",
        u"F1",
        u"a.docx",
        u"320",  //
        u"sites/other",
        u"F9",
        u"b.pdf",
        u"320",  //
    };
    AddDocumentGridRows(std::move(collected), index, tree, m_Pane.Grid());
    QCoreApplication::processEvents();
    ASSERT_EQ(m_Pane.Grid().rowCount(), 2);

    // The window's side: the item's parents expanded, the item selected, its folder shown.
    std::vector<HTREEITEM> shown;
    QObject::connect(&m_Pane, &CWembaDockView::treeItemLinkClicked, [&](HTREEITEM item) {
        ExpandTreeParents(tree, item);
        tree.SelectItem(item);
        shown.push_back(item);
    });

    ClickCell(0, 1);
    EXPECT_EQ(tree.Selected(), folder);
    EXPECT_TRUE(CMemoryTree::At(folder)->pParent->bExpanded);
    ClickCell(0, 2);
    EXPECT_EQ(tree.Selected(), siteFolder);
    EXPECT_TRUE(CMemoryTree::At(siteFolder)->pParent->bExpanded);
    ClickCell(0, 0);
    ClickCell(1, 1);
    ClickCell(1, 2);
    ClickCell(0, 1, Qt::RightButton);
    EXPECT_EQ(shown, (std::vector<HTREEITEM>{folder, siteFolder}));

    // Sorted by name from the header, the links still belong to their own rows.
    ClickHeader(0);
    ClickHeader(0);
    ASSERT_EQ(View().header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(m_Pane.Grid().index(0, 0).data().toString(), "b.pdf");
    shown.clear();
    ClickCell(0, 1);
    ClickCell(1, 1);
    EXPECT_EQ(shown, (std::vector<HTREEITEM>{folder}));

    // A double click: its first release, then the double click itself.
    shown.clear();
    ClickCell(1, 2);
    const QRect cell = View().visualRect(m_Pane.Grid().index(1, 2));
    QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(shown, (std::vector<HTREEITEM>{siteFolder, siteFolder}));
    EXPECT_TRUE(SaveScreenshot(m_Pane, QStringLiteral("document_list_pane_sorted")));
}

// The report holds every row added, those still waiting for the event loop included, in the
// order the grid shows; it lands in the chosen folder and is opened there.
TEST_F(DocumentListPaneTest, SaveInHtmlWritesTheShownRowsAndOpensTheReport) {
    QTemporaryDir folder;
    m_Desktop.folders = {folder.path()};
    m_Pane.Grid().AddRow(DocumentRow(u"b.txt", u"SharePoint\\one", u"SharePoint Actual\\One"));
    m_Pane.Grid().AddRow(DocumentRow(u"A.txt", u"SharePoint\\two", u"SharePoint Actual\\Two"));
    QCoreApplication::processEvents();
    ClickHeader(0);
    m_Pane.Grid().AddRow(DocumentRow(u"c.txt", u"SharePoint\\three", u"SharePoint Actual\\Three"));
    m_Pane.Grid().AddRow(DocumentRow(u"a.txt", u"SharePoint\\four", u"SharePoint Actual\\Four"));

    ClickSaveInHtml();
    const QString report =
        QDir(folder.path()).filePath(QStringLiteral("SharePointHtmlReport.html"));
    EXPECT_EQ(m_Desktop.opened, QStringList{report});
    EXPECT_EQ(ReadFileBytes(report), ReadGolden(QStringLiteral("html_report_sorted.html")));
    EXPECT_TRUE(m_Desktop.messages.empty());
}

// No folder, or a folder on a read-only optical medium (refused with the message): no report.
TEST_F(DocumentListPaneTest, SaveInHtmlWritesNothingWithoutAWritableFolder) {
    QTemporaryDir folder;
    m_Pane.Grid().AddRow(DocumentRow(u"a.docx", u"SharePoint\\x", u""));

    ClickSaveInHtml();
    EXPECT_TRUE(m_Desktop.messages.empty());

    m_Desktop.folders = {folder.path()};
    m_Desktop.opticalFolders = {folder.path()};
    ClickSaveInHtml();
    ASSERT_EQ(m_Desktop.messages.size(), 1u);
    EXPECT_EQ(m_Desktop.messages[0].text, "Please appropriate path for saving HTNL file");
    EXPECT_EQ(m_Desktop.messages[0].buttons, CDesktop::OkOnly);
    EXPECT_EQ(m_Desktop.messages[0].icon, CDesktop::NoIcon);

    EXPECT_TRUE(m_Desktop.opened.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

}  // namespace
