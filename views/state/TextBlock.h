#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The hash that the tables of texts keep beside each entry, so that texts sharing long
// beginnings (numbered ids, folder paths) are compared only when their hashes are equal.
inline std::uint32_t TextHash(std::u16string_view text) {
    const std::size_t hash = std::hash<std::u16string_view>()(text);
    return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

// Texts kept back to back in large chunks: a key per row of a table then costs its characters,
// not an allocation and a string header each. A text is named by its place, which stays valid
// through copies of the block and later additions until Clear; a view of it stays valid through
// later additions to the same block, as a chunk never grows past what it reserved.
class CTextBlock {
public:
    struct CPlace {
        std::uint32_t chunk = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    CPlace Keep(std::u16string_view text);
    std::u16string_view At(CPlace place) const {
        return std::u16string_view(m_Chunks[place.chunk]).substr(place.offset, place.length);
    }
    void Clear() { m_Chunks = {}; }

private:
    static constexpr std::size_t kChunkChars = std::size_t{1} << 19;  // 1 MiB

    std::vector<std::u16string> m_Chunks;
};

// A column of texts kept in one block, row by row: millions of short texts cost their
// characters and a place each, and a view of a row's text stays valid until Clear.
class CTextColumn {
public:
    CTextColumn() = default;
    explicit CTextColumn(const std::vector<std::u16string>& texts);
    // Copies would hold views into the original's block.
    CTextColumn(const CTextColumn&) = delete;
    CTextColumn& operator=(const CTextColumn&) = delete;

    void Reserve(std::size_t rows) { m_Places.reserve(rows); }
    void Add(std::u16string_view text) { m_Places.push_back(m_Block.Keep(text)); }
    std::size_t size() const { return m_Places.size(); }
    // The row's text; the empty text past the end.
    std::u16string_view At(std::size_t row) const {
        return row < m_Places.size() ? m_Block.At(m_Places[row]) : std::u16string_view();
    }
    void Clear();

private:
    CTextBlock m_Block;
    std::vector<CTextBlock::CPlace> m_Places;
};
