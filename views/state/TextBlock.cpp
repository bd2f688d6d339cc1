#include "TextBlock.h"

#include <algorithm>

CTextBlock::CPlace CTextBlock::Keep(std::u16string_view text) {
    // A chunk is filled up to its reserved size only, as growing it would copy it whole; a
    // text longer than a chunk gets one of its own.
    if (m_Chunks.empty() || m_Chunks.back().size() + text.size() > kChunkChars)
        m_Chunks.emplace_back().reserve(std::max(kChunkChars, text.size()));
    std::u16string& chunk = m_Chunks.back();
    const CPlace place{static_cast<std::uint32_t>(m_Chunks.size() - 1),
                       static_cast<std::uint32_t>(chunk.size()),
                       static_cast<std::uint32_t>(text.size())};
    chunk.append(text);
    return place;
}

CTextColumn::CTextColumn(const std::vector<std::u16string>& texts) {
    Reserve(texts.size());
    for (const std::u16string& text : texts)
        Add(text);
}

void CTextColumn::Clear() {
    m_Block.Clear();
    m_Places = {};
}
