/*
 * Keeps the report list's rows in a vector and tells views about them in two steps: rows appended
 * at the end wait past m_nPublished, hidden from rowCount and data, until Publish announces them
 * in one insertion. Publish runs on the timer, on a full batch and before any change that shifts
 * rows or columns. A row may hold fewer cells than there are columns; a missing cell reads as
 * empty text.
 */
#include "ListItemModel.h"

#include <QColor>
#include <algorithm>

#include "FileIconList.h"

namespace {
constexpr int kPublishIntervalMs = 50;
// Rows that wait for a batch at most, so that a long fill shows its rows as it goes even
// between two event-loop visits.
constexpr int kPublishBatchRows = 4096;
}  // namespace

CListItemModel::CListItemModel(const CFileIconList& icons, QObject* parent)
    : QAbstractTableModel(parent), m_Icons(icons) {
    m_PublishTimer.setSingleShot(true);
    m_PublishTimer.setInterval(kPublishIntervalMs);
    connect(&m_PublishTimer, &QTimer::timeout, this, [this] { Publish(); });
}

int CListItemModel::InsertColumn(int column, const QString& heading) {
    Publish();
    column = std::clamp(column, 0, GetColumnCount());
    beginInsertColumns({}, column, column);
    m_Headings.insert(m_Headings.begin() + column, heading);
    // A row shorter than the new column gets no cell, because its missing cells already read as
    // empty and inserting past its end would be out of range.
    for (Row& row : m_Rows)
        if (static_cast<std::size_t>(column) < row.cells.size())
            row.cells.insert(row.cells.begin() + column, QString());
    endInsertColumns();
    // Example: with column 2 sorted, an insert at 1 or 2 moves the mark to 3, so it stays on the
    // same texts.
    if (m_nSortedColumn >= column) ++m_nSortedColumn;
    return column;
}

bool CListItemModel::DeleteColumn(int column) {
    if (column < 0 || column >= GetColumnCount()) return false;
    Publish();
    beginRemoveColumns({}, column, column);
    m_Headings.erase(m_Headings.begin() + column);
    for (Row& row : m_Rows)
        if (static_cast<std::size_t>(column) < row.cells.size())
            row.cells.erase(row.cells.begin() + column);
    endRemoveColumns();
    // Deleting the sorted column drops the mark; deleting a column before it shifts the mark left
    // by one.
    if (m_nSortedColumn == column) m_nSortedColumn = -1;
    if (m_nSortedColumn > column) --m_nSortedColumn;
    return true;
}

int CListItemModel::InsertItem(int item, const QString& text, int image) {
    if (item < 0) return -1;
    Row row;
    row.cells.push_back(text);
    row.image = image;
    if (item >= GetItemCount()) {
        m_Rows.push_back(std::move(row));
        // Example: with 100 rows published and 4196 stored, the 4096th waiting row publishes at
        // once. Otherwise the first waiting row starts the 50 ms timer and later rows leave it
        // running, so it fires 50 ms after the first row.
        if (GetItemCount() - m_nPublished >= kPublishBatchRows)
            Publish();
        else if (!m_PublishTimer.isActive())
            m_PublishTimer.start();
        return GetItemCount() - 1;
    }
    // Publishing first makes every stored row a view row, so item lies within the views' range for
    // beginInsertRows; m_nPublished then counts the new row.
    Publish();
    beginInsertRows({}, item, item);
    m_Rows.insert(m_Rows.begin() + item, std::move(row));
    endInsertRows();
    ++m_nPublished;
    return item;
}

bool CListItemModel::SetItemText(int item, int subItem, const QString& text) {
    // With no columns yet, column 0 may still be set, since InsertItem always stores a first cell.
    if (!IsRow(item) || subItem < 0 || subItem >= std::max(GetColumnCount(), 1)) return false;
    std::vector<QString>& cells = m_Rows[item].cells;
    // After InsertItem only the first cell exists; setting a later column grows the cells, with
    // empty texts in between.
    if (cells.size() <= static_cast<std::size_t>(subItem)) cells.resize(subItem + 1);
    cells[subItem] = text;
    // A waiting row needs no signal, because the views read it whole when it is published.
    if (item < m_nPublished) emit dataChanged(index(item, subItem), index(item, subItem));
    return true;
}

QString CListItemModel::GetItemText(int item, int subItem) const {
    if (!IsRow(item) || subItem < 0) return {};
    const std::vector<QString>& cells = m_Rows[item].cells;
    return static_cast<std::size_t>(subItem) < cells.size() ? cells[subItem] : QString();
}

bool CListItemModel::SetItemImage(int item, int image) {
    if (!IsRow(item)) return false;
    m_Rows[item].image = image;
    if (item < m_nPublished) emit dataChanged(index(item, 0), index(item, 0));
    return true;
}

bool CListItemModel::SetItemData(int item, std::uintptr_t data) {
    if (!IsRow(item)) return false;
    m_Rows[item].data = data;
    return true;
}

std::uintptr_t CListItemModel::GetItemData(int item) const {
    return IsRow(item) ? m_Rows[item].data : 0;
}

void CListItemModel::DeleteAllItems() {
    m_PublishTimer.stop();
    beginResetModel();
    m_Rows.clear();
    m_Rows.shrink_to_fit();
    m_nPublished = 0;
    endResetModel();
}

void CListItemModel::Publish() {
    m_PublishTimer.stop();
    if (m_nPublished >= GetItemCount()) return;
    beginInsertRows({}, m_nPublished, GetItemCount() - 1);
    m_nPublished = GetItemCount();
    endInsertRows();
}

void CListItemModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= GetColumnCount()) return;
    Publish();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // A row short of the column compares as empty text, so it sorts first in ascending order.
    const auto text = [column](const Row& row) -> const QString& {
        static const QString empty;
        return static_cast<std::size_t>(column) < row.cells.size() ? row.cells[column] : empty;
    };
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [&](const Row& first, const Row& second) {
        const int compared = text(first).compare(text(second), Qt::CaseSensitive);
        // Descending order uses compared > 0 rather than a reversed range, so equal texts keep
        // their order in both directions.
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    m_nSortedColumn = column;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CListItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nPublished;
}

int CListItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GetColumnCount();
}

QVariant CListItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_nPublished) return {};
    const Row& row = m_Rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return GetItemText(index.row(), index.column());
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(m_Icons.Icon(row.image)) : QVariant();
        case Qt::BackgroundRole:
            // The sorted column is drawn a shade darker.
            return index.column() == m_nSortedColumn ? QVariant(QColor(0, 0, 0, 14)) : QVariant();
        default:
            return {};
    }
}

QVariant CListItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= GetColumnCount())
        return {};
    return m_Headings[section];
}
