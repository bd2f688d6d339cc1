#include "SysTablePages.h"

#include "DataFile.h"
#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"

TableDamage ReadSysTablePages(CSqlDataContainer& container, CSqlTable& descriptor,
                              const TableDamage& collected,
                              std::vector<RecordAddress>& rowAddresses) {
    descriptor.m_strRecordFile = CFileManager().GetWorkFilePath(u"");
    CDataPageParser pages(container.m_pStopCallback, container.m_pStopContext);
    rowAddresses.clear();
    pages.KeepRowAddresses(rowAddresses);
    pages.ReadTablePages(&descriptor, container.m_strFilePath);
    // A stop leaves the table part read: that is no damage.
    if (g_bStopParsing || !CDataFile().Open(container.m_strFilePath)) return {};
    TableDamage damage = collected;
    // The catalog's large values (statistics, module texts) name no table, column or row, and
    // sound files keep statistics whose pointers lead nowhere: they are read as far as they go.
    damage.nFlags |= pages.GetDamage() & ~table_damage::kValuesCutShort;
    damage.details.insert(damage.details.end(), pages.GetDamageDetails().begin(),
                          pages.GetDamageDetails().end());
    return damage;
}

void ReportSysTableDamage(CSqlDataContainer& container, const CSqlTable& descriptor,
                          const TableDamage& damage) {
    if (!damage.IsNone())
        container.m_ParseReport.AddCatalogTable(descriptor.GetName(), damage.nFlags,
                                                damage.details);
}
