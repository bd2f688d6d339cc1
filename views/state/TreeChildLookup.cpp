#include "TreeChildLookup.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {
// Children moved between two pauses: about as many as a builder places between two polls.
constexpr std::size_t kChildrenPerPause = 16;
}  // namespace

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

bool CTreeChildLookup::IsChildOf(HTREEITEM child, HTREEITEM parent) const {
    const HTREEITEM actual = m_Tree.GetParentItem(child);
    return actual ? actual == parent : parent == TVI_ROOT || !parent;
}

HTREEITEM CTreeChildLookup::Lookup(HTREEITEM parent, std::u16string_view text, std::size_t hash,
                                   std::size_t* freeSlot) const {
    if (m_Slots.empty()) return nullptr;
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t at = hash & mask;
    for (; m_Slots[at].child; at = (at + 1) & mask) {
        const CSlot& slot = m_Slots[at];
        if (slot.hash == hash && IsChildOf(slot.child, parent) &&
            m_Tree.ItemTextIs(slot.child, text))
            return slot.child;
    }
    if (freeSlot) *freeSlot = at;
    return nullptr;
}

void CTreeChildLookup::Grow(std::size_t slots) {
    const CZeroedArray<CSlot> old = std::exchange(m_Slots, CZeroedArray<CSlot>(slots));
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t moved = 0;
    for (const CSlot& slot : old) {
        if (!slot.child) continue;
        std::size_t at = slot.hash & mask;
        while (m_Slots[at].child)
            at = (at + 1) & mask;
        m_Slots[at] = slot;
        if (m_Pause && ++moved % kChildrenPerPause == 0) m_Pause();
    }
}

void CTreeChildLookup::Reserve(std::size_t children) {
    std::size_t slots = std::max<std::size_t>(64, m_Slots.size());
    while (2 * (m_nUsed + children) > slots)
        slots *= 2;
    if (slots > m_Slots.size()) Grow(slots);
}

void CTreeChildLookup::Record(HTREEITEM parent, HTREEITEM child, std::u16string_view text) {
    const std::size_t hash = Hash(parent, text);
    if (Lookup(parent, text, hash)) return;
    if (2 * (m_nUsed + 1) > m_Slots.size()) Grow(std::max<std::size_t>(64, 2 * m_Slots.size()));
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_Slots[at].child)
        at = (at + 1) & mask;
    m_Slots[at] = {child, hash};
    ++m_nUsed;
}

HTREEITEM CTreeChildLookup::Find(HTREEITEM parent, std::u16string_view text) {
    WalkOnce(parent);
    return Lookup(parent, text, Hash(parent, text));
}

HTREEITEM CTreeChildLookup::FindOrInsert(HTREEITEM parent, std::u16string_view text, int image,
                                         int selectedImage, bool& inserted) {
    WalkOnce(parent);
    const std::size_t hash = Hash(parent, text);
    std::size_t freeSlot = 0;
    if (const HTREEITEM child = Lookup(parent, text, hash, &freeSlot)) {
        inserted = false;
        return child;
    }
    inserted = true;
    const HTREEITEM item = m_Tree.InsertItem(text, image, selectedImage, parent);
    if (!item) return nullptr;
    if (2 * (m_nUsed + 1) > m_Slots.size()) {
        Record(parent, item, text);  // grows the table first
    } else {
        m_Slots[freeSlot] = {item, hash};
        ++m_nUsed;
    }
    return item;
}
