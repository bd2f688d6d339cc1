#include "SystemTableLayout.h"

void AppendLayoutColumns(CSqlTable& table, std::span<const LayoutColumn> layout) {
    std::int16_t colid = 0;
    for (const LayoutColumn& entry : layout) {
        auto* column = new CSqlColumn;
        ++colid;
        column->SetColName(entry.pszName);
        column->m_nObjId = static_cast<std::uint32_t>(table.m_nObjId);
        column->m_nXType = entry.nXType;
        column->m_nXUserType = entry.nXUserType;
        column->m_nLength = entry.nLength;
        column->m_nColId = static_cast<std::uint32_t>(colid);
        column->m_nXOffset = entry.nXOffset;
        column->m_nColOrder = colid;
        table.m_pColumns->AddNode(column);
    }
}
