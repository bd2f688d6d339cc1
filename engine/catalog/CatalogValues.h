#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "RecordFile.h"

// How the catalog readers take the values of a system table's record-file row.

// A number: the value's bytes copied little-endian into a zeroed field of T's width; bytes
// beyond that width are not taken, and an empty value gives 0. A value held in a value file
// is no number and gives 0 too.
template <class T>
T TakeNumber(const RecordItem& item) {
    static_assert(std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;
    if (item.IsValueFile()) return 0;
    Unsigned value = 0;
    const std::size_t count = std::min(item.bytes.size(), sizeof(T));
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<Unsigned>(Unsigned{item.bytes[i]} << (8 * i));
    return static_cast<T>(value);
}

// The value's bytes; for an item kept in a value file, that file's content (none when it
// cannot be read).
std::vector<std::uint8_t> TakeBytes(const RecordItem& item);

// UTF-16LE text up to the first NUL character (sysname, nvarchar).
std::u16string TakeUnicodeText(std::span<const std::uint8_t> bytes);
// 8-bit text up to the first NUL byte, each byte widened to one UTF-16 character (char).
std::u16string TakeAnsiText(std::span<const std::uint8_t> bytes);
