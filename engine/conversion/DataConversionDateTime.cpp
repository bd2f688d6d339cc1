#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "ByteReader.h"
#include "DataConversion.h"
#include "TextUtil.h"

namespace {

// Days from 0001-01-01 to 1900-01-01, the day every stored day count starts from.
constexpr std::int64_t kDaysTo1900 = 693595;
constexpr std::int64_t kDaysPer400Years = 146097;
constexpr std::int64_t kDaysPer100Years = 36524;
constexpr std::int64_t kDaysPer4Years = 1461;
constexpr std::int64_t kDaysPerYear = 365;
constexpr int kTicksPerSecond = 300;

struct CalendarDate {
    int nYear;
    int nMonth;
    int nDay;
};

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The proleptic Gregorian date of a day count from 1900-01-01; none outside the years 1 to
// 9999, which is all the date text can show.
std::optional<CalendarDate> DateFromDayCount(std::int64_t dayCount) {
    const std::int64_t n = dayCount + kDaysTo1900;
    if (n < 0) return std::nullopt;
    const std::int64_t a = n / kDaysPer400Years;
    std::int64_t r = n % kDaysPer400Years;
    const std::int64_t b = std::min<std::int64_t>(r / kDaysPer100Years, 3);
    r -= kDaysPer100Years * b;
    const std::int64_t c = r / kDaysPer4Years;
    r -= kDaysPer4Years * c;
    const std::int64_t e = std::min<std::int64_t>(r / kDaysPerYear, 3);
    r -= kDaysPerYear * e;
    const std::int64_t year = 400 * a + 100 * b + 4 * c + e + 1;
    if (year > 9999) return std::nullopt;

    static constexpr int kMonthStarts[2][13] = {
        {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
        {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
    const int* starts = kMonthStarts[IsLeapYear(year) ? 1 : 0];
    int month = 0;
    while (month < 11 && starts[month + 1] <= r)
        ++month;
    return CalendarDate{static_cast<int>(year), month + 1, static_cast<int>(r - starts[month] + 1)};
}

}  // namespace

std::u16string CDataConversion::DateTimeToString(Bytes value) {
    const ByteReader reader(value);
    std::int64_t dayCount = 0;
    std::int64_t seconds = 0;
    if (value.size() == 8) {
        const std::int32_t ticks = reader.I32Or(0);
        // A time before midnight cannot be stored; such a value is damaged.
        if (ticks < 0) return {};
        dayCount = reader.I32Or(4);
        seconds = ticks / kTicksPerSecond;
    } else if (value.size() == 4) {
        dayCount = reader.U16Or(2);
        seconds = std::int64_t{reader.U16Or(0)} * 60;
    } else {
        return {};
    }
    const std::optional<CalendarDate> date = DateFromDayCount(dayCount);
    if (!date) return {};

    // Only a damaged value has hours past the end of its day; each field prints from its low
    // 8 bits only.
    const std::int64_t minutes = seconds / 60;
    const int second = static_cast<int>(seconds % 60) & 0xFF;
    const int minute = static_cast<int>(minutes % 60) & 0xFF;
    const int hour = static_cast<int>(minutes / 60) & 0xFF;
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d  %02d:%02d:%02d", date->nMonth, date->nDay,
                  date->nYear, hour, minute, second);
    return AsciiToUtf16(text);
}
