#include "BaseTableLayouts2005.h"
#include "SqlTableParser2005.h"

namespace {
bool Append(CSqlTable* table, std::span<const SysColumnLayout> layout) {
    if (!table) return false;
    AppendLayoutColumns(*table, layout, table->m_nObjId);
    return true;
}
}  // namespace

bool CSqlTableParser2005::AddSysSchObjsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysSchObjs);
}
bool CSqlTableParser2005::AddSysRowsetsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysRowsets);
}
bool CSqlTableParser2005::AddSysColParsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysColPars);
}
bool CSqlTableParser2005::AddSysRowsetColumnsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysRowsetColumns);
}
bool CSqlTableParser2005::AddSysHobtColumnsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysHobtColumns);
}
bool CSqlTableParser2005::AddSysRsColsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysRsCols);
}
bool CSqlTableParser2005::AddSysAllocUnitsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysAllocUnits);
}
bool CSqlTableParser2005::AddSysIsColsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysIsCols);
}
bool CSqlTableParser2005::AddSysIdxStatsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysIdxStats);
}
bool CSqlTableParser2005::AddSysScalarTypesLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysScalarTypes);
}
bool CSqlTableParser2005::AddSysXPropsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysXProps);
}
bool CSqlTableParser2005::AddSysOwnersLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysOwners);
}
bool CSqlTableParser2005::AddSysObjValuesLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysObjValues);
}
bool CSqlTableParser2005::AddSysSingleObjRefsLayout(CSqlTable* table) {
    return Append(table, base_layout::kSysSingleObjRefs);
}
