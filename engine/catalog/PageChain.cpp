#include "PageChain.h"

#include <unordered_set>

#include "DataFile.h"
#include "IAMPageParser.h"
#include "TextUtil.h"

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
                      const std::u16string& path, TableDamage& damage) {
    damage = TableDamage();
    std::uint32_t s = table.m_Pages.IsEmpty() ? 0 : *table.m_Pages.begin();
    bool fallback = s == 0;
    if (container.PollStop()) return false;
    CDataFile file;
    if (!file.Open(path)) return false;
    table.m_Pages.Clear();
    const auto isOwn = [&](std::uint32_t p, PageHeader& header) {
        return file.ReadHeader(p, header) && header.nWord == page::kDataPage &&
               header.nObjectId == static_cast<std::uint32_t>(table.m_nObjId);
    };
    for (std::uint32_t previous = 0; s != 0;) {
        if (container.PollStop()) return false;
        PageHeader header;
        const bool own = isOwn(s, header);
        // The chain's first page has none before it: a link back to a page that is not one of
        // the table's, or that does not lead on to it, lost the pages before.
        PageHeader before;
        if (own && previous == 0 && header.nPrevPage != 0 &&
            (!isOwn(header.nPrevPage, before) || before.nNextPage != s)) {
            fallback = true;
            damage.Add(table_damage::kPageChainBroken,
                       u"page " + DecimalText(s) + u" follows page " +
                           DecimalText(header.nPrevPage) + u", which is not one of its own");
        }
        // A page already listed means the next links loop. Either way the rest of the chain
        // is lost; the IAM chain may still list its pages.
        const bool loop = own && table.m_Pages.Contains(s);
        if (!own || loop) {
            fallback = true;
            // The start page comes from a scan or the catalog: only a link can break.
            if (previous != 0)
                damage.Add(table_damage::kPageChainBroken,
                           u"page " + DecimalText(previous) +
                               (loop ? u" leads back to page " : u" leads to page ") +
                               DecimalText(s) +
                               (loop ? u": the chain loops" : u", which is not one of its own"));
            break;
        }
        table.m_Pages.Append(s);
        previous = s;
        s = header.nNextPage;
    }
    file.Close();
    if (fallback) {
        table.m_nFirstIAM = FindFirstPage(container, page::kIamPage, table.m_nObjId, path);
        CSqlIAMPageParser chain;
        chain.ParseIAMChain(table, path);
        damage.nFlags |= chain.GetDamage();
        damage.details.insert(damage.details.end(), chain.GetDamageDetails().begin(),
                              chain.GetDamageDetails().end());
    }
    return true;
}

bool ScanFirstIAMPages(const CSqlDataContainer& container) {
    const auto* firstIamPages = container.GetPageDirectory(container.m_strFilePath).FirstIamPages();
    if (!firstIamPages) return false;
    for (const auto& [objectId, iamPage] : *firstIamPages) {
        if (container.PollStop()) return false;
        auto* table =
            dynamic_cast<CSqlTable*>(container.m_pObjects->SearchNode(static_cast<int>(objectId)));
        if (table && table->m_nFirstIAM == 0) table->m_nFirstIAM = iamPage;
    }
    return true;
}
