// Bulk insertion into the program's tree and list, headless, through the views' interfaces as
// the builders use them:
//   tree: 1,000,000 items (1,000 folders of 999 children under one root) inserted with the
//         view's updates held, then shown, expanded at the root and painted;
//   list: 100,000 rows of six columns appended, then shown and painted.
// Prints, tab-separated:
//   tree <items> <insert seconds> <show seconds>
//   list <rows> <insert seconds> <show seconds>
//   peak <peak resident KiB>
// Options: --tree-items N, --list-rows N.

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "Measures.h"
#include "QtTreeCtrl.h"
#include "SortMFCListCtrl.h"
#include "TormeshLeftTreeView.h"
#include "TormeshRightListView.h"

namespace {

void ShowAndPaint(QWidget& widget) {
    widget.resize(800, 600);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) std::fputs("window not exposed\n", stderr);
    widget.grab();
    QApplication::processEvents();
}

void BenchTree(int items) {
    CTormeshLeftTreeView view;
    CQtTreeCtrl& tree = view.GetControl();
    const auto start = std::chrono::steady_clock::now();
    tree.HoldUpdates(true);
    const HTREEITEM root = tree.InsertItem(u"SharePoint", 43, 43, TVI_ROOT);
    tree.Expand(root);
    int inserted = 1;
    for (int folder = 0; inserted < items; ++folder) {
        const HTREEITEM parent =
            tree.InsertItem(u"Folder " + std::u16string(1, u'A' + folder % 26) +
                                QString::number(folder).toStdU16String(),
                            48, 49, root);
        tree.SetItemData(parent, 50);
        ++inserted;
        for (int child = 0; child < 999 && inserted < items; ++child, ++inserted)
            tree.SetItemData(
                tree.InsertItem(u"Document folder " + QString::number(child).toStdU16String(), 48,
                                49, parent),
                50);
    }
    const double insert = Seconds(start);
    const auto shown = std::chrono::steady_clock::now();
    tree.HoldUpdates(false);
    ShowAndPaint(view);
    std::printf("tree\t%d\t%.3f\t%.3f\n", inserted, insert, Seconds(shown));
}

void BenchList(int rows) {
    CTormeshRightListView view;
    CSortMFCListCtrl& list = view.GetControl();
    const char16_t* headings[] = {u"File Name",          u"File Type",    u"Version",
                                  u"Last Modified Time", u"Created Time", u"User Name"};
    for (int column = 0; column < 6; ++column)
        list.InsertColumn(column, headings[column], CListCtrl::kAlignLeft, 100);
    const auto start = std::chrono::steady_clock::now();
    for (int row = 0; row < rows; ++row) {
        const std::u16string number = QString::number(row).toStdU16String();
        const int item = list.InsertItem(list.GetItemCount(), u"Document " + number + u".docx", 0);
        list.SetItemData(item, item);
        list.SetItemText(item, 1, u"docx");
        list.SetItemText(item, 2, u"1.0");
        list.SetItemText(item, 3, u"2008-05-12 10:15:00");
        list.SetItemText(item, 4, u"2008-05-11 09:00:00");
        list.SetItemText(item, 5, u"CONTOSO\\user" + number);
    }
    const double insert = Seconds(start);
    const auto shown = std::chrono::steady_clock::now();
    list.Model().Publish();
    ShowAndPaint(view);
    std::printf("list\t%d\t%.3f\t%.3f\n", list.model()->rowCount(), insert, Seconds(shown));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int treeItems = 1000000;
    int listRows = 100000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--tree-items") == 0) treeItems = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--list-rows") == 0) listRows = std::atoi(argv[i + 1]);
    }
    BenchTree(treeItems);
    BenchList(listRows);
    std::printf("peak\t%ld\n", PeakResidentKiB());
    return 0;
}
