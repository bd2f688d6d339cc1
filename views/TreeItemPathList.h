#pragma once

#include <string>
#include <vector>

#include "TreeCtrl.h"

// The index between tree items and their folder keys: pairs appended in order, never changed
// or removed one by one, neither items nor keys unique.
class CTreeItemPathList {
public:
    void Add(const std::u16string& key, HTREEITEM item);
    // The item of the first pair whose key equals the text exactly; null when none does.
    HTREEITEM FindItem(const std::u16string& key) const;
    // The key of the first pair whose item is the given one; empty when none is.
    std::u16string FindPath(HTREEITEM item) const;
    void RemoveAll();
    std::size_t GetCount() const { return m_Items.size(); }

private:
    std::vector<HTREEITEM> m_Items;
    std::vector<std::u16string> m_Keys;
};
