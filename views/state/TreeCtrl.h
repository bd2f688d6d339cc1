#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The tree the views fill, as they use it: items inserted as the last child of a parent, each
// with a text, an image, a selected image and an item data value. The user interface
// implements it over its tree widget; the tests implement it in memory.
struct TreeItemTag {};
using HTREEITEM = TreeItemTag*;

// The parent that stands for the top level, in the child walk and in the insertion alike.
inline TreeItemTag g_TreeRootTag;
inline const HTREEITEM TVI_ROOT = &g_TreeRootTag;

class CTreeCtrl {
public:
    virtual ~CTreeCtrl() = default;

    // Inserts a new last child of parent (TVI_ROOT: a new last top-level item).
    virtual HTREEITEM InsertItem(std::u16string_view text, int image, int selectedImage,
                                 HTREEITEM parent) = 0;
    virtual bool SetItemData(HTREEITEM item, std::uintptr_t data) = 0;
    virtual std::uintptr_t GetItemData(HTREEITEM item) const = 0;
    virtual std::u16string GetItemText(HTREEITEM item) const = 0;
    // Whether the item's text is exactly that text; a tree that keeps its texts answers without
    // making a copy.
    virtual bool ItemTextIs(HTREEITEM item, std::u16string_view text) const {
        return GetItemText(item) == text;
    }
    // The first child (of TVI_ROOT: the first top-level item), or null.
    virtual HTREEITEM GetChildItem(HTREEITEM item) const = 0;
    virtual HTREEITEM GetNextSiblingItem(HTREEITEM item) const = 0;
    // The parent item; null for a top-level item.
    virtual HTREEITEM GetParentItem(HTREEITEM item) const = 0;
    virtual bool Expand(HTREEITEM item) = 0;
    virtual bool SelectItem(HTREEITEM item) = 0;
    virtual bool DeleteAllItems() = 0;
};
