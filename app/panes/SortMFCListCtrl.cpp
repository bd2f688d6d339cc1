/*
 * Adapts the list interface to a table view over a CListItemModel: each call converts UTF-16 text
 * to QString and forwards it to the model, which holds the columns, rows, texts, images and data.
 * The constructor sets up extended whole-row selection with no editing, a hidden fixed-height row
 * header and a clickable column header. Heading clicks go to OnHeadingClicked, which sorts the
 * model and keeps the current order in m_SortOrder.
 */
#include "SortMFCListCtrl.h"

#include <QHeaderView>

#include "FileIconList.h"

CSortMFCListCtrl::CSortMFCListCtrl(CFileIconList& icons, QWidget* parent)
    : QTableView(parent), m_Model(icons) {
    setModel(&m_Model);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is the font height plus 4 pixels, and the Fixed mode keeps rows from resizing to
    // their content.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // The indicator stays hidden until the first heading click, when OnHeadingClicked shows it.
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CSortMFCListCtrl::OnHeadingClicked);
}

// The format argument is ignored, and the width goes to the column index the model returns rather
// than the one asked for.
int CSortMFCListCtrl::InsertColumn(int column, const std::u16string& heading, int, int width) {
    const int inserted = m_Model.InsertColumn(column, QString::fromStdU16String(heading));
    setColumnWidth(inserted, width);
    return inserted;
}

bool CSortMFCListCtrl::DeleteColumn(int column) {
    return m_Model.DeleteColumn(column);
}

int CSortMFCListCtrl::GetColumnCount() const {
    return m_Model.GetColumnCount();
}

int CSortMFCListCtrl::GetItemCount() const {
    return m_Model.GetItemCount();
}

int CSortMFCListCtrl::InsertItem(int item, const std::u16string& text, int image) {
    return m_Model.InsertItem(item, QString::fromStdU16String(text), image);
}

bool CSortMFCListCtrl::SetItemText(int item, int subItem, const std::u16string& text) {
    return m_Model.SetItemText(item, subItem, QString::fromStdU16String(text));
}

bool CSortMFCListCtrl::SetItemImage(int item, int image) {
    return m_Model.SetItemImage(item, image);
}

bool CSortMFCListCtrl::SetItemData(int item, std::uintptr_t data) {
    return m_Model.SetItemData(item, data);
}

// Returns true whatever the model does.
bool CSortMFCListCtrl::DeleteAllItems() {
    m_Model.DeleteAllItems();
    return true;
}

std::u16string CSortMFCListCtrl::GetItemText(int item, int subItem) const {
    return m_Model.GetItemText(item, subItem).toStdU16String();
}

// With report false, the header, the grid lines and the frame all go, leaving a blank area.
void CSortMFCListCtrl::SetReportLook(bool report) {
    horizontalHeader()->setVisible(report);
    setShowGrid(report);
    setFrameShape(report ? QFrame::StyledPanel : QFrame::NoFrame);
}

void CSortMFCListCtrl::OnHeadingClicked(int column) {
    // The header flips its own indicator before it reports the click; the order is kept here.
    const bool again = m_Model.SortedColumn() == column;
    // Only a repeat click on an ascending column gives descending; anything else gives ascending.
    // Example: three clicks on column 2 give ascending, descending, ascending, and a click on
    // column 1 next gives ascending.
    m_SortOrder =
        again && m_SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_Model.sort(column, m_SortOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, m_SortOrder);
}
