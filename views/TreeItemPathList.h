#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "TreeCtrl.h"

// The index between tree items and their folder keys: pairs appended in order, never changed
// or removed one by one, neither items nor keys unique.
//
// The lookups answer what a walk of the pairs from the head would answer, through hash maps:
// the "SharePoint" tree records a pair per "AllDocs" row, so a walk per lookup would make the
// document list grow with the square of the rows.
class CTreeItemPathList {
public:
    void Add(const std::u16string& key, HTREEITEM item);
    // The item of the first pair whose key equals the text exactly; null when none does.
    HTREEITEM FindItem(const std::u16string& key) const;
    // The item of the first pair whose key equals the text exactly and whose item the test
    // accepts; null when none does.
    HTREEITEM FindItemIf(const std::u16string& key,
                         const std::function<bool(HTREEITEM)>& accept) const;
    // The key of the first pair whose item is the given one; empty when none is.
    std::u16string FindPath(HTREEITEM item) const;
    void RemoveAll();
    std::size_t GetCount() const { return m_Pairs.size(); }

private:
    struct CPair {
        HTREEITEM item;
        std::size_t keyNumber;
    };
    // A key text and the items of its pairs in pair order, a repeat of the item just before
    // left out (it cannot change which one a lookup finds first).
    struct CKey {
        std::u16string text;
        std::vector<HTREEITEM> items;
    };

    std::vector<CPair> m_Pairs;
    std::vector<CKey> m_Keys;  // in the order of their first pair
    std::unordered_map<std::u16string, std::size_t> m_KeyNumbers;
    std::unordered_map<HTREEITEM, std::size_t> m_FirstKeyOfItem;
};
