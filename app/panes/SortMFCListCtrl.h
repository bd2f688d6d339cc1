#pragma once

#include <QTableView>

#include "ListCtrl.h"
#include "ListItemModel.h"

class CFileIconList;

// The report list of a folder's documents or a table's rows: the views' list interface over a
// table view with grid lines and whole-row selection. A click on a column heading sorts the
// rows by that column's texts; a second click reverses the order.
class CSortMFCListCtrl : public QTableView, public CListCtrl {
    Q_OBJECT

public:
    explicit CSortMFCListCtrl(CFileIconList& icons, QWidget* parent = nullptr);

    int InsertColumn(int column, const std::u16string& heading, int format, int width) override;
    bool DeleteColumn(int column) override;
    int GetColumnCount() const override;
    int GetItemCount() const override;
    int InsertItem(int item, const std::u16string& text, int image) override;
    bool SetItemText(int item, int subItem, const std::u16string& text) override;
    bool SetItemImage(int item, int image) override;
    bool SetItemData(int item, std::uintptr_t data) override;
    bool DeleteAllItems() override;

    std::u16string GetItemText(int item, int subItem) const;
    // The report look (headings, border) or the empty look (a blank area).
    void SetReportLook(bool report);
    CListItemModel& Model() { return m_Model; }

private:
    void OnHeadingClicked(int column);

    CListItemModel m_Model;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
};
