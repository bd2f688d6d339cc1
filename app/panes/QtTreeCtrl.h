#pragma once

#include <QTreeView>

#include "TreeCtrl.h"
#include "TreeItemModel.h"

// The check-box tree of folders, sites and tables: the views' tree interface over a tree
// view of the program's own model. A click on an item's label announces the item; a tick of its
// check box, by a click or by Space, gives the whole subtree the item's new state (the model
// does it); moving the selection with the keys announces nothing.
class CQtTreeCtrl : public QTreeView, public CTreeCtrl {
    Q_OBJECT

public:
    // Where a point of the view lies on an item.
    enum class EHit { Nowhere, Label, CheckBox, Icon };

    explicit CQtTreeCtrl(QWidget* parent = nullptr);

    HTREEITEM InsertItem(std::u16string_view text, int image, int selectedImage,
                         HTREEITEM parent) override;
    bool SetItemData(HTREEITEM item, std::uintptr_t data) override;
    std::uintptr_t GetItemData(HTREEITEM item) const override;
    std::u16string GetItemText(HTREEITEM item) const override;
    bool ItemTextIs(HTREEITEM item, std::u16string_view text) const override;
    HTREEITEM GetChildItem(HTREEITEM item) const override;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const override;
    HTREEITEM GetParentItem(HTREEITEM item) const override;
    bool Expand(HTREEITEM item) override;
    bool SelectItem(HTREEITEM item) override;
    bool DeleteAllItems() override;

    // True for an item the tree holds (not null, TVI_ROOT or a deleted item).
    bool IsItem(HTREEITEM item) const { return m_Model.IsValid(item); }
    bool GetCheck(HTREEITEM item) const { return m_Model.IsChecked(item); }
    void SetCheck(HTREEITEM item, bool checked) { m_Model.SetChecked(item, checked); }
    void SetDescendantsCheck(HTREEITEM item, bool checked);
    // Holds the view's updates while a load inserts many items (see CTreeItemModel).
    void HoldUpdates(bool hold);

    // Expands the item's ancestors and scrolls the item into view.
    bool EnsureVisible(HTREEITEM item);
    EHit HitTest(const QPoint& position, HTREEITEM* item) const;
    // The rectangle of the item's label or check box in viewport coordinates (empty when the
    // item is not shown).
    QRect ItemPartRect(HTREEITEM item, EHit part) const;

signals:
    void itemLabelClicked(HTREEITEM item);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CTreeItemModel m_Model;
};
