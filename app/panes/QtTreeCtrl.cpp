/*
 * Gives a QTreeView the handle-based calls of a tree control: item calls go to the model by
 * HTREEITEM, while the view shows the items and hit-tests them. The model keeps a flag for each
 * expanded item, set by the view's expanded and collapsed signals and by Expand. While the model
 * holds updates only that flag is set, and ending the hold expands every flagged item.
 */
#include "QtTreeCtrl.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Gives the tree the style option its delegate paints with, so that hit tests measure the
// same check box, icon and label the user sees.
class CItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void Prepare(QStyleOptionViewItem* option, const QModelIndex& index) const {
        // initStyleOption is protected, and this makes it callable from the view, so a hit test
        // fills the same option the delegate paints with.
        initStyleOption(option, index);
    }
};

}  // namespace

CQtTreeCtrl::CQtTreeCtrl(QWidget* parent) : QTreeView(parent) {
    setItemDelegate(new CItemDelegate(this));
    setModel(&m_Model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Keeping the flag in step with the user's clicks lets HoldUpdates expand the same items
        // again after a hold.
        m_Model.SetExpandedFlag(m_Model.HandleOf(index), true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        m_Model.SetExpandedFlag(m_Model.HandleOf(index), false);
    });
}

HTREEITEM CQtTreeCtrl::InsertItem(std::u16string_view text, int image, int selectedImage,
                                  HTREEITEM parent) {
    return m_Model.Insert(text, image, selectedImage, parent);
}

bool CQtTreeCtrl::SetItemData(HTREEITEM item, std::uintptr_t data) {
    return m_Model.SetData(item, data);
}

std::uintptr_t CQtTreeCtrl::GetItemData(HTREEITEM item) const {
    return m_Model.Data(item);
}

std::u16string CQtTreeCtrl::GetItemText(HTREEITEM item) const {
    return m_Model.Text(item).toStdU16String();
}

bool CQtTreeCtrl::ItemTextIs(HTREEITEM item, std::u16string_view text) const {
    return m_Model.TextIs(item, text);
}

HTREEITEM CQtTreeCtrl::GetChildItem(HTREEITEM item) const {
    return m_Model.FirstChild(item);
}

HTREEITEM CQtTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    return m_Model.NextSibling(item);
}

HTREEITEM CQtTreeCtrl::GetParentItem(HTREEITEM item) const {
    return m_Model.Parent(item);
}

bool CQtTreeCtrl::Expand(HTREEITEM item) {
    if (!m_Model.IsValid(item)) return false;
    m_Model.SetExpandedFlag(item, true);
    // While the model is held only the flag is set; ending the hold expands every flagged item.
    if (!m_Model.IsHeld()) expand(m_Model.IndexOf(item));
    return true;
}

bool CQtTreeCtrl::SelectItem(HTREEITEM item) {
    const QModelIndex index = m_Model.IndexOf(item);
    if (!index.isValid()) return false;
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

bool CQtTreeCtrl::DeleteAllItems() {
    m_Model.Clear();
    return true;
}

void CQtTreeCtrl::SetDescendantsCheck(HTREEITEM item, bool checked) {
    m_Model.SetDescendantsCheck(item, checked);
    viewport()->update();
}

void CQtTreeCtrl::HoldUpdates(bool hold) {
    m_Model.HoldUpdates(hold);
    if (hold) return;
    for (const HTREEITEM item : m_Model.ExpandedItems())
        expand(m_Model.IndexOf(item));
}

bool CQtTreeCtrl::EnsureVisible(HTREEITEM item) {
    if (!m_Model.IsValid(item)) return false;
    // Each ancestor goes through Expand, so under a hold the ancestors are only flagged, but the
    // scroll still happens.
    for (HTREEITEM parent = m_Model.Parent(item); parent; parent = m_Model.Parent(parent))
        Expand(parent);
    scrollTo(m_Model.IndexOf(item));
    return true;
}

QRect CQtTreeCtrl::ItemPartRect(HTREEITEM item, EHit part) const {
    const QModelIndex index = m_Model.IndexOf(item);
    const QRect itemRect = visualRect(index);
    // An invalid index, or an item not laid out, has an empty visual rect and so no part.
    if (!index.isValid() || itemRect.isEmpty()) return {};
    QStyleOptionViewItem option;
    // The view's base option comes first, then the delegate adds this item's check state, icon and
    // text.
    initViewItemOption(&option);
    option.rect = itemRect;
    static_cast<const CItemDelegate*>(itemDelegate())->Prepare(&option, index);
    switch (part) {
        case EHit::CheckBox:
            return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        case EHit::Icon:
            return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
        case EHit::Label: {
            // The text area runs to the view's edge; the label is as wide as its text.
            QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
            const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this);
            text.setWidth(std::min(text.width(),
                                   option.fontMetrics.horizontalAdvance(option.text) + 3 * margin));
            return text;
        }
        case EHit::Nowhere:
            break;
    }
    return {};
}

CQtTreeCtrl::EHit CQtTreeCtrl::HitTest(const QPoint& position, HTREEITEM* item) const {
    const HTREEITEM hit = m_Model.HandleOf(indexAt(position));
    if (item) *item = hit;
    if (!hit) return EHit::Nowhere;
    // Parts are tried check box first. A point in none of them, such as the indentation, gives
    // Nowhere, with the item still reported.
    for (const EHit part : {EHit::CheckBox, EHit::Icon, EHit::Label})
        if (ItemPartRect(hit, part).contains(position)) return part;
    return EHit::Nowhere;
}

void CQtTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    HTREEITEM item = nullptr;
    // The hit is taken before the base handler runs, so it is measured against the layout the user
    // clicked on.
    const EHit hit = event->button() == Qt::LeftButton ? HitTest(event->position().toPoint(), &item)
                                                       : EHit::Nowhere;
    QTreeView::mouseReleaseEvent(event);
    // itemLabelClicked is sent after the base handler, so the selection made by the click is in
    // place when listeners run.
    if (hit == EHit::Label) emit itemLabelClicked(item);
    setFocus();
}
