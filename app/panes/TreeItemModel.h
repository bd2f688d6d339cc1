#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "TextBlock.h"
#include "TreeCtrl.h"
#include "TreeImages.h"

// The items of the check-box tree, in a model of the program's own so that a million items go
// in quickly. Handles are never reused: every item gets a new serial number, and a handle is
// valid only while its item is in the tree, so a handle kept after the tree was cleared (as
// the "Document List" cells keep theirs) is recognised as stale and answered as null.
class CTreeItemModel : public QAbstractItemModel {
public:
    explicit CTreeItemModel(QObject* parent = nullptr);

    HTREEITEM Insert(std::u16string_view text, int image, int selectedImage, HTREEITEM parent);
    void Clear();
    // While held, the model shows an empty tree and insertions send no signals; releasing it
    // shows everything inserted meanwhile at once.
    void HoldUpdates(bool hold);
    bool IsHeld() const { return m_bHeld; }

    // The node of a live handle, or null (null, TVI_ROOT and stale handles).
    bool IsValid(HTREEITEM item) const { return NodeOf(item) >= 0; }
    QModelIndex IndexOf(HTREEITEM item) const;
    HTREEITEM HandleOf(const QModelIndex& index) const;

    QString Text(HTREEITEM item) const;
    // Whether the item's text (empty for no item) is exactly that text.
    bool TextIs(HTREEITEM item, std::u16string_view text) const;
    std::uintptr_t Data(HTREEITEM item) const;
    bool SetData(HTREEITEM item, std::uintptr_t data);
    HTREEITEM FirstChild(HTREEITEM item) const;
    HTREEITEM NextSibling(HTREEITEM item) const;
    HTREEITEM Parent(HTREEITEM item) const;
    bool IsChecked(HTREEITEM item) const;
    void SetChecked(HTREEITEM item, bool checked);
    // Every descendant of the item, at every depth, gets the check state; the item keeps its
    // own. One repaint for the whole subtree.
    void SetDescendantsCheck(HTREEITEM item, bool checked);
    // Remembered so that releasing held updates expands the items again.
    void SetExpandedFlag(HTREEITEM item, bool expanded);
    std::vector<HTREEITEM> ExpandedItems() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // An item's text is kept in the model's block of texts: a tree of a million folders would
    // otherwise hold a string of its own per item.
    struct Node {
        CTextBlock::CPlace text;
        int parent = -1;
        std::uintptr_t data = 0;
        std::vector<int> children;
        int row = 0;
        short image = 0;
        short selectedImage = 0;
        bool checked = false;
        bool expanded = false;
    };

    int NodeOf(HTREEITEM item) const;
    HTREEITEM HandleOfNode(int node) const;
    QString TextOf(const Node& node) const;
    const std::vector<int>& ChildrenOf(int node) const;
    void SetDescendantsCheckOf(int node, bool checked);

    // A deque grows without moving the nodes it holds: a vector of a million nodes would hold
    // twice their memory and freeze the window while it moved them all to grow.
    std::deque<Node> m_Nodes;
    CTextBlock m_Texts;
    std::vector<int> m_TopLevel;
    // Serial number of m_Nodes[0]; moves past every number handed out on each clear.
    std::uint64_t m_nFirstSerial = 1;
    bool m_bHeld = false;
    CTreeImages m_Images;
};
