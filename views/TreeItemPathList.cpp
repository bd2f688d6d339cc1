#include "TreeItemPathList.h"

void CTreeItemPathList::Add(const std::u16string& key, HTREEITEM item) {
    m_Items.push_back(item);
    m_Keys.push_back(key);
}

HTREEITEM CTreeItemPathList::FindItem(const std::u16string& key) const {
    for (std::size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key) return m_Items[i];
    return nullptr;
}

std::u16string CTreeItemPathList::FindPath(HTREEITEM item) const {
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i] == item) return m_Keys[i];
    return {};
}

void CTreeItemPathList::RemoveAll() {
    m_Items.clear();
    m_Keys.clear();
}
