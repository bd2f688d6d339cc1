#include "TreeChildLookup.h"

CTreeChildLookup::CChildren& CTreeChildLookup::ChildrenOf(HTREEITEM parent) {
    const auto [known, added] = m_Children.try_emplace(parent);
    if (added)
        for (HTREEITEM child = m_Tree.GetChildItem(parent); child;
             child = m_Tree.GetNextSiblingItem(child))
            known->second.try_emplace(m_Tree.GetItemText(child), child);
    return known->second;
}

HTREEITEM CTreeChildLookup::Find(HTREEITEM parent, std::u16string_view text) {
    const CChildren& children = ChildrenOf(parent);
    const auto child = children.find(text);
    return child == children.end() ? nullptr : child->second;
}

HTREEITEM CTreeChildLookup::Insert(HTREEITEM parent, std::u16string_view text, int image,
                                   int selectedImage) {
    CChildren& children = ChildrenOf(parent);
    std::u16string owned(text);
    const HTREEITEM item = m_Tree.InsertItem(owned, image, selectedImage, parent);
    if (item) children.try_emplace(std::move(owned), item);
    return item;
}
