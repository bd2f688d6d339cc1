#include <bit>
#include <cstdint>

#include "ByteReader.h"
#include "CrtFloatFormat.h"
#include "DataConversion.h"
#include "TextUtil.h"

namespace {

// Fixed point while the value, rounded to the type's significant digits, has fewer integer
// digits than the threshold; the exponent form from there on.
std::u16string FormatFloating(double x, int nSignificantDigits, int nExponentThreshold) {
    const int point = CrtEcvt(x, nSignificantDigits).nDecimalPoint;
    return AsciiToUtf16(point < nExponentThreshold ? CrtFormatFixed(x) : CrtFormatExponent(x));
}

}  // namespace

std::u16string CDataConversion::FloatToString(Bytes value) {
    std::uint64_t bits = 0;
    if (!ByteReader(value).U64(0, bits)) return {};
    return FormatFloating(std::bit_cast<double>(bits), 17, 18);
}

std::u16string CDataConversion::RealToString(Bytes value) {
    std::uint32_t bits = 0;
    if (!ByteReader(value).U32(0, bits)) return {};
    return FormatFloating(std::bit_cast<float>(bits), 7, 8);
}
