#pragma once

#include <QDockWidget>
#include <QIcon>
#include <functional>

#include "DocumentGridModel.h"
#include "TreeCtrl.h"

class QAction;
class QToolBar;
class QTreeView;

// The "Document List" pane: a one-button toolbar ("Save in HTML") above the grid of every
// document with its two folder locations. The main window docks it at the bottom, hands its
// grid to the row builders and selects the tree item of a clicked link.
class CWembaDockView : public QDockWidget {
    Q_OBJECT

public:
    explicit CWembaDockView(QWidget* parent = nullptr);

    // The grid's rows, which the row builders fill and the main window empties.
    CDocumentGridModel& Grid() { return m_Grid; }
    QTreeView& GridView() { return *m_pGridView; }
    QAction& SaveHtmlAction() { return *m_pSaveHtml; }
    // The program's small-icon list, which the grid's images index.
    void SetImageList(std::function<QIcon(int)> icons);

    // The folder the user picks for the report, or empty text when the choice was cancelled or
    // fell on a read-only optical medium (which is refused with a message).
    QString BrowseHtmlFolder();

signals:
    // A link cell was clicked (or double-clicked): the tree item it stands for, never null.
    // The receiver checks that its tree still holds the item before using it.
    void treeItemLinkClicked(HTREEITEM item);
    // "Save in HTML" wrote the report: the path of the file written.
    void htmlReportSaved(const QString& path);

public slots:
    // Saves the grid as a new HTML report in a folder the user picks and opens it.
    void OnSaveHtml();

private slots:
    void OnCellClicked(const QModelIndex& index);

private:
    CDocumentGridModel m_Grid;
    QTreeView* m_pGridView = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QAction* m_pSaveHtml = nullptr;
};
