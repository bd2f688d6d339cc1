#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Conversions between the engine's UTF-16 text, UTF-8 and file-system paths.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// ASCII only: for fixed names and numbers printed by the engine itself.
std::u16string AsciiToUtf16(std::string_view text);
// Whether two texts are equal with ASCII letter case aside.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
inline std::u16string DecimalText(std::uint64_t value) {
    return AsciiToUtf16(std::to_string(value));
}

inline std::filesystem::path PathFromText(const std::u16string& text) {
    return std::filesystem::path(Utf16ToUtf8(text));
}
inline std::u16string TextFromPath(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

// The platform's path separator as text.
inline constexpr char16_t kPathSeparator = u'/';
