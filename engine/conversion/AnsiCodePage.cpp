#include "AnsiCodePage.h"

namespace {
unsigned g_nAnsiCodePage = kDefaultAnsiCodePage;
}  // namespace

unsigned GetAnsiCodePage() {
    return g_nAnsiCodePage;
}

bool SetAnsiCodePage(unsigned nCodePage) {
    if (!FindAnsiUpperHalf(nCodePage)) return false;
    g_nAnsiCodePage = nCodePage;
    return true;
}

std::u16string AnsiBytesToUtf16(std::span<const std::uint8_t> bytes) {
    const AnsiUpperHalf& upper = *FindAnsiUpperHalf(g_nAnsiCodePage);
    std::u16string text;
    text.reserve(bytes.size());
    for (std::uint8_t byte : bytes)
        text += byte < 0x80 ? static_cast<char16_t>(byte) : upper[byte - 0x80];
    return text;
}
