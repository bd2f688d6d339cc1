#include "ParentColumn.h"

#include <algorithm>

CParentColumn::CParentColumn(const StringArray& texts) {
    for (const std::u16string& text : texts)
        Add(text);
}

std::ptrdiff_t CParentColumn::Find(std::u16string_view text, std::uint32_t hash) const {
    if (m_Slots.empty()) return -1;
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t at = hash & mask; m_Slots[at]; at = (at + 1) & mask) {
        if (static_cast<std::uint32_t>(m_Slots[at] >> 32) != hash) continue;
        const auto number = static_cast<std::uint32_t>(m_Slots[at]) - 1;
        if (m_Block.At(m_Texts[number].text) == text) return number;
    }
    return -1;
}

void CParentColumn::AddSlot(std::uint32_t textNumber, std::uint32_t hash) {
    if (2 * (m_nSlotted + 1) > m_Slots.size())
        MakeSlots(std::max<std::size_t>(64, 2 * m_Slots.size()));
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_Slots[at])
        at = (at + 1) & mask;
    m_Slots[at] = std::uint64_t{hash} << 32 | (textNumber + 1u);
    ++m_nSlotted;
}

void CParentColumn::MakeSlots(std::size_t slots) {
    std::vector<std::uint64_t> old(slots);
    old.swap(m_Slots);
    m_nSlotted = 0;
    for (const std::uint64_t slot : old)
        if (slot)
            AddSlot(static_cast<std::uint32_t>(slot) - 1, static_cast<std::uint32_t>(slot >> 32));
}

void CParentColumn::Chain(std::uint32_t row) {
    CText& text = m_Texts[m_TextOfRow[row]];
    if (text.count == 0)
        text.first = row;
    else
        m_NextRow[text.last] = row;
    text.last = row;
    ++text.count;
}

void CParentColumn::Add(std::u16string_view text) {
    const std::uint32_t hash = TextHash(text);
    std::ptrdiff_t number = Find(text, hash);
    if (number < 0) {
        number = static_cast<std::ptrdiff_t>(m_Texts.size());
        AddSlot(static_cast<std::uint32_t>(number), hash);
        m_Texts.push_back({m_Block.Keep(text)});
    }
    const auto row = static_cast<std::uint32_t>(m_TextOfRow.size());
    m_TextOfRow.push_back(static_cast<std::uint32_t>(number));
    m_NextRow.push_back(kNoRow);
    Chain(row);
}

CParentColumn::CRows CParentColumn::RowsOf(std::u16string_view text) const {
    const std::ptrdiff_t number = Find(text, TextHash(text));
    if (number < 0) return {&m_NextRow, kNoRow, 0};
    const CText& found = m_Texts[static_cast<std::size_t>(number)];
    return {&m_NextRow, found.count ? found.first : kNoRow, found.count};
}

void CParentColumn::Drop(const std::vector<bool>& dropped) {
    // The chains are made again from the rows kept, in row order; a row dropped has no text
    // from then on, so that no later drop brings it back.
    for (CText& text : m_Texts)
        text = {text.text};
    std::fill(m_NextRow.begin(), m_NextRow.end(), kNoRow);
    for (std::uint32_t row = 0; row < m_TextOfRow.size(); ++row) {
        if (row < dropped.size() && dropped[row]) m_TextOfRow[row] = kNoRow;
        if (m_TextOfRow[row] != kNoRow) Chain(row);
    }
    // A text left without rows leaves the table too. The steps ask after the id of every folder,
    // and with a folder per document hardly any id is still named: a table of the texts still
    // named answers them from a few cache lines rather than from a table of every folder.
    std::size_t named = 0;
    for (const CText& text : m_Texts)
        named += text.count ? 1 : 0;
    std::size_t slots = 64;
    while (slots < 2 * (named + 1))
        slots *= 2;
    std::vector<std::uint64_t>(slots).swap(m_Slots);
    m_nSlotted = 0;
    for (std::uint32_t number = 0; number < m_Texts.size(); ++number)
        if (m_Texts[number].count) AddSlot(number, TextHash(m_Block.At(m_Texts[number].text)));
}

void CParentColumn::Clear() {
    m_Block.Clear();
    m_Texts = {};
    m_Slots = {};
    m_nSlotted = 0;
    m_TextOfRow = {};
    m_NextRow = {};
}
