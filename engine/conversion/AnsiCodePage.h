#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The ANSI code page stands in for the one of the running Windows thread: every 8-bit text the
// engine renders (stored char, varchar and text values) is read in it. It is process-wide and
// starts as Windows-1252; the single-byte Windows code pages can be chosen.
inline constexpr unsigned kDefaultAnsiCodePage = 1252;

unsigned GetAnsiCodePage();
// False, with the setting unchanged, for a code page the engine has no table for.
bool SetAnsiCodePage(unsigned nCodePage);

// The bytes in the current ANSI code page as UTF-16, one character per byte (a zero byte
// gives U+0000; callers end texts where they need to).
std::u16string AnsiBytesToUtf16(std::span<const std::uint8_t> bytes);

// The characters of bytes 0x80 to 0xFF of a code page; the lower half is ASCII in all of them.
using AnsiUpperHalf = std::array<char16_t, 128>;
// The table of a supported code page, or null.
const AnsiUpperHalf* FindAnsiUpperHalf(unsigned nCodePage);
