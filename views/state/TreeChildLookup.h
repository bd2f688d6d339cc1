#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "TreeCtrl.h"
#include "ZeroedArray.h"

// Finds a tree item's child by its text without walking the siblings each time: one hash table
// of every child by its parent and text, a parent's children recorded by one walk the first
// time that parent is asked about and kept up to date with the children inserted through the
// lookup. It answers the first child with the text, as the sibling walk does, as long as
// nothing else inserts under a parent it has walked; a builder keeps one for the run of its
// own insertions. The table holds no texts: a candidate's text is compared in the tree.
class CTreeChildLookup {
public:
    // pause, when given, is called between every few children moved to a larger table, so that
    // a builder may let messages through while a table of a million children is copied.
    explicit CTreeChildLookup(CTreeCtrl& tree, std::function<void()> pause = nullptr)
        : m_Tree(tree), m_Pause(std::move(pause)) {}

    CTreeCtrl& Tree() const { return m_Tree; }
    // Makes room for as many more children at once: growing a table of a million children
    // step by step would freeze the window while it is copied.
    void Reserve(std::size_t children);
    // The first child of parent (TVI_ROOT: the first top-level item) with exactly that text,
    // or null.
    HTREEITEM Find(HTREEITEM parent, std::u16string_view text);
    // The same, or when there is none a new last child of parent, recorded (inserted says
    // so); null when the tree refuses. One probe of the table serves both.
    HTREEITEM FindOrInsert(HTREEITEM parent, std::u16string_view text, int image, int selectedImage,
                           bool& inserted);

    // The path placed last through the lookup (backslashes only) and the item of each of its
    // components, so that the next path finds the components it shares with it without a
    // lookup: paths placed one after the other mostly differ only in their last component.
    struct CPlacedPath {
        std::u16string text;
        std::vector<HTREEITEM> items;
    };
    CPlacedPath& LastPath() { return m_LastPath; }

private:
    // A child and the hash of its parent and text; a null child marks a free slot. The parent
    // is asked of the tree when the hashes are equal: a table of a million children is a third
    // smaller without it.
    struct CSlot {
        HTREEITEM child = nullptr;
        std::size_t hash = 0;
    };

    static std::size_t Hash(HTREEITEM parent, std::u16string_view text);
    // Records the children a parent had before the lookup first met it.
    void WalkOnce(HTREEITEM parent);
    // The child recorded with the text, or null and the free slot where it would go (none while
    // the table is empty).
    HTREEITEM Lookup(HTREEITEM parent, std::u16string_view text, std::size_t hash,
                     std::size_t* freeSlot = nullptr) const;
    bool IsChildOf(HTREEITEM child, HTREEITEM parent) const;
    // Records a child unless an earlier child of its parent has its text.
    void Record(HTREEITEM parent, HTREEITEM child, std::u16string_view text);
    // Moves the children recorded into a table of that many slots.
    void Grow(std::size_t slots);

    CTreeCtrl& m_Tree;
    const std::function<void()> m_Pause;
    // Open addressing over a power of two, at most half full.
    CZeroedArray<CSlot> m_Slots;
    std::size_t m_nUsed = 0;
    std::unordered_set<HTREEITEM> m_Walked;
    CPlacedPath m_LastPath;
};
