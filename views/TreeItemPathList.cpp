#include "TreeItemPathList.h"

namespace {
std::size_t TextHash(const std::u16string& text) {
    return std::hash<std::u16string>()(text);
}

// Tree handles are addresses or serial numbers: multiplying spreads their low bits.
std::size_t ItemHash(HTREEITEM item) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(item) * 0x9E3779B97F4A7C15u >>
                                    17);
}

// The table size for entries, at most half full.
std::size_t SlotsFor(std::size_t entries) {
    std::size_t slots = 16;
    while (slots < 2 * entries)
        slots *= 2;
    return slots;
}
}  // namespace

std::ptrdiff_t CTreeItemPathList::FindKey(const std::u16string& text, std::size_t hash) const {
    if (m_KeySlots.empty()) return -1;
    const std::size_t mask = m_KeySlots.size() - 1;
    for (std::size_t slot = hash & mask; m_KeySlots[slot] != kFreeSlot; slot = (slot + 1) & mask) {
        const std::size_t number = m_KeySlots[slot] - 1;
        const CKey& key = m_Keys[number];
        if (key.hash == hash && key.text == text) return static_cast<std::ptrdiff_t>(number);
    }
    return -1;
}

void CTreeItemPathList::AddKeySlot(std::uint32_t keyNumber) {
    if (2 * m_Keys.size() > m_KeySlots.size()) {
        m_KeySlots.assign(SlotsFor(m_Keys.size()), kFreeSlot);
        // Every key but the new one goes back in, the new one below.
        for (std::uint32_t number = 0; number < keyNumber; ++number)
            AddKeySlot(number);
    }
    const std::size_t mask = m_KeySlots.size() - 1;
    std::size_t slot = m_Keys[keyNumber].hash & mask;
    while (m_KeySlots[slot] != kFreeSlot)
        slot = (slot + 1) & mask;
    m_KeySlots[slot] = keyNumber + 1;
}

void CTreeItemPathList::AddItemSlot(HTREEITEM item, std::size_t keyNumber) {
    if (2 * (m_nItems + 1) > m_ItemSlots.size()) {
        std::vector<CItemSlot> old(SlotsFor(m_nItems + 1));
        old.swap(m_ItemSlots);
        m_nItems = 0;
        for (const CItemSlot& slot : old)
            if (slot.item) AddItemSlot(slot.item, slot.keyNumber);
    }
    const std::size_t mask = m_ItemSlots.size() - 1;
    for (std::size_t slot = ItemHash(item) & mask;; slot = (slot + 1) & mask) {
        // The first pair of an item keeps its key.
        if (m_ItemSlots[slot].item == item) return;
        if (!m_ItemSlots[slot].item) {
            m_ItemSlots[slot] = {item, keyNumber};
            ++m_nItems;
            return;
        }
    }
}

void CTreeItemPathList::Add(const std::u16string& key, HTREEITEM item) {
    ++m_nPairs;
    const std::size_t hash = TextHash(key);
    std::ptrdiff_t number = FindKey(key, hash);
    if (number < 0) {
        number = static_cast<std::ptrdiff_t>(m_Keys.size());
        m_Keys.push_back({key, hash, item, {}});
        AddKeySlot(static_cast<std::uint32_t>(number));
    } else {
        CKey& known = m_Keys[static_cast<std::size_t>(number)];
        const HTREEITEM last = known.later.empty() ? known.first : known.later.back();
        if (last != item) known.later.push_back(item);
    }
    if (item)
        AddItemSlot(item, static_cast<std::size_t>(number));
    else if (!m_NullItemKey)
        m_NullItemKey = static_cast<std::size_t>(number);
}

HTREEITEM CTreeItemPathList::FindItem(const std::u16string& key) const {
    const std::ptrdiff_t number = FindKey(key, TextHash(key));
    return number < 0 ? nullptr : m_Keys[static_cast<std::size_t>(number)].first;
}

HTREEITEM CTreeItemPathList::FindItemIf(const std::u16string& key,
                                        const std::function<bool(HTREEITEM)>& accept) const {
    const std::ptrdiff_t number = FindKey(key, TextHash(key));
    if (number < 0) return nullptr;
    const CKey& known = m_Keys[static_cast<std::size_t>(number)];
    if (accept(known.first)) return known.first;
    for (const HTREEITEM item : known.later)
        if (accept(item)) return item;
    return nullptr;
}

std::u16string CTreeItemPathList::FindPath(HTREEITEM item) const {
    if (!item) return m_NullItemKey ? m_Keys[*m_NullItemKey].text : std::u16string();
    if (m_ItemSlots.empty()) return {};
    const std::size_t mask = m_ItemSlots.size() - 1;
    for (std::size_t slot = ItemHash(item) & mask; m_ItemSlots[slot].item; slot = (slot + 1) & mask)
        if (m_ItemSlots[slot].item == item) return m_Keys[m_ItemSlots[slot].keyNumber].text;
    return {};
}

void CTreeItemPathList::RemoveAll() {
    m_nPairs = 0;
    m_Keys = {};
    m_KeySlots = {};
    m_ItemSlots = {};
    m_nItems = 0;
    m_NullItemKey.reset();
}
