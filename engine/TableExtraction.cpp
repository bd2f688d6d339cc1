#include "TableExtraction.h"

#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"
#include "IAMPageParser.h"
#include "ParseReport.h"

bool ExtractUserTable(const CSqlDataContainer& container, CSqlTable& table, unsigned& damage) {
    damage = table_damage::kNone;
    if (g_bStopParsing) return false;
    // The catalog's start page can be stale and name a page that now belongs to another
    // object, which would then decide whose pages are decoded: a table with an IAM chain
    // takes its pages from that chain alone.
    if (table.m_nFirstIAM != 0) table.m_Pages.Clear();
    CSqlIAMPageParser chain;
    chain.ParseIAMChain(table, container.m_strFilePath, container.m_pStopCallback,
                        container.m_pStopContext);
    table.m_strRecordFile = CFileManager().GetWorkFilePath(u"");
    if (g_bStopParsing) return false;
    CDataPageParser pages(container.m_pStopCallback, container.m_pStopContext);
    pages.ReadTablePages(&table, container.m_strFilePath);
    damage = chain.GetDamage() | pages.GetDamage();
    // A stop inside a table's extraction, the last one included, ends the parse.
    return !g_bStopParsing;
}
