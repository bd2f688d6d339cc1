#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian byte output for the writer.
namespace mdfw {

using Bytes = std::vector<std::uint8_t>;

inline void PutLE(std::uint8_t* at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void AppendLE(Bytes& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline Bytes LE(std::uint64_t value, std::size_t width) {
    Bytes out;
    AppendLE(out, value, width);
    return out;
}
// A 6-byte page pointer: page number, then file number 1 (0 for no page).
inline Bytes PagePointer(std::uint32_t page) {
    Bytes out = LE(page, 4);
    AppendLE(out, page == 0 ? 0 : 1, 2);
    return out;
}
inline Bytes Utf16(const std::u16string& text) {
    Bytes out;
    for (char16_t c : text)
        AppendLE(out, c, 2);
    return out;
}
inline Bytes Utf16(const std::string& ascii) {
    Bytes out;
    for (unsigned char c : ascii)
        AppendLE(out, c, 2);
    return out;
}
inline Bytes Ansi(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace mdfw
