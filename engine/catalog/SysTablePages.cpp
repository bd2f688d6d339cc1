#include "SysTablePages.h"

#include "DataFile.h"
#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"

void ReadSysTablePages(CSqlDataContainer& container, CSqlTable& descriptor,
                       const TableDamage& collected, bool report) {
    descriptor.m_strRecordFile = CFileManager().GetWorkFilePath(u"");
    CDataPageParser pages(container.m_pStopCallback, container.m_pStopContext);
    pages.ReadTablePages(&descriptor, container.m_strFilePath);
    // A stop leaves the table part read: that is no damage. Nor is a data file that cannot be
    // opened at all: the file's reason says that.
    if (g_bStopParsing || !report || !CDataFile().Open(container.m_strFilePath)) return;
    TableDamage damage = collected;
    // The catalog's large values (statistics, module texts) name no table, column or row, and
    // sound files keep statistics whose pointers lead nowhere: they are read as far as they go.
    damage.nFlags |= pages.GetDamage() & ~table_damage::kValuesCutShort;
    damage.details.insert(damage.details.end(), pages.GetDamageDetails().begin(),
                          pages.GetDamageDetails().end());
    if (!damage.IsNone())
        container.m_ParseReport.AddCatalogTable(descriptor.GetName(), damage.nFlags,
                                                damage.details);
}
