#include "DocumentGridModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <numeric>

#include "DocumentGridRows.h"

CDocumentGridModel::CDocumentGridModel(QStringList columnTitles, QObject* parent)
    : QAbstractTableModel(parent), m_ColumnTitles(std::move(columnTitles)) {}

int CDocumentGridModel::GetColumnCount() const {
    return static_cast<int>(m_ColumnTitles.size());
}

void CDocumentGridModel::AddRow(std::vector<GridCell> cells) {
    const std::size_t columns = m_ColumnTitles.size();
    if (columns == 0) return;
    // A row has exactly one cell per column, whatever the builder handed over.
    cells.resize(columns);
    for (GridCell& cell : cells) {
        const bool itemPath = cell.bLink && cell.bItemPath;
        m_Cells.push_back({itemPath ? QString() : QString::fromStdU16String(cell.strValue),
                           cell.nImage, cell.bLink, itemPath,
                           cell.bLink ? cell.hTreeItem : nullptr});
    }
    const int storedRows = static_cast<int>(m_Cells.size() / columns);
    if (m_bHeld) {
        if (storedRows % kBatchRows == 0) emit rowsGathered();
    } else if (storedRows - m_nShownRows >= kBatchRows) {
        Flush();
    } else {
        ScheduleFlush();
    }
}

void CDocumentGridModel::HoldRows(bool hold) {
    m_bHeld = hold;
    if (!hold) Flush();
}

int CDocumentGridModel::GatheredRowCount() const {
    const std::size_t columns = m_ColumnTitles.size();
    return columns ? static_cast<int>(m_Cells.size() / columns) : 0;
}

void CDocumentGridModel::ScheduleFlush() {
    if (m_bFlushScheduled) return;
    m_bFlushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bFlushScheduled = false;
            Flush();
        },
        Qt::QueuedConnection);
}

void CDocumentGridModel::Flush() {
    const int storedRows = GatheredRowCount();
    const int first = m_nShownRows;
    if (storedRows == first) return;

    beginInsertRows({}, first, storedRows - 1);
    m_nShownRows = storedRows;
    for (int row = first; row < storedRows; ++row)
        m_Order.push_back(row);
    endInsertRows();

    if (m_nSortColumn < 0) return;
    // The shown rows are sorted already: sort the batch and merge it in.
    ExtendSortKeys();
    std::vector<int> order = m_Order;
    const auto before = [this](int a, int b) { return ShownBefore(a, b); };
    std::sort(order.begin() + first, order.end(), before);
    std::inplace_merge(order.begin(), order.begin() + first, order.end(), before);
    Reorder(std::move(order));
}

void CDocumentGridModel::DeleteAllRows() {
    beginResetModel();
    m_Cells.clear();
    m_Order.clear();
    m_SortKeys.clear();
    m_nShownRows = 0;
    endResetModel();
}

void CDocumentGridModel::SetImageList(std::function<QIcon(int)> icons) {
    m_Icons = std::move(icons);
    if (m_nShownRows > 0)
        emit dataChanged(index(0, 0), index(m_nShownRows - 1, columnCount() - 1),
                         {Qt::DecorationRole});
}

HTREEITEM CDocumentGridModel::LinkedTreeItem(const QModelIndex& index) const {
    const Cell* cell = CellAt(index);
    return cell ? cell->item : nullptr;
}

bool CDocumentGridModel::IsLink(const QModelIndex& index) const {
    const Cell* cell = CellAt(index);
    return cell && cell->link;
}

int CDocumentGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nShownRows;
}

int CDocumentGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GetColumnCount();
}

QVariant CDocumentGridModel::data(const QModelIndex& index, int role) const {
    const Cell* cell = CellAt(index);
    if (!cell) return {};
    switch (role) {
        case Qt::DisplayRole:
            return TextOf(*cell);
        case Qt::DecorationRole:
            if (cell->image >= 0 && m_Icons) {
                QIcon icon = m_Icons(cell->image);
                if (!icon.isNull()) return icon;
            }
            return {};
        case Qt::ForegroundRole:
            if (cell->link) return QGuiApplication::palette().link();
            return {};
        case Qt::FontRole:
            if (cell->link) {
                QFont underlined;
                underlined.setUnderline(true);
                return underlined;
            }
            return {};
        case Qt::BackgroundRole:
            // The sorted column is marked, as the report grid marks it.
            if (index.column() == m_nSortColumn) return QGuiApplication::palette().alternateBase();
            return {};
        default:
            return {};
    }
}

QVariant CDocumentGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= GetColumnCount()) return {};
    return m_ColumnTitles[section];
}

void CDocumentGridModel::sort(int column, Qt::SortOrder order) {
    Flush();
    m_nSortColumn = column >= 0 && column < GetColumnCount() ? column : -1;
    m_SortOrder = order;
    m_SortKeys.clear();
    std::vector<int> sorted(m_nShownRows);
    std::iota(sorted.begin(), sorted.end(), 0);
    if (m_nSortColumn >= 0) {
        ExtendSortKeys();
        std::sort(sorted.begin(), sorted.end(), [this](int a, int b) { return ShownBefore(a, b); });
    }
    Reorder(std::move(sorted));
}

const CDocumentGridModel::Cell* CDocumentGridModel::CellAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    if (index.row() < 0 || index.row() >= m_nShownRows) return nullptr;
    if (index.column() < 0 || index.column() >= GetColumnCount()) return nullptr;
    return &StoredCell(m_Order[index.row()], index.column());
}

QString CDocumentGridModel::TextOf(const Cell& cell) const {
    if (!cell.itemPath) return cell.text;
    return m_pLinkTree ? QString::fromStdU16String(DocumentLinkText(*m_pLinkTree, cell.item))
                       : QString();
}

const CDocumentGridModel::Cell& CDocumentGridModel::StoredCell(int storedRow, int column) const {
    return m_Cells[static_cast<std::size_t>(storedRow) * m_ColumnTitles.size() +
                   static_cast<std::size_t>(column)];
}

void CDocumentGridModel::ExtendSortKeys() {
    m_SortKeys.reserve(static_cast<std::size_t>(m_nShownRows));
    for (int row = static_cast<int>(m_SortKeys.size()); row < m_nShownRows; ++row)
        m_SortKeys.push_back(TextOf(StoredCell(row, m_nSortColumn)).toCaseFolded());
}

bool CDocumentGridModel::ShownBefore(int storedA, int storedB) const {
    const int compared = QString::compare(m_SortKeys[static_cast<std::size_t>(storedA)],
                                          m_SortKeys[static_cast<std::size_t>(storedB)]);
    if (compared != 0) return m_SortOrder == Qt::AscendingOrder ? compared < 0 : compared > 0;
    return storedA < storedB;
}

void CDocumentGridModel::Reorder(std::vector<int> order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    for (std::size_t row = 0; row < order.size(); ++row)
        newRowOf[static_cast<std::size_t>(order[row])] = static_cast<int>(row);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const int stored = m_Order[static_cast<std::size_t>(index.row())];
        to.append(this->index(newRowOf[static_cast<std::size_t>(stored)], index.column()));
    }
    changePersistentIndexList(from, to);
    m_Order = std::move(order);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
