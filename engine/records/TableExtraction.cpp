#include "TableExtraction.h"

#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"
#include "IAMPageParser.h"
#include "ParseReport.h"
#include "TableStorage.h"
#include "TextUtil.h"

bool ExtractUserTable(const CSqlDataContainer& container, CSqlTable& table, TableDamage& damage,
                      bool countsMayBeStale, bool everyNotNullColumn) {
    damage = TableDamage();
    if (g_bStopParsing) return false;
    // The catalog's start page can be stale and name a page that now belongs to another
    // object, which would then decide whose pages are decoded: a table with an IAM chain
    // takes its pages from that chain alone.
    const std::uint32_t firstPage = table.m_Pages.IsEmpty() ? 0 : *table.m_Pages.begin();
    if (table.m_nFirstIAM != 0) table.m_Pages.Clear();
    CSqlIAMPageParser chain;
    chain.ParseIAMChain(table, container.m_strFilePath);
    table.m_strRecordFile = CFileManager().GetWorkFilePath(u"");
    if (g_bStopParsing) return false;
    // Until the table is read its record count is the catalog's row count.
    const std::uint64_t catalogRows = table.m_nRecords;
    CDataPageParser pages(container.m_pStopCallback, container.m_pStopContext);
    pages.ExpectEveryNotNullColumn(everyNotNullColumn);
    pages.ReadTablePages(&table, container.m_strFilePath);
    // A stop inside a table's extraction, the last one included, ends the parse.
    if (g_bStopParsing) return false;
    damage.nFlags = chain.GetDamage() | pages.GetDamage();
    damage.details = chain.GetDamageDetails();
    damage.details.insert(damage.details.end(), pages.GetDamageDetails().begin(),
                          pages.GetDamageDetails().end());
    // Rows that a full working folder could not take are no damage in the file, nor is the
    // count they leave short.
    if ((damage.nFlags & table_damage::kRowsNotWritten) && CFileManager::GetWorkFolderFullError()) {
        damage.nFlags = (damage.nFlags & ~table_damage::kRowsNotWritten) |
                        table_damage::kWorkFolderFull;
        return true;
    }
    if (table.m_nRecords == catalogRows) return true;
    // Rows missing where pages of the table's own, that the PFS marks unused, hold rows: those
    // pages are named as where the rows most likely are.
    if (table.m_nRecords < catalogRows) {
        const TableDamage& unused = pages.GetUnusedPagesWithRows();
        damage.nFlags |= unused.nFlags;
        damage.details.insert(damage.details.end(), unused.details.begin(), unused.details.end());
    }
    // A stale count explains a count alone: where the table's storage disagrees with itself,
    // its rows were lost.
    if (countsMayBeStale && damage.IsNone()) {
        const TableDamage storage =
            FindStorageDisagreements(table, firstPage, catalogRows, container.m_strFilePath);
        if (g_bStopParsing) return false;
        if (storage.IsNone()) {
            damage.staleCountRead = table.m_nRecords;
            return true;
        }
        damage = storage;
    }
    // Rows lost to damage, or taken from pages that are not the table's, show in the count.
    damage.Add(table_damage::kRowCountDiffers, u"read " + DecimalText(table.m_nRecords) +
                                                   u" rows; the catalog states " +
                                                   DecimalText(catalogRows));
    return true;
}
