#include "ParseReport.h"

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
};
}  // namespace

void CParseReport::Clear() {
    m_strFileReason.clear();
    m_Tables.clear();
}

void CParseReport::SetFileReason(std::u16string reason) {
    if (m_strFileReason.empty()) m_strFileReason = std::move(reason);
}

void CParseReport::AddTable(const std::u16string& table, unsigned damage) {
    std::u16string reason;
    for (const DamageText& text : kDamageTexts) {
        if ((damage & text.nFlag) == 0) continue;
        if (!reason.empty()) reason += u"; ";
        reason += text.pText;
    }
    m_Tables.push_back({table, std::move(reason)});
}
