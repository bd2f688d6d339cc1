#include "PageChain.h"

#include <unordered_set>

#include "DataFile.h"
#include "IAMPageParser.h"

std::uint32_t FindFirstPage(const CSqlDataContainer& container, std::uint16_t headerWord,
                            std::int32_t objectId, const std::u16string& path) {
    std::uint32_t found = container.GetPageDirectory(path).FirstPage(
        headerWord, static_cast<std::uint32_t>(objectId));
    CDataFile file;
    if (found == 0 || !file.Open(path)) return 0;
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

bool ReadDataPageHeader(const std::u16string& path, std::uint32_t page, PageHeader& header) {
    CDataFile file;
    return file.Open(path) && file.ReadHeader(page, header) && header.nWord == page::kDataPage;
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
    const auto* firstIamPages =
        container.GetPageDirectory(container.m_strFilePath).FirstIamPages();
    if (!firstIamPages) return false;
    for (const auto& [objectId, iamPage] : *firstIamPages) {
        if (container.PollStop()) return false;
        auto* table =
            dynamic_cast<CSqlTable*>(container.m_pObjects->SearchNode(static_cast<int>(objectId)));
        if (table && table->m_nFirstIAM == 0) table->m_nFirstIAM = iamPage;
    }
    return true;
}
