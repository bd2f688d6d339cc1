/*
 * Turns backslash paths into tree items and back. InsertTreePath splits a path at each separator,
 * reuses the items of the components it shares with the path the same lookup placed before, and
 * finds or inserts the rest level by level through FindOrInsertTreeChild. The lookup's last placed
 * path is the state carried between calls. GetTreeItemPath walks from an item up through its
 * parents, and ExpandTreeParents opens that same chain.
 */
#include "TreePaths.h"

#include <algorithm>

std::u16string ReplaceAll(std::u16string text, const std::u16string& what,
                          const std::u16string& with) {
    // An empty what would be found at every position, so the loop would never end.
    if (what.empty()) return text;
    // The search resumes after the inserted text, so a replacement is never rescanned: "a" to "aa"
    // in "aa" gives "aaaa".
    for (std::size_t at = text.find(what); at != std::u16string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::u16string GetPathComponent(const std::u16string& path, int n) {
    std::size_t end = std::u16string::npos;
    std::size_t from = 0;
    // Runs n+1 times so end lands on the (n+1)-th backslash; "A\B\C\" with n 1 stops at index 3,
    // before is "A\B", result "B".
    for (int i = 0; i <= n; ++i) {
        end = path.find(u'\\', from);
        if (end == std::u16string::npos) return {};
        from = end + 1;
    }
    const std::u16string before = path.substr(0, end);
    const std::size_t last = before.rfind(u'\\');
    return last == std::u16string::npos ? before : before.substr(last + 1);
}

int CountPathSeparators(const std::u16string& path) {
    // Only backslashes count; "/" is not a separator here.
    return static_cast<int>(std::count(path.begin(), path.end(), u'\\'));
}

HTREEITEM FindOrInsertTreeChild(CTreeChildLookup& children, std::u16string_view text,
                                HTREEITEM parent, int image, int selectedImage,
                                std::uintptr_t itemData) {
    bool inserted = false;
    const HTREEITEM item = children.FindOrInsert(parent, text, image, selectedImage, inserted);
    if (item && inserted) children.Tree().SetItemData(item, itemData);
    return item;
}

HTREEITEM InsertTreePath(CTreeCtrl& tree, std::u16string_view path, int image, int selectedImage,
                         std::uintptr_t itemData) {
    CTreeChildLookup children(tree);
    return InsertTreePath(children, path, image, selectedImage, itemData);
}

HTREEITEM InsertTreePath(CTreeChildLookup& children, std::u16string_view path, int image,
                         int selectedImage, std::uintptr_t itemData) {
    // A path with "/" is placed from a copy with backslashes only.
    std::u16string backslashed;
    if (path.find(u'/') != std::u16string_view::npos) {
        backslashed.assign(path);
        std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
        path = backslashed;
    }
    // The components up to the last separator this path shares with the one placed before are
    // the items placed then: the tree only grows, so a lookup would find them again.
    CTreeChildLookup::CPlacedPath& last = children.LastPath();
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(path.begin(), path.end(), last.text.begin(), last.text.end()).first -
        path.begin());
    std::size_t from = 0, reused = 0;
    // Counts the separators inside the shared prefix, capped by the items kept: after
    // "SharePoint\A\B\", the path "SharePoint\A\C\" shares 13 characters, with two separators
    // before that, so SharePoint and A are reused and only C is looked up.
    for (std::size_t end = path.find(u'\\'); end < common && reused < last.items.size();
         end = path.find(u'\\', from)) {
        from = end + 1;
        ++reused;
    }
    // Items past the shared part belong to the previous path and go before new ones are appended.
    last.items.resize(reused);
    HTREEITEM parent = reused ? last.items.back() : TVI_ROOT;
    // A failed insert leaves parent null, which ends the walk and returns null.
    for (std::size_t end = path.find(u'\\', from); end != std::u16string_view::npos && parent;
         end = path.find(u'\\', from)) {
        parent = FindOrInsertTreeChild(children, path.substr(from, end - from), parent, image,
                                       selectedImage, itemData);
        if (parent) last.items.push_back(parent);
        from = end + 1;
    }
    // The backslashed form is kept, since the next call compares against it.
    last.text.assign(path);
    return parent;
}

std::u16string GetTreeItemPath(const CTreeCtrl& tree, HTREEITEM item) {
    if (!item) return {};
    std::u16string path;
    for (HTREEITEM at = item; at; at = tree.GetParentItem(at)) {
        std::u16string text = tree.GetItemText(at);
        // Only the "SharePoint" root goes: a folder or site of that name below it stays.
        if (!tree.GetParentItem(at) && text == u"SharePoint") break;
        // Each level's text goes in front with a trailing backslash: SharePoint > A > B gives
        // "A\B\", then "A/B" below.
        path = std::move(text) + u"\\" + path;
    }
    // A backslash within an item's own text becomes "/" too.
    std::replace(path.begin(), path.end(), u'\\', u'/');
    if (!path.empty() && path.back() == u'/') path.pop_back();
    return path;
}

void ExpandTreeParents(CTreeCtrl& tree, HTREEITEM item) {
    for (HTREEITEM parent = item ? tree.GetParentItem(item) : nullptr; parent;
         parent = tree.GetParentItem(parent))
        tree.Expand(parent);
}
