#include "TreeChildLookup.h"

CTreeChildLookup::CChildren& CTreeChildLookup::ChildrenOf(HTREEITEM parent) {
    const auto [known, added] = m_Children.try_emplace(parent);
    if (added)
        for (HTREEITEM child = m_Tree.GetChildItem(parent); child;
             child = m_Tree.GetNextSiblingItem(child))
            known->second.try_emplace(m_Tree.GetItemText(child), child);
    return known->second;
}

HTREEITEM CTreeChildLookup::Find(HTREEITEM parent, const std::u16string& text) {
    const CChildren& children = ChildrenOf(parent);
    const auto child = children.find(text);
    return child == children.end() ? nullptr : child->second;
}

HTREEITEM CTreeChildLookup::Insert(HTREEITEM parent, const std::u16string& text, int image,
                                   int selectedImage) {
    CChildren& children = ChildrenOf(parent);
    const HTREEITEM item = m_Tree.InsertItem(text, image, selectedImage, parent);
    if (item) children.try_emplace(text, item);
    return item;
}
