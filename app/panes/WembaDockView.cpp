/*
 * Builds the pane: a fixed-height toolbar with a single save action, above a sortable grid view of
 * m_Grid whose column titles and widths come from kColumns. Clicks and double-clicks on a cell go
 * to OnCellClicked, which signals only when the grid links that cell to a tree item. Saving
 * flushes and renders the grid as HTML text, asks for a folder through CDesktop, then writes the
 * report, announces it and opens it.
 */
#include "WembaDockView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <iterator>

#include "Desktop.h"
#include "HtmlReport.h"

namespace {

const char* const kCaption = "Document List";
const char* const kSaveHtmlText = "Save in HTML";
const char* const kSaveHtmlTip = "Click this to save list content to HTML file";
const char* const kChooseFolderTitle = "Select location to save HTML file";
const char* const kOpticalMediumRefused = "Please appropriate path for saving HTNL file";

struct GridColumn {
    const char* title;
    int width;
};
// The entries' order is the column order; ColumnTitles and the width loop both index this array.
const GridColumn kColumns[] = {
    {"File Name", 200},
    {"SharePoint Folder Location", 300},
    {"SharePoint Actual Folder Location", 300},
};

// The toolbar band above the grid keeps this height whatever the toolbar's own.
constexpr int kToolBarHeight = 25;

QStringList ColumnTitles() {
    QStringList titles;
    for (const GridColumn& column : kColumns)
        titles.append(QString::fromLatin1(column.title));
    return titles;
}

}  // namespace

CWembaDockView::CWembaDockView(QWidget* parent)
    : QDockWidget(QString::fromLatin1(kCaption), parent), m_Grid(ColumnTitles()) {
    setObjectName(QStringLiteral("DocumentListPane"));

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pToolBar = new QToolBar(content);
    m_pToolBar->setObjectName(QStringLiteral("DocumentListToolBar"));
    // The band stays 25 pixels high whatever the toolbar's own size hint.
    m_pToolBar->setFixedHeight(kToolBarHeight);
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pSaveHtml = m_pToolBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                        QString::fromLatin1(kSaveHtmlText));
    m_pSaveHtml->setToolTip(QString::fromLatin1(kSaveHtmlTip));
    m_pSaveHtml->setStatusTip(QString::fromLatin1(kSaveHtmlText));
    connect(m_pSaveHtml, &QAction::triggered, this, &CWembaDockView::OnSaveHtml);
    layout->addWidget(m_pToolBar);

    m_pGridView = new QTreeView(content);
    m_pGridView->setObjectName(QStringLiteral("DocumentGrid"));
    m_pGridView->setRootIsDecorated(false);
    m_pGridView->setItemsExpandable(false);
    // One row height for all lets the view lay out a hundred thousand rows without measuring.
    m_pGridView->setUniformRowHeights(true);
    m_pGridView->setAllColumnsShowFocus(true);
    m_pGridView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pGridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGridView->setIconSize(QSize(16, 16));
    m_pGridView->setModel(&m_Grid);
    // std::size keeps the loop in step with kColumns.
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
        m_pGridView->header()->resizeSection(column, kColumns[column].width);
    // Rows stay in insertion order until the user sorts by a column header.
    m_pGridView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_pGridView->setSortingEnabled(true);
    connect(m_pGridView, &QAbstractItemView::clicked, this, &CWembaDockView::OnCellClicked);
    // Both signals reach the same slot, so a double-click can report the same item more than once.
    connect(m_pGridView, &QAbstractItemView::doubleClicked, this, &CWembaDockView::OnCellClicked);
    layout->addWidget(m_pGridView);

    setWidget(content);
}

void CWembaDockView::SetImageList(std::function<QIcon(int)> icons) {
    m_Grid.SetImageList(std::move(icons));
}

void CWembaDockView::OnCellClicked(const QModelIndex& index) {
    // A null item means the cell carries no link.
    const HTREEITEM item = m_Grid.LinkedTreeItem(index);
    if (item) emit treeItemLinkClicked(item);
}

QString CWembaDockView::BrowseHtmlFolder() {
    CDesktop& desktop = CDesktop::Get();
    // The dialog opens at the home folder; empty text means the choice was cancelled.
    QString folder =
        desktop.ChooseFolder(this, QString::fromLatin1(kChooseFolderTitle), QDir::homePath());
    if (folder.isEmpty()) return {};
    // The message box takes the application name as its title, and the folder is then refused with
    // empty text.
    if (desktop.IsReadOnlyOpticalMedium(folder)) {
        desktop.MessageBox(this, QString::fromLatin1(kOpticalMediumRefused),
                           QCoreApplication::applicationName(), CDesktop::OkOnly, CDesktop::NoIcon);
        return {};
    }
    // The returned folder always ends with a slash.
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

void CWembaDockView::OnSaveHtml() {
    // The grid is flushed and rendered before the folder dialog opens, so the report holds what
    // the grid showed at the click.
    m_Grid.Flush();
    const QByteArray text = HtmlTableText(m_Grid);
    const QString folder = BrowseHtmlFolder();
    if (folder.isEmpty()) return;
    const QString report = WriteHtmlReport(folder, text);
    // An empty path from WriteHtmlReport ends the save with no signal and nothing opened.
    if (report.isEmpty()) return;
    emit htmlReportSaved(report);
    // The saved signal goes out before the report is opened.
    OpenOrReport(this, report);
}
