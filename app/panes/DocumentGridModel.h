#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "GridCtrl.h"

// The rows of the "Document List" grid, as a Qt model that the row builders fill through
// CGridCtrl. Rows arrive one AddRow at a time; they are kept aside and handed to the views in
// batches (when enough have gathered, when control returns to the event loop, or on Flush), so
// that a view lays itself out once per batch rather than once per row.
//
// A filling of many rows holds them all back (HoldRows) and hands them over once at its end: a
// view that took a batch at every event-loop visit would lay out every row it has each time.
//
// Rows are shown in insertion order until the model is sorted by a column; from then on rows
// added later take their sorted place. Sorting compares texts without regard to case; rows of
// equal text keep their insertion order.
class CDocumentGridModel : public QAbstractTableModel, public CGridCtrl {
    Q_OBJECT

public:
    // Rows gathered before they are handed to the views without waiting for the event loop.
    static constexpr int kBatchRows = 4096;

    explicit CDocumentGridModel(QStringList columnTitles, QObject* parent = nullptr);

    // CGridCtrl
    int GetColumnCount() const override;
    void AddRow(std::vector<GridCell> cells) override;

    // Hands the rows added so far to the views.
    void Flush();
    // While held, added rows wait for the hold's end (or a Flush) and rowsGathered counts them;
    // ending the hold hands them over.
    void HoldRows(bool hold);
    // Every row added, handed over or not.
    int GatheredRowCount() const;
    // Removes every row, those not yet handed over included; the sort column stays.
    void DeleteAllRows();
    // The icons of the cells' image indexes (the program's small-icon list); an index the
    // function does not know should give a null icon.
    void SetImageList(std::function<QIcon(int)> icons);
    // The tree whose items' places the link cells show; without one they show nothing.
    void SetLinkTree(const CTreeCtrl* tree) { m_pLinkTree = tree; }

    // The tree item a link cell selects; null for a plain cell or a link without an item.
    HTREEITEM LinkedTreeItem(const QModelIndex& index) const;
    bool IsLink(const QModelIndex& index) const;
    int SortColumn() const { return m_nSortColumn; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Column -1 returns to insertion order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A batch of rows was added while the rows are held.
    void rowsGathered();

private:
    struct Cell {
        QString text;
        int image = -1;
        bool link = false;
        bool itemPath = false;  // the text is the item's place in the link tree
        HTREEITEM item = nullptr;
    };

    const Cell* CellAt(const QModelIndex& index) const;
    QString TextOf(const Cell& cell) const;
    const Cell& StoredCell(int storedRow, int column) const;
    bool ShownBefore(int storedA, int storedB) const;
    // Makes the sort keys of the stored rows from the first one without a key on.
    void ExtendSortKeys();
    // Puts the display order right and moves the persistent indexes with their rows.
    void Reorder(std::vector<int> order);
    void ScheduleFlush();

    const QStringList m_ColumnTitles;
    // Cells row-major in insertion order; the rows from m_nShownRows on are not handed over yet.
    // A deque grows without moving the cells it holds: a vector of millions of cells would
    // freeze the window while it moves them all to grow.
    std::deque<Cell> m_Cells;
    int m_nShownRows = 0;
    // Display row -> stored row, for the rows handed over.
    std::vector<int> m_Order;
    int m_nSortColumn = -1;
    // The sort column's texts case-folded, by stored row: folded once, compared many times.
    std::vector<QString> m_SortKeys;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
    bool m_bFlushScheduled = false;
    bool m_bHeld = false;
    std::function<QIcon(int)> m_Icons;
    const CTreeCtrl* m_pLinkTree = nullptr;
};
