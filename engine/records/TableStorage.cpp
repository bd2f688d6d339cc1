#include "TableStorage.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "DataFile.h"
#include "EngineFlags.h"
#include "TablePageCheck.h"
#include "TextUtil.h"

TableDamage FindStorageDisagreements(const CSqlTable& table, std::uint32_t firstPage,
                                     const std::u16string& path) {
    TableDamage damage;
    CDataFile file;
    if (!file.Open(path)) return damage;
    CTablePageCheck check(table, file);
    // The pages whose rows were read, and the links from each to the pages beside it.
    std::unordered_set<std::uint32_t> read;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    for (const std::uint32_t p : table.m_Pages) {
        if (g_bStopParsing) return damage;
        PageHeader header;
        if (read.contains(p) || !check.IsOwnDataPageInUse(p, header)) continue;
        read.insert(p);
        links.emplace_back(p, header.nPrevPage);
        links.emplace_back(p, header.nNextPage);
    }
    if (table.m_nFirstIAM != 0 && table.m_Pages.IsEmpty() && table.m_nDataPages > 0)
        damage.Add(table_damage::kPageMapBroken,
                   u"its page map (IAM chain) maps no page, yet the catalog gives it " +
                       DecimalText(static_cast<std::uint64_t>(table.m_nDataPages)) +
                       u" data pages");
    else if (read.size() < static_cast<std::uint64_t>(std::max(table.m_nDataPages, 0)))
        damage.Add(table_damage::kRowCountDiffers,
                   u"its rows were read from " + DecimalText(read.size()) +
                       u" pages; the catalog gives it " +
                       DecimalText(static_cast<std::uint64_t>(table.m_nDataPages)));
    PageHeader header;
    std::unordered_set<std::uint32_t> named;
    if (firstPage != 0 && !read.contains(firstPage) &&
        check.IsOwnDataPageInUse(firstPage, header)) {
        named.insert(firstPage);
        damage.Add(table_damage::kPageMapBroken, u"page " + DecimalText(firstPage) +
                                                     u", its first page in the catalog, was "
                                                     u"not read");
    }
    std::size_t unnamed = 0;
    for (const auto& [from, to] : links) {
        if (g_bStopParsing) return damage;
        if (to == 0 || read.contains(to) || named.contains(to) ||
            !check.IsOwnDataPageInUse(to, header))
            continue;
        if (named.size() == CTablePageCheck::kPagesNamed) {
            ++unnamed;
            continue;
        }
        named.insert(to);
        damage.Add(table_damage::kPageMapBroken, u"page " + DecimalText(to) +
                                                     u", which page " + DecimalText(from) +
                                                     u" leads to, was not read");
    }
    if (unnamed != 0)
        damage.details.push_back(u"and " + DecimalText(unnamed) + u" more pages like these");
    return damage;
}
