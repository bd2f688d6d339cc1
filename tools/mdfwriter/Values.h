#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Bytes.h"

// Stored forms of SQL Server values, for building rows.
namespace mdfw {

inline std::optional<Bytes> Int(std::int32_t v) {
    return LE(static_cast<std::uint32_t>(v), 4);
}
inline std::optional<Bytes> SmallInt(std::int16_t v) {
    return LE(static_cast<std::uint16_t>(v), 2);
}
inline std::optional<Bytes> TinyInt(std::uint8_t v) {
    return LE(v, 1);
}
inline std::optional<Bytes> BigInt(std::int64_t v) {
    return LE(static_cast<std::uint64_t>(v), 8);
}
inline std::optional<Bytes> Bit(bool v) {
    return LE(v ? 1 : 0, 1);
}
inline std::optional<Bytes> NText(const std::string& ascii) {
    return Utf16(ascii);
}
inline std::optional<Bytes> NVarChar(const std::string& ascii) {
    return Utf16(ascii);
}
inline std::optional<Bytes> VarChar(const std::string& text) {
    return Ansi(text);
}
inline std::optional<Bytes> Binary(const Bytes& bytes) {
    return bytes;
}
// A char(n) value, padded with blanks.
Bytes CharN(const std::string& text, std::size_t length);
// A datetime: days since 1900-01-01, then 1/300 seconds since midnight.
Bytes DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// A uniqueidentifier from its text form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; the first three
// groups are stored little-endian.
Bytes Guid(const std::string& text);
// The GUID text with the given number in its last group, for generated ids.
std::string NumberedGuid(std::uint32_t prefix, std::uint64_t number);

}  // namespace mdfw
