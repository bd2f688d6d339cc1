#include "CatalogLookup.h"

CSqlObject* FindObjectById(const CSqlDataContainer& container, std::int32_t id) {
    return container.m_pObjects->SearchNode(id);
}

CSqlObject* FindObjectByRowsetId(const CSqlDataContainer& container, std::uint64_t rowsetId) {
    // Every object outside a 2005/2008 table's rowset keeps rowset id 0: 0 names none of them.
    if (rowsetId == 0) return nullptr;
    for (CSqlObject& object : *container.m_pObjects)
        if (object.GetRowsetId() == rowsetId) return &object;
    return nullptr;
}

CSqlTable* FindTableById(const CSqlDataContainer& container, std::int32_t id) {
    return dynamic_cast<CSqlTable*>(FindObjectById(container, id));
}

CSqlTable* FindTableByRowsetId(const CSqlDataContainer& container, std::uint64_t rowsetId) {
    return dynamic_cast<CSqlTable*>(FindObjectByRowsetId(container, rowsetId));
}

CSqlColumn* FindColumnById(const CSqlTable& table, std::uint32_t colid) {
    return table.m_pColumns->SearchNode(static_cast<int>(colid));
}

std::uint32_t CatalogStartPage(const CSqlDataContainer& container, std::int32_t id) {
    const CSqlTable* table = FindTableById(container, id);
    return table && !table->m_Pages.IsEmpty() ? *table->m_Pages.begin() : 0;
}
