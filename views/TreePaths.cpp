#include "TreePaths.h"

#include <algorithm>

std::u16string ReplaceAll(std::u16string text, const std::u16string& what,
                          const std::u16string& with) {
    if (what.empty()) return text;
    for (std::size_t at = text.find(what); at != std::u16string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::u16string GetPathComponent(const std::u16string& path, int n) {
    std::size_t end = std::u16string::npos;
    std::size_t from = 0;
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
    return static_cast<int>(std::count(path.begin(), path.end(), u'\\'));
}

HTREEITEM FindOrInsertTreeChild(CTreeCtrl& tree, const std::u16string& text, HTREEITEM parent,
                                int image, int selectedImage, std::uintptr_t itemData) {
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == text) return child;
    const HTREEITEM item = tree.InsertItem(text, image, selectedImage, parent);
    if (item) tree.SetItemData(item, itemData);
    return item;
}

HTREEITEM InsertTreePath(CTreeCtrl& tree, std::u16string path, int image, int selectedImage,
                         std::uintptr_t itemData) {
    std::replace(path.begin(), path.end(), u'/', u'\\');
    const int separators = CountPathSeparators(path);
    HTREEITEM parent = TVI_ROOT;
    // Cut the path once instead of searching it again for every component.
    std::size_t from = 0;
    for (int i = 0; i < separators && parent; ++i) {
        const std::size_t end = path.find(u'\\', from);
        parent = FindOrInsertTreeChild(tree, path.substr(from, end - from), parent, image,
                                       selectedImage, itemData);
        from = end + 1;
    }
    return parent;
}

std::u16string GetTreeItemPath(const CTreeCtrl& tree, HTREEITEM item) {
    if (!item) return {};
    std::u16string path;
    for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
        path = tree.GetItemText(at) + u"\\" + path;
    path = ReplaceAll(path, u"SharePoint\\", u"");
    std::replace(path.begin(), path.end(), u'\\', u'/');
    if (!path.empty() && path.back() == u'/') path.pop_back();
    return path;
}

void ExpandTreeParents(CTreeCtrl& tree, HTREEITEM item) {
    for (HTREEITEM parent = item ? tree.GetParentItem(item) : nullptr; parent;
         parent = tree.GetParentItem(parent))
        tree.Expand(parent);
}
