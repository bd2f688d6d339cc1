/*
 * Checks, for each sample data file, that loading it through the source wizard fills the main
 * window's trees, the folder document list, the document grid and the table view as the sample's
 * expectation files say. The fixture shows the frame, runs the wizard against a scripted desktop,
 * and requires that no message appeared and that exactly the two wizard help pages were opened.
 * ExpectedDocuments and ExpectedSiteTitles read the expectation text files into a
 * folder-to-documents map and a title set. SplitFolder turns a folder path into the label path
 * that Find walks in the tree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "DlgListFillProgress.h"
#include "LoadedWindow.h"
#include "QtTreeCtrl.h"
#include "SampleFiles.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SortMFCListCtrl.h"
#include "TextUtil.h"
#include "WembaDockView.h"

namespace {

const QString kHelpFolder = QStringLiteral(PROJECT_ROOT "/res/help/");

// The sample's documents by folder, from the sample's own expectations.
std::map<std::u16string, std::multiset<std::u16string>> ExpectedDocuments() {
    // Each line that is not empty and not a # comment reads folder, tab, document name, then an
    // optional tab and the rest; if the file cannot be opened the loop reads nothing and only the
    // entry added below remains.
    std::ifstream file(PROJECT_ROOT "/tools/mdfwriter/samples/expected-documents.txt");
    std::map<std::u16string, std::multiset<std::u16string>> documents;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        // The name's length is tab2 - tab - 1: for "hr/x\tA.doc\t7", tab is 4 and tab2 is 10,
        // giving 5 characters, "A.doc"; with no second tab, tab2 is npos and substr runs to the
        // line's end.
        const auto tab2 = line.find('\t', tab + 1);
        // A multiset keeps duplicate document names within one folder, so the counts compare too.
        documents[Utf8ToUtf16(line.substr(0, tab))].insert(
            Utf8ToUtf16(line.substr(tab + 1, tab2 - tab - 1)));
    }
    // The document rule looks at "DocFlags" alone, so the document in the recycle bin is one.
    documents[u"hr/Shared Documents"].insert(u"Old Form.doc");
    return documents;
}

// Webs, lists and folders of the sample, by title.
std::set<std::u16string> ExpectedSiteTitles() {
    std::ifstream file(PROJECT_ROOT "/tools/mdfwriter/samples/expected-sitetree.txt");
    std::set<std::u16string> titles;
    std::string line;
    while (std::getline(file, line)) {
        const auto open = line.find('"');
        // The title is the text inside the first pair of double quotes, so a line such as  list
        // "Policies" yields Policies; lines without a quote are skipped.
        if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
        titles.insert(Utf8ToUtf16(line.substr(open + 1, line.find('"', open + 1) - open - 1)));
    }
    return titles;
}

// Prefixes the tree's root label and splits on '/': "hr/Shared Documents" becomes {root, "hr",
// "Shared Documents"}, ending when start passes the string's size; an empty name gives {root, ""}
// and a trailing slash gives an empty last part.
std::vector<std::u16string> SplitFolder(const std::u16string& dirName) {
    std::vector<std::u16string> parts = {u"SharePoint"};
    std::size_t start = 0;
    while (start <= dirName.size()) {
        const std::size_t slash = std::min(dirName.find(u'/', start), dirName.size());
        parts.push_back(dirName.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Compares lists regardless of order while still counting duplicates.
std::multiset<std::u16string> AsSet(const std::vector<std::u16string>& texts) {
    return {texts.begin(), texts.end()};
}

class DataFileLoadTest : public ::testing::TestWithParam<SampleFile> {
protected:
    void SetUp() override {
        window.Frame().SetHelpFolder(kHelpFolder);
        window.Frame().resize(1000, 700);
        window.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Frame()));
        // The scripted desktop records every page the wizard opens and every message box it would
        // show.
        window.LoadDataFileThroughWizard(SamplePath(GetParam().file), GetParam().version2005,
                                         desktop);
        // The streamed text is only built when the assertion fails, that is, when at least one
        // message exists.
        ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
        EXPECT_EQ(desktop.opened, (QStringList{kHelpFolder + "choosing-a-source.html",
                                               kHelpFolder + "data-file.html"}));
    }
    // Declared before window, so the desktop is constructed first and destroyed last.
    CScriptedDesktop desktop;
    LoadedWindow window;
};

TEST_P(DataFileLoadTest, TheTreesHoldTheSamplesTablesFoldersAndSites) {
    CMainFrame& frame = window.Frame();
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_TRUE(frame.GetOpenAction().isEnabled());
    // The three top-level nodes must appear in this order.
    EXPECT_EQ(window.ChildTexts(TVI_ROOT),
              (std::vector<std::u16string>{u"Tables", u"SharePoint", u"SharePoint Actual"}));
    EXPECT_EQ(AsSet(window.ChildTexts(window.TopLevel(u"Tables"))),
              (std::multiset<std::u16string>{u"AllDocStreams", u"AllDocs", u"AllLists", u"Webs"}));
    for (const auto& [dirName, leaves] : ExpectedDocuments())
        EXPECT_NE(window.Find(SplitFolder(dirName)), nullptr) << Utf16ToUtf8(dirName);
    // Dump returns indented lines; the leading spaces are stripped so that titles compare at any
    // depth, and the tree may show more titles than the expected ones.
    const std::vector<std::u16string> sites = window.Dump(window.TopLevel(u"SharePoint Actual"));
    std::set<std::u16string> shown;
    for (const std::u16string& line : sites)
        shown.insert(line.substr(line.find_first_not_of(u' ')));
    for (const std::u16string& title : ExpectedSiteTitles())
        EXPECT_TRUE(shown.count(title)) << Utf16ToUtf8(title);
    // The working folder holds the record files.
    EXPECT_TRUE(QDir(QString::fromStdU16String(window.WorkFolder()) + "MERVALSQL").exists());
}

// For each expected folder, a click must show the six document headings, list exactly its
// documents, and leave the frame idle with the fill progress dialog hidden.
TEST_P(DataFileLoadTest, AFolderClickListsExactlyItsDocumentsInSixColumns) {
    for (const auto& [dirName, leaves] : ExpectedDocuments()) {
        SCOPED_TRACE(Utf16ToUtf8(dirName));
        const HTREEITEM folder = window.Find(SplitFolder(dirName));
        ASSERT_NE(folder, nullptr);
        window.ClickLabel(folder);
        EXPECT_EQ(
            window.ListHeadings(),
            (std::vector<std::u16string>{u"File Name", u"File Type", u"Version",
                                         u"Last Modified Time", u"Created Time", u"User Name"}));
        EXPECT_EQ(AsSet(window.ListColumn(0)), leaves);
        EXPECT_FALSE(window.Frame().IsBusy());
        EXPECT_FALSE(window.Frame().GetListFillDlg().isVisible());
    }
}

TEST_P(DataFileLoadTest, TheDocumentListHasARowPerDocumentAndItsLinksSelectTheirFolders) {
    CMainFrame& frame = window.Frame();
    CDocumentGridModel& grid = frame.GetDocumentListPane().Grid();
    grid.Flush();
    const auto expected = ExpectedDocuments();
    std::size_t documents = 0;
    // The total includes the recycle-bin document added in ExpectedDocuments, so the grid must
    // hold one row for it as well.
    for (const auto& [dirName, leaves] : expected)
        documents += leaves.size();
    ASSERT_EQ(static_cast<std::size_t>(grid.rowCount()), documents);

    QTreeView& view = frame.GetDocumentListPane().GridView();
    CQtTreeCtrl& tree = frame.GetTreeCtrl();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const std::u16string leaf = grid.index(row, 0).data().toString().toStdU16String();
        SCOPED_TRACE(Utf16ToUtf8(leaf));
        // Column 1 links to the folder in the first tree and column 2 to the one under the second
        // top-level node; each cell's text is that node's path ending in the folder's label.
        for (const int column : {1, 2}) {
            const QModelIndex cell = grid.index(row, column);
            const HTREEITEM item = grid.LinkedTreeItem(cell);
            ASSERT_TRUE(tree.IsItem(item));
            // The link shows the folder's place in its tree.
            const QString shown = cell.data().toString();
            EXPECT_TRUE(shown.startsWith(column == 1 ? QStringLiteral("SharePoint\\")
                                                     : QStringLiteral("SharePoint Actual\\")))
                << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("\\") +
                                       QString::fromStdU16String(tree.GetItemText(item))))
                << shown.toStdString();
            view.scrollTo(cell);
            // Clicking slightly inside the cell's top-left corner lands on the cell itself rather
            // than on its border.
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                              view.visualRect(cell).topLeft() + QPoint(8, 4));
            // The click must make the linked folder the tree's current item and fill the list with
            // its documents.
            EXPECT_EQ(tree.currentIndex().data().toString().toStdU16String(),
                      tree.GetItemText(item));
            EXPECT_EQ(tree.GetItemData(item), column == 1 ? 50u : 40u);
            // The folder's documents are listed, this one among them.
            const auto listed = AsSet(window.ListColumn(0));
            EXPECT_TRUE(listed.count(leaf));
        }
    }
    // The screenshot name uses the same four-character slice of the sample's file name as the test
    // names.
    EXPECT_TRUE(SaveScreenshot(frame, QStringLiteral("loaded-main-window-%1")
                                          .arg(QString::fromLatin1(GetParam().file).mid(18, 4))));
}

TEST_P(DataFileLoadTest, ATableClickListsItsRowsAndAnUnknownItemTheEmptyLook) {
    window.ClickLabel(window.Find({u"Tables", u"AllLists"}));
    EXPECT_EQ(window.Frame().GetListCtrl().GetItemCount(), 5);
    const auto headings = window.ListHeadings();
    EXPECT_NE(std::find(headings.begin(), headings.end(), u"tp_Title"), headings.end());
    // The column index is found from the headings; if tp_Title were missing the index would equal
    // the heading count, and the check above would already report it.
    EXPECT_EQ(AsSet(window.ListColumn(static_cast<int>(
                  std::find(headings.begin(), headings.end(), u"tp_Title") - headings.begin()))),
              (std::multiset<std::u16string>{u"Announcements", u"Policies", u"Shared Documents",
                                             u"Shared Documents", u"Shared Documents"}));

    // The "Tables" node names no table: the empty look.
    window.ClickLabel(window.TopLevel(u"Tables"));
    CSortMFCListCtrl& list = window.Frame().GetListCtrl();
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.horizontalHeader()->isHidden());
}

// Runs every test once per sample; the name suffix is characters 18 to 21 of the file name, so
// sharepoint-sample-2008.mdf gives 2008.
INSTANTIATE_TEST_SUITE_P(Samples, DataFileLoadTest, ::testing::ValuesIn(kSampleFiles),
                         [](const auto& info) {
                             return std::string(info.param.file).substr(18, 4);
                         });

}  // namespace
