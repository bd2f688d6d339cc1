#include "TreeItemPathList.h"

#include <utility>

namespace {

// Tree handles are addresses or serial numbers: multiplying spreads their low bits.
std::size_t ItemHash(HTREEITEM item) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(item) * 0x9E3779B97F4A7C15u >>
                                    17);
}

// The table size for entries, at most three quarters full.
std::size_t SlotsFor(std::size_t entries) {
    std::size_t slots = 16;
    while (3 * slots < 4 * entries)
        slots *= 2;
    return slots;
}

// Entries moved between two pauses of a reservation: about as many as a builder adds between
// two polls.
constexpr std::size_t kEntriesPerPause = 16;

bool Crowded(std::size_t entries, std::size_t slots) {
    return 4 * entries > 3 * slots;
}

constexpr std::uint32_t SlotNumber(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot);
}
constexpr std::uint32_t SlotHash(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot >> 32);
}
}  // namespace

std::ptrdiff_t CTreeItemPathList::FindKey(std::u16string_view text, std::uint32_t hash) const {
    if (m_KeySlots.empty()) return -1;
    const std::size_t mask = m_KeySlots.size() - 1;
    for (std::size_t at = hash & mask; m_KeySlots[at] != kFreeSlot; at = (at + 1) & mask) {
        const std::uint64_t slot = m_KeySlots[at];
        if (SlotHash(slot) != hash) continue;
        const std::size_t number = SlotNumber(slot) - 1;
        if (m_KeyTexts.At(m_Keys[number].text) == text) return static_cast<std::ptrdiff_t>(number);
    }
    return -1;
}

void CTreeItemPathList::GrowKeySlots(std::size_t slots) {
    const CZeroedArray<std::uint64_t> old =
        std::exchange(m_KeySlots, CZeroedArray<std::uint64_t>(slots));
    std::size_t moved = 0;
    for (const std::uint64_t slot : old) {
        if (slot == kFreeSlot) continue;
        AddKeySlot(SlotNumber(slot) - 1, SlotHash(slot));
        if (m_Pause && ++moved % kEntriesPerPause == 0) m_Pause();
    }
}

void CTreeItemPathList::GrowItemSlots(std::size_t slots) {
    const CZeroedArray<CItemSlot> old = std::exchange(m_ItemSlots, CZeroedArray<CItemSlot>(slots));
    m_nItems = 0;
    for (const CItemSlot& slot : old) {
        if (!slot.item) continue;
        AddItemSlot(slot.item, slot.keyNumber);
        if (m_Pause && m_nItems % kEntriesPerPause == 0) m_Pause();
    }
}

void CTreeItemPathList::Reserve(std::size_t keys, std::size_t items) {
    if (SlotsFor(m_Keys.size() + keys) > m_KeySlots.size())
        GrowKeySlots(SlotsFor(m_Keys.size() + keys));
    if (SlotsFor(m_nItems + items) > m_ItemSlots.size()) GrowItemSlots(SlotsFor(m_nItems + items));
}

void CTreeItemPathList::AddKeySlot(std::uint32_t keyNumber, std::uint32_t hash) {
    if (m_KeySlots.empty() || Crowded(m_Keys.size(), m_KeySlots.size()))
        GrowKeySlots(SlotsFor(m_Keys.size()));
    const std::size_t mask = m_KeySlots.size() - 1;
    std::size_t at = hash & mask;
    while (m_KeySlots[at] != kFreeSlot)
        at = (at + 1) & mask;
    m_KeySlots[at] = std::uint64_t{hash} << 32 | (keyNumber + 1u);
}

void CTreeItemPathList::AddItemSlot(HTREEITEM item, std::size_t keyNumber) {
    if (m_ItemSlots.empty() || Crowded(m_nItems + 1, m_ItemSlots.size()))
        GrowItemSlots(SlotsFor(m_nItems + 1));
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

void CTreeItemPathList::Add(std::u16string_view key, HTREEITEM item) {
    ++m_nPairs;
    const std::uint32_t hash = TextHash(key);
    std::ptrdiff_t number = FindKey(key, hash);
    if (number < 0) {
        number = static_cast<std::ptrdiff_t>(m_Keys.size());
        m_Keys.push_back({m_KeyTexts.Keep(key), kNoLater, item});
        AddKeySlot(static_cast<std::uint32_t>(number), hash);
    } else {
        CKey& known = m_Keys[static_cast<std::size_t>(number)];
        const HTREEITEM last =
            known.lastLater == kNoLater ? known.first : m_LaterItems[known.lastLater].item;
        if (last != item) {
            m_LaterItems.push_back({item, known.lastLater});
            known.lastLater = static_cast<std::uint32_t>(m_LaterItems.size() - 1);
        }
    }
    if (item)
        AddItemSlot(item, static_cast<std::size_t>(number));
    else if (!m_NullItemKey)
        m_NullItemKey = static_cast<std::size_t>(number);
}

HTREEITEM CTreeItemPathList::FindItem(std::u16string_view key) const {
    const std::ptrdiff_t number = FindKey(key, TextHash(key));
    return number < 0 ? nullptr : m_Keys[static_cast<std::size_t>(number)].first;
}

HTREEITEM CTreeItemPathList::FindItemIf(std::u16string_view key,
                                        const std::function<bool(HTREEITEM)>& accept) const {
    const std::ptrdiff_t number = FindKey(key, TextHash(key));
    if (number < 0) return nullptr;
    const CKey& known = m_Keys[static_cast<std::size_t>(number)];
    if (accept(known.first)) return known.first;
    // The chain runs from the last item back: the earliest accepted is the last one met.
    HTREEITEM earliest = nullptr;
    for (std::uint32_t at = known.lastLater; at != kNoLater; at = m_LaterItems[at].before)
        if (accept(m_LaterItems[at].item)) earliest = m_LaterItems[at].item;
    return earliest;
}

std::u16string CTreeItemPathList::FindPath(HTREEITEM item) const {
    if (!item)
        return m_NullItemKey ? std::u16string(m_KeyTexts.At(m_Keys[*m_NullItemKey].text))
                             : std::u16string();
    if (m_ItemSlots.empty()) return {};
    const std::size_t mask = m_ItemSlots.size() - 1;
    for (std::size_t slot = ItemHash(item) & mask; m_ItemSlots[slot].item; slot = (slot + 1) & mask)
        if (m_ItemSlots[slot].item == item)
            return std::u16string(m_KeyTexts.At(m_Keys[m_ItemSlots[slot].keyNumber].text));
    return {};
}

void CTreeItemPathList::RemoveAll() {
    m_nPairs = 0;
    m_KeyTexts.Clear();
    m_Keys = {};
    m_LaterItems = {};
    m_KeySlots = {};
    m_ItemSlots = {};
    m_nItems = 0;
    m_NullItemKey.reset();
}
