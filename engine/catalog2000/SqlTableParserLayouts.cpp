#include "EngineFlags.h"
#include "SqlTableParser.h"
#include "SysTableLayouts2000.h"

bool CSqlTableParser::PollStop() const {
    return m_pContainer ? m_pContainer->PollStop() : PollStopCallback(nullptr, nullptr);
}

bool CSqlTableParser::AddLayout(CSqlTable* table, const SysTableLayout& layout) {
    if (PollStop() || !table) return false;
    AppendLayoutColumns(*table, layout.columns, layout.nObjId);
    return true;
}

bool CSqlTableParser::AddSysObjectsLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysObjects);
}
bool CSqlTableParser::AddSysColumnsLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysColumns);
}
bool CSqlTableParser::AddSysIndexesLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysIndexes);
}
bool CSqlTableParser::AddSysTypesLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysTypes);
}
bool CSqlTableParser::AddSysPropertiesLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysProperties);
}
bool CSqlTableParser::AddSysUsersLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysUsers);
}
bool CSqlTableParser::AddSysCommentsLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysComments);
}
bool CSqlTableParser::AddSysReferencesLayout(CSqlTable* table) {
    return AddLayout(table, sys2000::kSysReferences);
}
