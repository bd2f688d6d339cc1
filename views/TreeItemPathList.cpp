#include "TreeItemPathList.h"

void CTreeItemPathList::Add(const std::u16string& key, HTREEITEM item) {
    const auto [known, added] = m_KeyNumbers.try_emplace(key, m_Keys.size());
    if (added) m_Keys.push_back({key, {}});
    const std::size_t keyNumber = known->second;
    std::vector<HTREEITEM>& items = m_Keys[keyNumber].items;
    if (items.empty() || items.back() != item) items.push_back(item);
    m_FirstKeyOfItem.try_emplace(item, keyNumber);
    m_Pairs.push_back({item, keyNumber});
}

HTREEITEM CTreeItemPathList::FindItem(const std::u16string& key) const {
    const auto known = m_KeyNumbers.find(key);
    return known == m_KeyNumbers.end() ? nullptr : m_Keys[known->second].items.front();
}

HTREEITEM CTreeItemPathList::FindItemIf(const std::u16string& key,
                                        const std::function<bool(HTREEITEM)>& accept) const {
    const auto known = m_KeyNumbers.find(key);
    if (known == m_KeyNumbers.end()) return nullptr;
    for (const HTREEITEM item : m_Keys[known->second].items)
        if (accept(item)) return item;
    return nullptr;
}

std::u16string CTreeItemPathList::FindPath(HTREEITEM item) const {
    const auto first = m_FirstKeyOfItem.find(item);
    return first == m_FirstKeyOfItem.end() ? std::u16string() : m_Keys[first->second].text;
}

void CTreeItemPathList::RemoveAll() {
    m_Pairs.clear();
    m_Keys.clear();
    m_KeyNumbers.clear();
    m_FirstKeyOfItem.clear();
}
