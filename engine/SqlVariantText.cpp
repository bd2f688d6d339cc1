#include "SqlVariantText.h"

#include "ByteReader.h"
#include "CatalogRowReader.h"
#include "TextUtil.h"

namespace {
// Byte 0 is the base type, byte 1 the variant's version; character values carry their
// maximum length and collation (bytes 2 to 7) before the characters.
constexpr std::size_t kBaseType = 0;
constexpr std::size_t kValue = 2;
constexpr std::size_t kCharacters = 8;

constexpr std::uint8_t kTinyInt = 48, kSmallInt = 52, kInt = 56, kBigInt = 127, kVarChar = 167,
                       kChar = 175, kNVarChar = 231, kNChar = 239;
}  // namespace

std::u16string SqlVariantText(std::span<const std::uint8_t> value) {
    const ByteReader reader(value);
    std::uint8_t type = 0;
    if (!reader.U8(kBaseType, type)) return {};
    const std::size_t rest = value.size() > kCharacters ? value.size() - kCharacters : 0;
    switch (type) {
        case kVarChar:
        case kChar:
            return WidenNarrowText(value.data() + kCharacters, rest);
        case kNVarChar:
        case kNChar: {
            std::u16string text;
            for (std::size_t i = kCharacters; i + 1 < value.size(); i += 2) {
                const char16_t c = static_cast<char16_t>(reader.U16Or(i));
                if (c == 0) break;
                text += c;
            }
            return text;
        }
        case kTinyInt: {
            std::uint8_t number = 0;
            return reader.U8(kValue, number) ? AsciiToUtf16(std::to_string(number)) : u"";
        }
        case kSmallInt:
            return reader.Has(kValue, 2) ? AsciiToUtf16(std::to_string(reader.I16Or(kValue))) : u"";
        case kInt:
            return reader.Has(kValue, 4) ? AsciiToUtf16(std::to_string(reader.I32Or(kValue))) : u"";
        case kBigInt: {
            std::uint64_t number = 0;
            return reader.U64(kValue, number)
                       ? AsciiToUtf16(std::to_string(static_cast<std::int64_t>(number)))
                       : u"";
        }
        default:
            return {};
    }
}
