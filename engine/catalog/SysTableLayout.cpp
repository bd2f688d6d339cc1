#include "SysTableLayout.h"

void AppendLayoutColumns(CSqlTable& table, std::span<const SysColumnLayout> columns,
                         std::int32_t objectId) {
    std::uint32_t colid = 0;
    for (const SysColumnLayout& entry : columns) {
        auto* column = new CSqlColumn;
        column->SetColName(entry.pszName);
        column->m_nObjId = static_cast<std::uint32_t>(objectId);
        column->m_nXType = entry.nXType;
        column->m_nXUserType =
            entry.nXType == sql_type::kNVarChar ? kSysnameUserType : std::int16_t{entry.nXType};
        column->m_nLength = entry.nLength;
        column->m_nColId = ++colid;
        column->m_nXOffset = entry.nXOffset;
        column->m_nColOrder = static_cast<std::int16_t>(colid);
        table.m_pColumns->AddNode(column);
    }
}

CSqlTable* NewSysTableDescriptor(const SysTableLayout& layout) {
    auto* table = new CSqlTable;
    table->SetName(layout.pszName);
    table->m_nObjId = layout.nObjId;
    // One character: the record decoder counts rows only for "U " tables.
    table->SetObjType(u"S");
    return table;
}
