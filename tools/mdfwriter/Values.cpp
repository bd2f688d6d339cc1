#include "Values.h"

#include <cstdio>
#include <stdexcept>

namespace mdfw {
namespace {

// Days from 1900-01-01 to the given date (proleptic Gregorian calendar).
std::int64_t DaysSince1900(int year, int month, int day) {
    auto daysFromCivil = [](std::int64_t y, unsigned m, unsigned d) {
        y -= m <= 2;
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    };
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           daysFromCivil(1900, 1, 1);
}

}  // namespace

Bytes CharN(const std::string& text, std::size_t length) {
    Bytes out(text.begin(), text.end());
    out.resize(length, ' ');
    return out;
}

Bytes DateTime(int year, int month, int day, int hour, int minute, int second) {
    const std::uint32_t ticks =
        static_cast<std::uint32_t>((hour * 3600 + minute * 60 + second) * 300);
    Bytes out = LE(ticks, 4);
    AppendLE(out, static_cast<std::uint32_t>(DaysSince1900(year, month, day)), 4);
    return out;
}

Bytes Guid(const std::string& text) {
    unsigned v[11] = {};
    if (text.size() != 36 ||
        std::sscanf(text.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &v[0], &v[1], &v[2],
                    &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]) != 11)
        throw std::invalid_argument("not a GUID: " + text);
    Bytes out = LE(v[0], 4);
    AppendLE(out, v[1], 2);
    AppendLE(out, v[2], 2);
    for (int i = 3; i < 11; ++i)
        out.push_back(static_cast<std::uint8_t>(v[i]));
    return out;
}

std::string NumberedGuid(std::uint32_t prefix, std::uint64_t number) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-4000-8000-%012llX", prefix,
                  static_cast<unsigned long long>(number));
    return text;
}

}  // namespace mdfw
