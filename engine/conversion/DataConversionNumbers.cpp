#include <array>
#include <charconv>

#include "ByteReader.h"
#include "DataConversion.h"
#include "TextUtil.h"

namespace {

constexpr std::size_t kMoneyDecimals = 4;

template <typename Integer>
std::string DecimalDigits(Integer value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The decimal digits of an unsigned little-endian integer of 32-bit words, without leading
// zeros (none for zero). Long division by 10^9 keeps every width exact.
std::string MagnitudeDigits(std::array<std::uint32_t, 4> words, std::size_t count) {
    constexpr std::uint32_t kChunk = 1000000000;
    std::string digits;
    auto isZero = [&] {
        for (std::size_t i = 0; i < count; ++i)
            if (words[i] != 0) return false;
        return true;
    };
    while (!isZero()) {
        std::uint64_t remainder = 0;
        for (std::size_t i = count; i-- > 0;) {
            const std::uint64_t current = remainder << 32 | words[i];
            words[i] = static_cast<std::uint32_t>(current / kChunk);
            remainder = current % kChunk;
        }
        // Nine digits of this chunk, lowest first; the leading zeros are trimmed at the end.
        for (int k = 0; k < 9; ++k) {
            digits += static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return std::string(digits.rbegin(), digits.rend());
}

}  // namespace

std::u16string CDataConversion::MoneyToString(Bytes value) {
    if (value.size() != 4 && value.size() != 8) return {};
    const ByteReader reader(value);
    std::uint64_t bits = 0;
    const std::int64_t units =
        reader.U64(0, bits) ? static_cast<std::int64_t>(bits) : std::int64_t{reader.I32Or(0)};
    // Negated as unsigned, so that the most negative money value has its magnitude too.
    const std::uint64_t magnitude =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string digits = DecimalDigits(magnitude);
    if (digits.size() <= kMoneyDecimals) digits.insert(0, kMoneyDecimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - kMoneyDecimals, 1, '.');
    return AsciiToUtf16(units < 0 ? "-" + digits : digits);
}

std::u16string CDataConversion::DecimalToString(Bytes value, std::uint8_t nScale) {
    if (value.size() != 5 && value.size() != 9 && value.size() != 13 && value.size() != 17)
        return {};
    const ByteReader reader(value);
    const std::size_t wordCount = (value.size() - 1) / 4;
    std::array<std::uint32_t, 4> words{};
    for (std::size_t i = 0; i < wordCount; ++i)
        words[i] = reader.U32Or(1 + 4 * i);
    std::string digits = MagnitudeDigits(words, wordCount);

    const std::size_t scale = nScale;
    std::string text;
    if (scale == 0)
        text = digits.empty() ? "0" : digits;
    else if (digits.size() > scale)
        text = digits.insert(digits.size() - scale, 1, '.');
    else
        text = "0." + std::string(scale - digits.size(), '0') + digits;
    const bool negative = value[0] == 0;
    return AsciiToUtf16(negative ? "-" + text : text);
}

std::optional<std::int64_t> CDataConversion::IntValue(Bytes value) {
    const ByteReader reader(value);
    switch (value.size()) {
        case 1:
            return value[0];
        case 2:
            return reader.I16Or(0);
        case 4:
            return reader.I32Or(0);
        case 8: {
            std::uint64_t bits = 0;
            reader.U64(0, bits);
            return static_cast<std::int64_t>(bits);
        }
        default:
            return std::nullopt;
    }
}

std::u16string CDataConversion::IntToString(Bytes value) {
    const std::optional<std::int64_t> number = IntValue(value);
    return number ? AsciiToUtf16(DecimalDigits(*number)) : std::u16string();
}

std::u16string CDataConversion::BitToString(Bytes value) {
    if (value.empty()) return {};
    return value[0] != 0 ? u"1" : u"0";
}

std::u16string CDataConversion::GuidToString(Bytes value) {
    constexpr std::size_t kGuidBytes = 16;
    if (value.size() < kGuidBytes) return {};
    // The first three groups are little-endian numbers; the last eight bytes print as stored.
    constexpr std::array<std::size_t, kGuidBytes> kOrder = {3, 2, 1,  0,  5,  4,  7,  6,
                                                            8, 9, 10, 11, 12, 13, 14, 15};
    constexpr char kHex[] = "0123456789ABCDEF";
    // Sized once: the views render millions of these.
    std::u16string text(2 * kGuidBytes + 4, u'-');
    std::size_t at = 0;
    for (std::size_t i = 0; i < kGuidBytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
        const std::uint8_t byte = value[kOrder[i]];
        text[at++] = static_cast<char16_t>(kHex[byte >> 4]);
        text[at++] = static_cast<char16_t>(kHex[byte & 0xF]);
    }
    return text;
}
