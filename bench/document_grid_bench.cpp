// Fills the "Document List" pane headless with as many rows as asked (100000 unless given) the
// way the row builders hand them over, one AddRow at a time, and times: the fill until the grid
// has laid out and painted its rows, sorting by each column in both orders as a header click
// does, a second fill into the sorted grid, and the HTML report's table text. Prints tab-separated
// lines:
//   fill	<rows>	<seconds>
//   sort	<column>	<ascending|descending>	<seconds>
//   fill sorted	<rows>	<seconds>	(the fill again, into the grid sorted by the last
//   column) html	<bytes>	<seconds>
#include <QApplication>
#include <QElapsedTimer>
#include <QStyle>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "WembaDockView.h"

namespace {

std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Rows shaped like a content database's: names and folders in no particular order, folders
// shared by many documents, every link with its tree item.
std::vector<std::vector<GridCell>> MakeRows(int count, std::vector<TreeItemTag>& items) {
    const char* const extensions[] = {".docx", ".xlsx", ".pdf", ".txt", ".aspx", ".png"};
    std::vector<std::vector<GridCell>> rows;
    rows.reserve(static_cast<std::size_t>(count));
    unsigned state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 8) % 100000u;
        const unsigned folder = pick % static_cast<unsigned>(items.size());
        const std::string site = "sites/team" + std::to_string(folder % 37);
        std::vector<GridCell> cells(3);
        cells[0].strValue = Text("Document " + std::to_string(pick) + extensions[pick % 6]);
        cells[0].nImage = static_cast<int>(pick % 6);
        cells[1].strValue =
            Text("SharePoint\\" + site + "\\Shared Documents\\Folder " + std::to_string(folder));
        cells[1].bLink = true;
        cells[1].hTreeItem = &items[folder];
        cells[2].strValue = Text("SharePoint Actual\\Team " + std::to_string(folder % 37) +
                                 "\\Shared Documents\\Folder " + std::to_string(folder));
        cells[2].bLink = true;
        cells[2].hTreeItem = &items[folder];
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Lets the grid take its queued batches and lay out, then paints it as a screen would.
void Settle(QTreeView& view) {
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: document_grid_bench [rows]\n");
        return 2;
    }

    CWembaDockView pane;
    const QIcon fileIcon = pane.style()->standardIcon(QStyle::SP_FileIcon);
    pane.SetImageList([&fileIcon](int) { return fileIcon; });
    pane.resize(1200, 400);
    pane.show();
    QTreeView& view = pane.GridView();
    Settle(view);

    std::vector<TreeItemTag> items(2000);
    std::vector<std::vector<GridCell>> rows = MakeRows(count, items);

    QElapsedTimer timer;
    timer.start();
    for (std::vector<GridCell>& row : rows)
        pane.Grid().AddRow(std::move(row));
    Settle(view);
    std::printf("fill\t%d\t%.3f\n", pane.Grid().rowCount(), timer.nsecsElapsed() / 1e9);

    for (int column = 0; column < pane.Grid().columnCount(); ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            timer.restart();
            view.sortByColumn(column, order);
            Settle(view);
            std::printf("sort\t%d\t%s\t%.3f\n", column,
                        order == Qt::AscendingOrder ? "ascending" : "descending",
                        timer.nsecsElapsed() / 1e9);
        }
    }

    // A second load into the sorted grid: every batch is merged into its sorted place.
    pane.Grid().DeleteAllRows();
    rows = MakeRows(count, items);
    timer.restart();
    for (std::vector<GridCell>& row : rows)
        pane.Grid().AddRow(std::move(row));
    Settle(view);
    std::printf("fill sorted\t%d\t%.3f\n", pane.Grid().rowCount(), timer.nsecsElapsed() / 1e9);

    timer.restart();
    const QByteArray html = HtmlTableText(pane.Grid());
    std::printf("html\t%lld\t%.3f\n", static_cast<long long>(html.size()),
                timer.nsecsElapsed() / 1e9);
    return 0;
}
