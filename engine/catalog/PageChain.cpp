#include "PageChain.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include "DataFile.h"
#include "EngineFlags.h"
#include "IAMPageParser.h"
#include "PageAllocation.h"
#include "TextUtil.h"

namespace {
// The first page of the IAM chain that maps a catalog table's data pages, as the ids of one of
// them give it: the first in use of the object's chains of that index (SQL Server 2000 gives
// data pages index id 0 and maps them in the chain of index 0 or 1); 0 when none is found.
// The object's lowest IAM page may be one of another of its indexes, or a leftover.
std::uint32_t DataPagesIam(const CSqlDataContainer& container, CDataFile& file,
                           const PageHeader& dataPage) {
    const std::vector<std::uint32_t>* starts =
        container.GetPageDirectory(container.m_strFilePath).IamChainStarts(dataPage.nObjectId);
    if (!starts) return 0;
    CPageAllocation allocation(file);
    for (const std::uint32_t p : *starts) {
        PageHeader header;
        if (!file.ReadHeader(p, header)) continue;
        const bool sameIndex = g_bFileVersion2005 ? header.nIndexId == dataPage.nIndexId
                                                  : header.nIndexId <= 1;
        if (sameIndex && allocation.IsAllocated(p).value_or(true)) return p;
    }
    return 0;
}

// The data pages in use with the chain's ids that the IAM chain from iam maps and the chain
// does not hold, in the map's order; none when the map does not hold the chain's first page
// (the chain read is a leftover, not the one in use).
std::vector<std::uint32_t> PagesBeyondChain(CDataFile& file, const CSqlTable& chain,
                                            const PageHeader& dataPage, std::uint32_t iam,
                                            const std::u16string& path) {
    CSqlTable mapped;
    mapped.m_nFirstIAM = iam;
    CSqlIAMPageParser().ParseIAMChain(mapped, path);
    std::vector<std::uint32_t> beyond;
    if (chain.m_Pages.IsEmpty() || !mapped.m_Pages.Contains(*chain.m_Pages.begin())) return beyond;
    CPageAllocation allocation(file);
    std::unordered_set<std::uint32_t> met;
    for (const std::uint32_t p : mapped.m_Pages) {
        PageHeader header;
        if (chain.m_Pages.Contains(p) || !met.insert(p).second || !file.ReadHeader(p, header) ||
            header.nPageId != p || header.nWord != page::kDataPage ||
            header.nObjectId != dataPage.nObjectId || header.nIndexId != dataPage.nIndexId ||
            !allocation.IsAllocated(p).value_or(false))
            continue;
        beyond.push_back(p);
    }
    return beyond;
}

// "pages 238, 232 and 245", the first few of them.
std::u16string PagesText(const std::vector<std::uint32_t>& pages) {
    constexpr std::size_t kNamed = 10;
    std::u16string text = pages.size() == 1 ? u"page " : u"pages ";
    for (std::size_t i = 0; i < pages.size() && i < kNamed; ++i) {
        if (i > 0) text += i + 1 == pages.size() ? u" and " : u", ";
        text += DecimalText(pages[i]);
    }
    if (pages.size() > kNamed) text += u" and " + DecimalText(pages.size() - kNamed) + u" more";
    return text;
}
}  // namespace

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
    // The ids of the chain's first page: those of the table's data pages.
    std::optional<PageHeader> dataPage;
    const auto isOwn = [&](std::uint32_t p, PageHeader& header) {
        return file.ReadHeader(p, header) && header.nWord == page::kDataPage &&
               header.nObjectId == static_cast<std::uint32_t>(table.m_nObjId);
    };
    std::uint32_t previous = 0;
    while (s != 0) {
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
        if (!dataPage) dataPage = header;
        previous = s;
        s = header.nNextPage;
    }
    const std::uint32_t iam = dataPage ? DataPagesIam(container, file, *dataPage) : 0;
    // A chain that ends while the allocation map of its pages gives the table pages in use it
    // never reached has lost them: a next link was cut. They are read after it.
    if (!fallback && iam != 0) {
        const std::vector<std::uint32_t> beyond =
            PagesBeyondChain(file, table, *dataPage, iam, path);
        if (!beyond.empty()) {
            damage.Add(table_damage::kPageChainBroken,
                       u"the chain of its pages ends at page " + DecimalText(previous) +
                           u" while its allocation map (IAM) gives it " + PagesText(beyond) +
                           u", in use, which the chain does not reach");
            for (const std::uint32_t p : beyond)
                table.m_Pages.Append(p);
        }
    }
    file.Close();
    if (fallback) {
        table.m_nFirstIAM =
            iam != 0 ? iam : FindFirstPage(container, page::kIamPage, table.m_nObjId, path);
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
