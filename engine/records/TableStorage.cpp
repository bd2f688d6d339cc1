#include "TableStorage.h"

#include <algorithm>
#include <unordered_set>

#include "DataFile.h"
#include "EngineFlags.h"
#include "TablePageCheck.h"
#include "TextUtil.h"

namespace {
// The most records a data page holds: the smallest a row can be (status, fixed-part end, column
// count and one byte of null bitmap) with its slot, in the page after its header.
constexpr std::uint64_t kMostRowsPerPage = (page::kSize - page::kHeaderSize) / (7 + 2);
}  // namespace

TableDamage FindStorageDisagreements(const CSqlTable& table, std::uint32_t firstPage,
                                     std::uint64_t catalogRows, const std::u16string& path) {
    TableDamage damage;
    // A stale count is off by the rows of a few changes, never beyond what the pages can hold.
    const std::uint64_t pageRoom = table.m_Pages.GetSize() * kMostRowsPerPage;
    if (catalogRows > pageRoom)
        damage.Add(table_damage::kRowCountDiffers,
                   u"the catalog states " + DecimalText(catalogRows) + u" rows, more than its " +
                       DecimalText(static_cast<std::uint64_t>(table.m_Pages.GetSize())) +
                       u" pages can hold");
    CDataFile file;
    if (!file.Open(path)) return damage;
    CTablePageCheck check(table, file);
    // A page is read when it is listed (once) and is a data page of the table in use; a listed
    // page that is not was judged while the rows were read. So only links to unlisted pages
    // are followed, and memory stays with the pages named, whatever the table's size.
    TableDamage pages;
    std::unordered_set<std::uint32_t> named;
    std::size_t unnamed = 0;
    PageHeader header;
    const auto unread = [&](std::uint32_t page) {
        return page != 0 && !table.m_Pages.Contains(page) && !named.contains(page) &&
               check.IsOwnDataPageInUse(page, header);
    };
    if (unread(firstPage)) {
        named.insert(firstPage);
        pages.Add(table_damage::kPageMapBroken, u"page " + DecimalText(firstPage) +
                                                    u", its first page in the catalog, was "
                                                    u"not read");
    }
    std::uint64_t read = 0;
    for (const std::uint32_t p : table.m_Pages) {
        if (g_bStopParsing) return damage;
        if (!check.IsOwnDataPageInUse(p, header)) continue;
        ++read;
        for (const std::uint32_t to : {header.nPrevPage, header.nNextPage}) {
            if (!unread(to)) continue;
            if (named.size() == CTablePageCheck::kPagesNamed) {
                ++unnamed;
                continue;
            }
            named.insert(to);
            pages.Add(table_damage::kPageMapBroken, u"page " + DecimalText(to) + u", which page " +
                                                        DecimalText(p) +
                                                        u" leads to, was not read");
        }
    }
    if (table.m_nFirstIAM != 0 && table.m_Pages.IsEmpty() && table.m_nDataPages > 0)
        damage.Add(table_damage::kPageMapBroken,
                   u"its page map (IAM chain) maps no page, yet the catalog gives it " +
                       DecimalText(static_cast<std::uint64_t>(table.m_nDataPages)) +
                       u" data pages");
    else if (read < static_cast<std::uint64_t>(std::max(table.m_nDataPages, 0)))
        damage.Add(table_damage::kRowCountDiffers,
                   u"its rows were read from " + DecimalText(read) +
                       u" pages; the catalog gives it " +
                       DecimalText(static_cast<std::uint64_t>(table.m_nDataPages)));
    damage.nFlags |= pages.nFlags;
    damage.details.insert(damage.details.end(), pages.details.begin(), pages.details.end());
    if (unnamed != 0)
        damage.details.push_back(u"and " + DecimalText(unnamed) + u" more pages like these");
    return damage;
}
