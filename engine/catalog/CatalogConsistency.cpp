#include "CatalogConsistency.h"

#include "CatalogCounters.h"
#include "TextUtil.h"

namespace {
std::u16string NameNotReadFinding(std::int32_t objectId) {
    return u"a table whose name could not be read (object id " +
           AsciiToUtf16(std::to_string(objectId)) + u")";
}
}  // namespace

std::u16string ReportName(const CSqlObject& object) {
    if (!object.GetName().empty()) return object.GetName();
    return u"(object id " + AsciiToUtf16(std::to_string(object.m_nObjId)) + u")";
}

CSqlTable* AddPlaceholderTable(CSqlDataContainer& container, std::int32_t objectId, int number) {
    auto* table = new CSqlTable;
    table->SetName(u"RecTab##" + DecimalText(static_cast<std::uint64_t>(number)));
    table->m_nObjId = objectId;
    table->SetObjType(u"U ");
    container.m_pObjects->AddNode(table);
    RaiseTableCount();
    ReportCatalogEntry(container, *table,
                       NameNotReadFinding(objectId) + u": its rows are under " + table->GetName());
    return table;
}

CSqlTable* AddCatalogTable(CSqlDataContainer& container, std::int32_t objectId,
                           const std::u16string& name) {
    auto* table = new CSqlTable;
    table->SetName(name);
    table->m_nObjId = objectId;
    table->SetObjType(u"S ");
    container.m_pObjects->AddNode(table);
    return table;
}

void ReportCatalogEntry(CSqlDataContainer& container, const CSqlTable& table,
                        std::u16string finding) {
    container.m_ParseReport.AddTable(ReportName(table), table_damage::kCatalogEntryDamaged,
                                     {std::move(finding)});
}

bool CheckCatalogName(CSqlDataContainer& container, const CCatalogRowReader& rows,
                      std::size_t column, const char16_t* kind, const CSqlObject* owner) {
    const RecordItem& name = rows.Item(column);
    std::u16string why;
    if (name.IsValueFile())
        why = u"it is kept off the row, as no name is";
    else if (name.bytes.empty())
        why = u"it is empty";
    else if (name.bytes.size() % 2 != 0)
        why = u"its " + DecimalText(name.bytes.size()) + u" bytes are no UTF-16 text";
    else
        return true;
    const std::optional<RecordAddress> at = rows.Address();
    std::u16string finding =
        at ? u"page " + DecimalText(at->nPage) + u" holds a record" : u"a record";
    finding += u" whose " + std::u16string(kind) + u" name cannot be one";
    if (at) finding += u" (slot " + DecimalText(at->nSlot) + u")";
    finding += u": " + why;
    // Whose name it is and what was read of it: the object goes by that name from now on.
    CParseReport::DamagedName damaged{
        kind, owner ? ReportName(*owner) : std::u16string(), rows.Name(column),
        at ? u"page " + DecimalText(at->nPage) + u", slot " + DecimalText(at->nSlot) : u""};
    std::vector<std::u16string> whose;
    if (owner) whose.push_back(u"a " + damaged.strKind + u" of \"" + damaged.strTable + u"\"");
    if (!damaged.strRead.empty()) whose.push_back(u"read as \"" + damaged.strRead + u"\"");
    for (std::size_t i = 0; i < whose.size(); ++i)
        finding += (i == 0 ? u"; " : u", ") + whose[i];
    container.m_ParseReport.AddCatalogTable(rows.Table().GetName(), table_damage::kPagesDamaged,
                                            {finding});
    container.m_ParseReport.AddDamagedName(std::move(damaged));
    return false;
}

void ReportColumnsOfNoTable(CSqlDataContainer& container, const CSqlObject& object) {
    container.m_ParseReport.AddTable(
        ReportName(object), table_damage::kCatalogEntryDamaged,
        {u"the catalog gives it the type \"" + object.m_strType +
         u"\", which no table has, yet it has a table's columns: its rows were not read"});
}

void CheckUserTableEntries(CSqlDataContainer& container, bool version2005) {
    for (const CSqlObject& object : *container.m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"U ") continue;
        // Its rows are read all the same, but no one can find them by its name.
        if (table->GetName().empty())
            ReportCatalogEntry(container, *table, NameNotReadFinding(table->m_nObjId));
        const bool noColumns = table->m_pColumns->GetItemCount() == 0;
        // Newer servers list tables that their resource database keeps, with neither storage
        // nor columns here. A damaged id leaves such an entry too, and its columns then name
        // a placeholder table, which is reported.
        if (noColumns && table->GetRowsetId() == 0 && table->m_Pages.IsEmpty()) continue;
        // The page list holds the first page the storage entry gives, 0 included.
        if (version2005 && table->GetRowsetId() == 0)
            ReportCatalogEntry(container, *table, u"the catalog gives it no rowset for its rows");
        else if (version2005 && table->m_nAllocUnitId == 0)
            ReportCatalogEntry(container, *table, u"the catalog gives its rows no allocation unit");
        else if (!version2005 && table->m_Pages.IsEmpty())
            ReportCatalogEntry(container, *table,
                               u"the catalog (sysindexes) gives no place for its rows");
        if (noColumns)
            ReportCatalogEntry(
                container, *table,
                u"its column list could not be read: the catalog gives it no columns");
    }
}
