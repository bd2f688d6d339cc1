#include "ParseReport.h"

#include <algorithm>

#include "TextUtil.h"

namespace {
struct DamageText {
    unsigned nFlag;
    const char16_t* pText;
};

constexpr DamageText kDamageTexts[] = {
    {table_damage::kPageMapBroken, u"its page map (IAM chain) is damaged"},
    {table_damage::kPagesPastEnd, u"some of its pages lie past the end of the file"},
    {table_damage::kPagesDamaged, u"some of its pages are damaged"},
    {table_damage::kRowsNotWritten, u"its rows could not all be written to the working folder"},
    {table_damage::kValuesCutShort, u"some of its large values are damaged and were cut short"},
    {table_damage::kPagesFailChecks,
     u"some of its pages fail their checksum or were torn in writing; their rows were kept"},
    {table_damage::kAllocationUnknown,
     u"pages it lists that hold no rows of it could not be told unused or damaged"},
    {table_damage::kPageChainBroken, u"the chain of its pages is broken"},
    {table_damage::kCatalogEntryDamaged, u"its catalog entry is damaged"},
    {table_damage::kWorkFolderFull,
     u"its rows could not all be written to the working folder, which is full"},
    {table_damage::kRowsNotRead, u"none of its rows were read: the load ended before them"},
};

std::u16string JoinReasons(unsigned damage, const std::vector<std::u16string>& details) {
    std::u16string reason;
    auto add = [&reason](const std::u16string& text) {
        if (!reason.empty()) reason += u"; ";
        reason += text;
    };
    for (const DamageText& text : kDamageTexts)
        if (damage & text.nFlag) add(text.pText);
    for (const std::u16string& detail : details)
        add(detail);
    return reason;
}
}  // namespace

void CParseReport::Clear() {
    m_strFileReason.clear();
    m_Tables.clear();
    m_StaleCounts.clear();
    m_WorkFolderFull.reset();
    m_DamagedNames.clear();
}

void CParseReport::SetWorkFolderFull(std::u16string folder, std::u16string reason) {
    m_WorkFolderFull = WorkFolderFull{std::move(folder), std::move(reason)};
}

void CParseReport::AddStaleCount(const std::u16string& table, std::uint64_t read,
                                 std::uint64_t stated) {
    m_StaleCounts.push_back({table, read, stated});
}

std::u16string CParseReport::StaleCountsText() const {
    if (m_StaleCounts.empty()) return {};
    std::u16string text =
        u"The catalog's row count differs for these tables; SQL Server 2000, and databases "
        u"upgraded from it, can keep stale counts: ";
    for (std::size_t i = 0; i < m_StaleCounts.size(); ++i) {
        if (i > 0) text += u"; ";
        if (i == kStaleCountsNamed) {
            text += u"and " + DecimalText(m_StaleCounts.size() - i) + u" more";
            break;
        }
        const StaleCount& count = m_StaleCounts[i];
        text += count.strTable + u": read " + DecimalText(count.nRead) +
                u" rows, the catalog states " + DecimalText(count.nStated);
    }
    return text;
}

void CParseReport::SetFileReason(std::u16string reason) {
    if (m_strFileReason.empty()) m_strFileReason = std::move(reason);
}

void CParseReport::AddTable(const std::u16string& table, unsigned damage,
                            const std::vector<std::u16string>& details,
                            std::optional<std::uint64_t> rowsMissing) {
    for (TableEntry& entry : m_Tables)
        if (entry.strTable == table) {
            // A kind of damage the entry says already is not said again.
            const std::u16string reason = JoinReasons(damage & ~entry.nDamage, details);
            if (!reason.empty()) entry.strReason += u"; " + reason;
            if (rowsMissing) entry.nRowsMissing = rowsMissing;
            entry.nDamage |= damage;
            return;
        }
    m_Tables.push_back({table, JoinReasons(damage, details), rowsMissing, damage});
}

void CParseReport::AddCatalogTable(const std::u16string& table, unsigned damage,
                                   const std::vector<std::u16string>& details) {
    for (const TableEntry& entry : m_Tables)
        if (entry.strTable == table) return AddTable(table, damage, details);
    m_Tables.push_back({table,
                        u"a table of the catalog, whose damage can hide or misname other tables; " +
                            JoinReasons(damage, details),
                        std::nullopt, damage, true});
}

bool CParseReport::MayMissTables() const {
    return !m_strFileReason.empty() && m_strFileReason != parse_reason::kTablesIncomplete;
}

bool CParseReport::RowsNotRead(const std::u16string& table) const {
    return std::any_of(m_Tables.begin(), m_Tables.end(), [&](const TableEntry& entry) {
        return entry.strTable == table && (entry.nDamage & table_damage::kRowsNotRead);
    });
}

std::u16string parse_reason::CutShortReason(std::uint32_t pages, std::uint32_t headerPages) {
    return u"the file ends after page " + DecimalText(pages) + u" of " + DecimalText(headerPages) +
           u": it was cut short";
}
