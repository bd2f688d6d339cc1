#include "Interface2K.h"

#include "EngineFlags.h"
#include "PregressStatus.h"
#include "SqlTableParser.h"
#include "SqlTableParser2005.h"
#include "TableExtraction.h"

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
        if (table && table->m_strType == u"U " && !ExtractUserTable(*container, *table))
            return false;
        container->SetProgressPos(++position);
    }
    return true;
}
