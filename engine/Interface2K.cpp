#include "Interface2K.h"

#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"
#include "IAMPageParser.h"
#include "PregressStatus.h"
#include "SqlTableParser.h"
#include "SqlTableParser2005.h"

void CInterface2K::SetFileVersion(bool bVersion2005) {
    g_bFileVersion2005 = bVersion2005;
}

bool CInterface2K::SetStopParsing() {
    g_bStopParsing = true;
    return true;
}

bool CInterface2K::ParseFile(CSqlDataContainer* container) {
    if (!container) return false;
    g_bStopParsing = false;
    CPregressStatus::SetState(0);
    CPregressStatus::SetRecordsCount(0);
    const bool catalogRead = g_bFileVersion2005 ? CSqlTableParser2005().Parse(container)
                                                : CSqlTableParser().Parse(container);
    if (!catalogRead || g_bStopParsing) return false;
    CPregressStatus::SetState(1);

    const int objects = container->m_pObjects->GetItemCount();
    container->SetProgressRange(objects);
    container->SetProgressPos(0);
    int position = 0;
    for (CSqlObject& object : *container->m_pObjects) {
        auto* table = dynamic_cast<CSqlTable*>(&object);
        if (table && table->m_strType == u"U ") {
            if (g_bStopParsing) return false;
            CSqlIAMPageParser().ParseIAMChain(*table, container->m_strFilePath,
                                              container->m_pStopCallback,
                                              container->m_pStopContext);
            table->m_strRecordFile = CFileManager().GetWorkFilePath(u"");
            if (g_bStopParsing) return false;
            CDataPageParser(container->m_pStopCallback, container->m_pStopContext)
                .ReadTablePages(table, container->m_strFilePath);
            // A stop inside a table's extraction, the last one included, ends the parse.
            if (g_bStopParsing) return false;
        }
        container->SetProgressPos(++position);
    }
    return true;
}
