#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "TreeChildLookup.h"
#include "TreeCtrl.h"

// Tree items placed from backslash paths ("/" counts as a separator too), matched by exact
// text among siblings and inserted as the last child when missing; the tree is never sorted.

// Component n (from 0) of a backslash path: the text before the (n+1)-th backslash and after
// the one before it; empty when the path has n or fewer backslashes.
std::u16string GetPathComponent(const std::u16string& path, int n);
int CountPathSeparators(const std::u16string& path);
// The first child of parent with exactly that text, inserted with the images and item data
// when missing (an existing child keeps its own).
HTREEITEM FindOrInsertTreeChild(CTreeChildLookup& children, std::u16string_view text,
                                HTREEITEM parent, int image, int selectedImage,
                                std::uintptr_t itemData);
// The item of the path's deepest component followed by a separator, inserting what is
// missing; a path without separator inserts nothing and gives TVI_ROOT. Builders that place
// many paths pass their own lookup; the tree form walks each level's children once a call.
HTREEITEM InsertTreePath(CTreeChildLookup& children, std::u16string_view path, int image,
                         int selectedImage, std::uintptr_t itemData);
HTREEITEM InsertTreePath(CTreeCtrl& tree, std::u16string_view path, int image, int selectedImage,
                         std::uintptr_t itemData);
// The item's location as a "/" path below the top level, without the "SharePoint" folder root
// (a top-level item of that text); empty for no item.
std::u16string GetTreeItemPath(const CTreeCtrl& tree, HTREEITEM item);
// Expands every ancestor of the item, not the item itself.
void ExpandTreeParents(CTreeCtrl& tree, HTREEITEM item);

// Every occurrence of what in text replaced by with.
std::u16string ReplaceAll(std::u16string text, const std::u16string& what,
                          const std::u16string& with);
