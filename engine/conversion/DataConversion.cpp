#include "DataConversion.h"

namespace {

// System type ids of the base types a sql_variant can hold.
enum VariantBaseType : std::uint8_t {
    kUniqueIdentifier = 36,
    kDate = 40,
    kTime = 41,
    kDateTime2 = 42,
    kDateTimeOffset = 43,
    kTinyInt = 48,
    kSmallInt = 52,
    kInt = 56,
    kSmallDateTime = 58,
    kReal = 59,
    kMoney = 60,
    kDateTime = 61,
    kFloat = 62,
    kBit = 104,
    kDecimal = 106,
    kNumeric = 108,
    kSmallMoney = 122,
    kBigInt = 127,
    kVarBinary = 165,
    kVarChar = 167,
    kBinary = 173,
    kChar = 175,
    kNVarChar = 231,
    kNChar = 239,
};

// Where the inner value starts: after the base type and version bytes, then for decimals the
// precision and scale, for times the scale, for byte strings the maximum length, for character
// strings the maximum length and the collation.
constexpr std::size_t kPlainHeader = 2;
constexpr std::size_t kTimeHeader = 3;
constexpr std::size_t kTimeScaleOffset = 2;
constexpr std::size_t kDecimalHeader = 4;
constexpr std::size_t kDecimalScaleOffset = 3;
constexpr std::size_t kBinaryHeader = 4;
constexpr std::size_t kCharHeader = 8;

}  // namespace

std::u16string CDataConversion::SqlVariantToString(Bytes value) {
    if (value.size() < kPlainHeader) return {};
    // The inner value after a header; a variant too short for its header holds none.
    auto after = [&](std::size_t header) {
        return value.size() >= header ? value.subspan(header) : Bytes{};
    };
    switch (value[0]) {
        case kUniqueIdentifier:
            return GuidToString(after(kPlainHeader));
        case kTinyInt:
        case kSmallInt:
        case kInt:
        case kBigInt:
            return IntToString(after(kPlainHeader));
        case kSmallDateTime:
        case kDateTime:
            return DateTimeToString(after(kPlainHeader));
        case kReal:
            return RealToString(after(kPlainHeader));
        case kMoney:
        case kSmallMoney:
            return MoneyToString(after(kPlainHeader));
        case kFloat:
            return FloatToString(after(kPlainHeader));
        case kBit:
            return BitToString(after(kPlainHeader));
        case kDecimal:
        case kNumeric:
            if (value.size() < kDecimalHeader) return {};
            return DecimalToString(after(kDecimalHeader), value[kDecimalScaleOffset]);
        case kVarBinary:
            return ImageToString(after(kBinaryHeader), false);
        case kBinary:
            return BinaryToHex(after(kBinaryHeader));
        case kVarChar:
            return VarCharToString(after(kCharHeader), false);
        case kChar:
            return AnsiToString(after(kCharHeader));
        case kNVarChar:
            return NVarCharToString(after(kCharHeader), false);
        case kNChar:
            return UnicodeToString(after(kCharHeader));
        case kDate:
            return DateToString(after(kPlainHeader));
        case kTime:
        case kDateTime2:
        case kDateTimeOffset: {
            if (value.size() < kTimeHeader) return {};
            const std::uint8_t scale = value[kTimeScaleOffset];
            const Bytes inner = after(kTimeHeader);
            if (value[0] == kTime) return TimeToString(inner, scale);
            if (value[0] == kDateTime2) return DateTime2ToString(inner, scale);
            return DateTimeOffsetToString(inner, scale);
        }
        default:
            return BytesToString(after(kPlainHeader));
    }
}

std::u16string CDataConversion::BytesToString(Bytes value) {
    return u"0x" + BinaryToHex(value);
}
