#include "GcvtText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Print(const char* format, int precision, double value) {
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
    if (length < 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer
                                   ? static_cast<std::size_t>(length)
                                   : sizeof buffer - 1);
}

// Drops the zeros that end the fraction, keeping the decimal point itself.
void DropTrailingZeros(std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return;
    std::size_t end = text.find('e', point);
    if (end == std::string::npos) end = text.size();
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0')
        --last;
    text.erase(last, end - last);
}

}  // namespace

std::string GcvtText(double value, int digits) {
    if (digits < 1) digits = 1;
    if (digits > 40) digits = 40;
    if (!std::isfinite(value)) return Print("%.*g", digits, value);

    // The exponent after rounding to the requested digits decides the notation.
    const std::string scientific = Print("%.*e", digits - 1, value);
    const std::size_t e = scientific.find('e');
    if (e == std::string::npos || e + 2 >= scientific.size()) return scientific;
    const int exponent = std::atoi(scientific.c_str() + e + 1);

    std::string text;
    if (exponent < -1 || exponent > digits - 1) {
        // The run time prints at least three exponent digits.
        text = scientific.substr(0, e + 2);
        const std::string exponentDigits = scientific.substr(e + 2);
        if (exponentDigits.size() < 3) text.append(3 - exponentDigits.size(), '0');
        text += exponentDigits;
    } else {
        text = Print("%.*f", digits - 1 - exponent, value);
    }
    DropTrailingZeros(text);
    return text;
}
