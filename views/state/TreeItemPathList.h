#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextBlock.h"
#include "TreeCtrl.h"
#include "ZeroedArray.h"

// The index between tree items and their folder keys: pairs appended in order, never changed
// or removed one by one, neither items nor keys unique.
//
// The lookups answer what a walk of the pairs from the head would answer, through hash tables:
// the "SharePoint" tree records a pair per "AllDocs" row, so a walk per lookup would make the
// document list grow with the square of the rows. A tree with a folder per document holds as
// many keys and items as rows, so each key text is kept once, in one block, and both tables are
// flat arrays of numbers rather than a node per entry.
class CTreeItemPathList {
public:
    void Add(std::u16string_view key, HTREEITEM item);
    // Makes room for as many more keys and items at once, as a builder that knows how many it
    // will add does: growing tables of a million entries step by step would freeze the window
    // each time they are copied.
    void Reserve(std::size_t keys, std::size_t items);

    // Gives the index, for one builder's run, a pause to call between every few entries moved
    // while a table grows, so that the builder may let messages through while a million
    // entries move; the pause goes with the run, however it ends.
    class CPausing {
    public:
        CPausing(CTreeItemPathList& index, std::function<void()> pause) : m_Index(index) {
            m_Index.m_Pause = std::move(pause);
        }
        ~CPausing() { m_Index.m_Pause = nullptr; }
        CPausing(const CPausing&) = delete;
        CPausing& operator=(const CPausing&) = delete;

    private:
        CTreeItemPathList& m_Index;
    };
    // The item of the first pair whose key equals the text exactly; null when none does.
    HTREEITEM FindItem(std::u16string_view key) const;
    // The item of the first pair whose key equals the text exactly and whose item the test
    // accepts; null when none does.
    HTREEITEM FindItemIf(std::u16string_view key,
                         const std::function<bool(HTREEITEM)>& accept) const;
    // The key of the first pair whose item is the given one; empty when none is.
    std::u16string FindPath(HTREEITEM item) const;
    void RemoveAll();
    std::size_t GetCount() const { return m_nPairs; }

private:
    static constexpr std::uint32_t kNoLater = UINT32_MAX;
    // A key text and the item of its first pair. The items of its later pairs are kept apart,
    // chained from the last one back, a repeat of the item just before left out: it cannot
    // change which one a lookup finds first.
    struct CKey {
        CTextBlock::CPlace text;
        std::uint32_t lastLater = kNoLater;
        HTREEITEM first = nullptr;
    };
    struct CLaterItem {
        HTREEITEM item;
        std::uint32_t before;  // the key's later item before this one, or kNoLater
    };
    // An item and the number of the key of its first pair; a null item marks a free slot.
    struct CItemSlot {
        HTREEITEM item = nullptr;
        std::size_t keyNumber = 0;
    };
    // A key slot: the key's hash in the high half, its number + 1 in the low half; 0 is free.
    static constexpr std::uint64_t kFreeSlot = 0;

    // The number of the key with that text and hash, or none (-1).
    std::ptrdiff_t FindKey(std::u16string_view text, std::uint32_t hash) const;
    void AddKeySlot(std::uint32_t keyNumber, std::uint32_t hash);
    void AddItemSlot(HTREEITEM item, std::size_t keyNumber);
    void GrowKeySlots(std::size_t slots);
    void GrowItemSlots(std::size_t slots);

    std::size_t m_nPairs = 0;
    CTextBlock m_KeyTexts;
    std::deque<CKey> m_Keys;  // in the order of their first pair
    std::vector<CLaterItem> m_LaterItems;
    // Open addressing over powers of two, at most three quarters full.
    CZeroedArray<std::uint64_t> m_KeySlots;
    CZeroedArray<CItemSlot> m_ItemSlots;
    std::size_t m_nItems = 0;
    // The key of the first pair of no item (a place the tree refused), which no slot can hold.
    std::optional<std::size_t> m_NullItemKey;
    std::function<void()> m_Pause;
};
