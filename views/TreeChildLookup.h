#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    HTREEITEM Find(HTREEITEM parent, std::u16string_view text);
    // Inserts a new last child of parent and records it; null when the tree refuses.
    HTREEITEM Insert(HTREEITEM parent, std::u16string_view text, int image, int selectedImage);

    // The path placed last through the lookup (backslashes only) and the item of each of its
    // components, so that the next path finds the components it shares with it without a
    // lookup: paths placed one after the other mostly differ only in their last component.
    struct CPlacedPath {
        std::u16string text;
        std::vector<HTREEITEM> items;
    };
    CPlacedPath& LastPath() { return m_LastPath; }

private:
    struct CTextHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const {
            return std::hash<std::u16string_view>()(text);
        }
    };
    using CChildren = std::unordered_map<std::u16string, HTREEITEM, CTextHash, std::equal_to<>>;
    CChildren& ChildrenOf(HTREEITEM parent);

    CTreeCtrl& m_Tree;
    std::unordered_map<HTREEITEM, CChildren> m_Children;
    CPlacedPath m_LastPath;
};
