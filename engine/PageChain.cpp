#include "PageChain.h"

#include <unordered_set>

#include "DataFile.h"
#include "IAMPageParser.h"

std::uint32_t FindFirstPage(const CSqlDataContainer& container, std::uint16_t headerWord,
                            std::int32_t objectId, const std::u16string& path) {
    if (container.PollStop()) return 0;
    CDataFile file;
    if (!file.Open(path)) return 0;
    const std::uint32_t pageCount = file.GetPageCount();
    std::uint32_t found = 0;
    bool seen = false;
    for (std::uint32_t p = 0; p < pageCount && !seen; ++p) {
        if (container.PollStop()) return 0;
        PageHeader header;
        seen = file.ReadHeader(p, header) && header.nWord == headerWord &&
               header.nObjectId == static_cast<std::uint32_t>(objectId) && header.nSlotCount != 0 &&
               header.nIndexId < 256;
        if (seen) found = p;
    }
    if (!seen) return 0;
    std::unordered_set<std::uint32_t> visited{found};
    for (PageHeader current; file.ReadHeader(found, current);) {
        PageHeader previous;
        const std::uint32_t p = current.nPrevPage;
        if (p == 0 || !visited.insert(p).second || !file.ReadHeader(p, previous) ||
            previous.nNextPage != found)
            break;
        found = p;
    }
    return found;
}

bool CollectPageChain(const CSqlDataContainer& container, CSqlTable& table,
                      const std::u16string& path) {
    std::uint32_t s = table.m_Pages.IsEmpty() ? 0 : *table.m_Pages.begin();
    bool fallback = s == 0;
    if (container.PollStop()) return false;
    CDataFile file;
    if (!file.Open(path)) return false;
    table.m_Pages.Clear();
    while (s != 0) {
        if (container.PollStop()) return false;
        PageHeader header;
        if (!file.ReadHeader(s, header) || header.nWord != page::kDataPage) {
            fallback = true;
            break;
        }
        // A page already listed means the next links loop: the chain ends there.
        if (!table.m_Pages.Append(s)) break;
        s = header.nNextPage;
    }
    file.Close();
    if (fallback) {
        table.m_nFirstIAM = FindFirstPage(container, page::kIamPage, table.m_nObjId, path);
        CSqlIAMPageParser().ParseIAMChain(table, path, container.m_pStopCallback,
                                          container.m_pStopContext);
    }
    return true;
}

bool ScanFirstIAMPages(const CSqlDataContainer& container) {
    if (container.PollStop()) return false;
    CDataFile file;
    if (!file.Open(container.m_strFilePath)) return false;
    const std::uint32_t pageCount = file.GetPageCount();
    for (std::uint32_t p = 0; p < pageCount; ++p) {
        if (container.PollStop()) return false;
        PageHeader header;
        if (!file.ReadHeader(p, header) || header.nWord != page::kIamPage || header.nPrevPage != 0)
            continue;
        auto* table = dynamic_cast<CSqlTable*>(
            container.m_pObjects->SearchNode(static_cast<int>(header.nObjectId)));
        if (table && table->m_nFirstIAM == 0) table->m_nFirstIAM = p;
    }
    return true;
}
