#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Texts kept back to back in large chunks: a key per row of a table then costs its characters,
// not an allocation and a string header each. A text is named by its place, which stays valid
// through copies of the block and later additions until Clear.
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
