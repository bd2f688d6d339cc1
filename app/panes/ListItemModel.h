#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

class CFileIconList;

// The rows of the report list, in a model of the program's own. Rows appended at the end are
// shown in batches (a short timer, a few thousand rows, or Publish), so that a fill of many rows
// does not make the view lay itself out once per row.
class CListItemModel : public QAbstractTableModel {
public:
    explicit CListItemModel(const CFileIconList& icons, QObject* parent = nullptr);

    int InsertColumn(int column, const QString& heading);
    bool DeleteColumn(int column);
    int GetColumnCount() const { return static_cast<int>(m_Headings.size()); }
    int GetItemCount() const { return static_cast<int>(m_Rows.size()); }
    int InsertItem(int item, const QString& text, int image);
    bool SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const;
    bool SetItemImage(int item, int image);
    bool SetItemData(int item, std::uintptr_t data);
    std::uintptr_t GetItemData(int item) const;
    void DeleteAllItems();
    // Shows every row appended since the last batch.
    void Publish();

    // Sorts the rows by the texts of a column, code unit by code unit (case-sensitive, no
    // locale), keeping the order of equal texts; the column is then drawn marked.
    void sort(int column, Qt::SortOrder order) override;
    int SortedColumn() const { return m_nSortedColumn; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        std::vector<QString> cells;
        int image = 0;
        std::uintptr_t data = 0;
    };

    bool IsRow(int item) const { return item >= 0 && item < GetItemCount(); }

    const CFileIconList& m_Icons;
    std::vector<QString> m_Headings;
    std::vector<Row> m_Rows;
    // Rows the view knows of; rows past it wait for the next batch.
    int m_nPublished = 0;
    int m_nSortedColumn = -1;
    QTimer m_PublishTimer;
};
