#include "CatalogValues.h"

std::vector<std::uint8_t> TakeBytes(const RecordItem& item) {
    if (!item.IsValueFile()) return item.bytes;
    std::vector<std::uint8_t> content;
    if (!ReadValueFile(item.ValueFilePath(), content)) content.clear();
    return content;
}

std::u16string TakeUnicodeText(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    return text;
}

std::u16string TakeAnsiText(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    for (std::uint8_t byte : bytes) {
        if (byte == 0) break;
        text += static_cast<char16_t>(byte);
    }
    return text;
}
