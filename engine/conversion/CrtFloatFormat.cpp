#include "CrtFloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxSignificantDigits = 17;
constexpr int kDecimals = 6;

// |x| rounded to 17 significant digits (correctly, as the standard library does it).
CrtDigits SeventeenDigits(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", kMaxSignificantDigits - 1, std::fabs(x));
    // buffer: "d.dddddddddddddddde+XX"
    CrtDigits result;
    result.strDigits += buffer[0];
    result.strDigits.append(buffer + 2, kMaxSignificantDigits - 1);
    result.nDecimalPoint = std::atoi(buffer + 2 + kMaxSignificantDigits) + 1;
    return result;
}

// Keeps the first nKeep digits, rounding half up on the digit text; a carry out of the first
// digit moves the point. nKeep may be 0 or negative (all digits dropped).
void RoundHalfUp(CrtDigits& value, int nKeep) {
    std::string& digits = value.strDigits;
    if (nKeep >= static_cast<int>(digits.size())) return;
    const bool roundUp = nKeep >= 0 && digits[nKeep] >= '5';
    digits.resize(nKeep > 0 ? nKeep : 0);
    if (!roundUp) return;
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i)
        digits[i] = '0';
    if (i >= 0) {
        ++digits[i];
    } else {
        digits.insert(digits.begin(), '1');
        ++value.nDecimalPoint;
    }
}

std::string NonFiniteText(double x) {
    if (std::isinf(x)) return std::signbit(x) ? "-1.#INF00" : "1.#INF00";
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof x);
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
    constexpr std::uint64_t kIndefinite = 0xFFF8000000000000ull;
    if (bits == kIndefinite) return "-1.#IND00";
    const std::string text = (bits & kQuietBit) ? "1.#QNAN0" : "1.#SNAN0";
    return std::signbit(x) ? "-" + text : text;
}

}  // namespace

CrtDigits CrtEcvt(double x, int nDigits) {
    if (!std::isfinite(x)) return {"", 1};
    CrtDigits value = SeventeenDigits(x);
    RoundHalfUp(value, nDigits);
    value.strDigits.resize(nDigits, '0');
    return value;
}

std::string CrtFormatFixed(double x) {
    if (!std::isfinite(x)) return NonFiniteText(x);
    CrtDigits value = SeventeenDigits(x);
    RoundHalfUp(value, value.nDecimalPoint + kDecimals);
    const std::string& digits = value.strDigits;
    const int point = value.nDecimalPoint;
    // Digit at place p (0 is the first significant digit); zeros outside the digits.
    auto digitAt = [&](int p) {
        return p >= 0 && p < static_cast<int>(digits.size()) ? digits[p] : '0';
    };
    std::string text = std::signbit(x) ? "-" : "";
    if (point <= 0) text += '0';
    for (int p = 0; p < point; ++p)
        text += digitAt(p);
    text += '.';
    for (int p = point; p < point + kDecimals; ++p)
        text += digitAt(p);
    return text;
}

std::string CrtFormatExponent(double x) {
    if (!std::isfinite(x)) return NonFiniteText(x);
    const CrtDigits value = CrtEcvt(x, kDecimals + 1);
    const int exponent = x == 0 ? 0 : value.nDecimalPoint - 1;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string text = std::signbit(x) ? "-" : "";
    text += value.strDigits[0];
    text += '.';
    text += value.strDigits.substr(1);
    return text + buffer;
}

std::string CrtGcvt(double x, int nDigits) {
    if (!std::isfinite(x)) return NonFiniteText(x);
    if (nDigits < 1) nDigits = 1;
    const CrtDigits value = CrtEcvt(x, std::min(nDigits, kMaxSignificantDigits));
    std::string digits = value.strDigits;
    const int exponent = x == 0 ? 0 : value.nDecimalPoint - 1;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    std::string text = std::signbit(x) ? "-" : "";
    if (exponent < -1 || exponent > nDigits - 1) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "e%c%03d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        text += digits.empty() ? '0' : digits[0];
        text += '.';
        if (digits.size() > 1) text += digits.substr(1);
        return text + buffer;
    }
    if (exponent < 0) return text + "0." + digits;
    const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() < integerDigits) digits.resize(integerDigits, '0');
    return text + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}
