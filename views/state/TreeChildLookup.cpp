#include "TreeChildLookup.h"

#include <cstdint>

std::size_t CTreeChildLookup::Hash(HTREEITEM parent, std::u16string_view text) {
    return std::hash<std::u16string_view>()(text) ^
           static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(parent) * 0x9E3779B97F4A7C15u);
}

void CTreeChildLookup::WalkOnce(HTREEITEM parent) {
    if (!m_Walked.insert(parent).second) return;
    for (HTREEITEM child = m_Tree.GetChildItem(parent); child;
         child = m_Tree.GetNextSiblingItem(child))
        Record(parent, child, m_Tree.GetItemText(child));
}

HTREEITEM CTreeChildLookup::Lookup(HTREEITEM parent, std::u16string_view text,
                                   std::size_t hash) const {
    if (m_Slots.empty()) return nullptr;
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t at = hash & mask; m_Slots[at].child; at = (at + 1) & mask) {
        const CSlot& slot = m_Slots[at];
        if (slot.hash == hash && slot.parent == parent && m_Tree.ItemTextIs(slot.child, text))
            return slot.child;
    }
    return nullptr;
}

void CTreeChildLookup::Record(HTREEITEM parent, HTREEITEM child, std::u16string_view text) {
    const std::size_t hash = Hash(parent, text);
    if (Lookup(parent, text, hash)) return;
    if (2 * (m_nUsed + 1) > m_Slots.size()) {
        std::vector<CSlot> old(std::max<std::size_t>(64, 2 * m_Slots.size()));
        old.swap(m_Slots);
        const std::size_t mask = m_Slots.size() - 1;
        for (const CSlot& slot : old) {
            if (!slot.child) continue;
            std::size_t at = slot.hash & mask;
            while (m_Slots[at].child)
                at = (at + 1) & mask;
            m_Slots[at] = slot;
        }
    }
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_Slots[at].child)
        at = (at + 1) & mask;
    m_Slots[at] = {parent, child, hash};
    ++m_nUsed;
}

HTREEITEM CTreeChildLookup::Find(HTREEITEM parent, std::u16string_view text) {
    WalkOnce(parent);
    return Lookup(parent, text, Hash(parent, text));
}

HTREEITEM CTreeChildLookup::Insert(HTREEITEM parent, std::u16string_view text, int image,
                                   int selectedImage) {
    WalkOnce(parent);
    const HTREEITEM item = m_Tree.InsertItem(std::u16string(text), image, selectedImage, parent);
    if (item) Record(parent, item, text);
    return item;
}
