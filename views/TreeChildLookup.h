#pragma once

#include <string>
#include <unordered_map>

#include "TreeCtrl.h"

// Finds a tree item's child by its text without walking the siblings each time: a map per
// parent, made from one walk of the parent's children the first time that parent is asked
// about and kept up to date with the children inserted through it. It answers the first child
// with the text, as the sibling walk does, as long as nothing else inserts under a parent it
// has walked; a builder keeps one for the run of its own insertions.
class CTreeChildLookup {
public:
    explicit CTreeChildLookup(CTreeCtrl& tree) : m_Tree(tree) {}

    CTreeCtrl& Tree() const { return m_Tree; }
    // The first child of parent (TVI_ROOT: the first top-level item) with exactly that text,
    // or null.
    HTREEITEM Find(HTREEITEM parent, const std::u16string& text);
    // Inserts a new last child of parent and records it; null when the tree refuses.
    HTREEITEM Insert(HTREEITEM parent, const std::u16string& text, int image, int selectedImage);

private:
    using CChildren = std::unordered_map<std::u16string, HTREEITEM>;
    CChildren& ChildrenOf(HTREEITEM parent);

    CTreeCtrl& m_Tree;
    std::unordered_map<HTREEITEM, CChildren> m_Children;
};
