#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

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

constexpr std::uint8_t kMaxTimeScale = 7;
constexpr std::size_t kDateBytes = 3;
constexpr std::size_t kOffsetBytes = 2;
constexpr std::int64_t kSecondsPerDay = 86400;
// 9999-12-31, the last day a date can hold, counted from 0001-01-01.
constexpr std::int64_t kLastDay = 3652058;

// The bytes a time part of this scale takes.
constexpr std::size_t TimeBytes(std::uint8_t scale) {
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

std::int64_t UnitsPerSecond(std::uint8_t scale) {
    std::int64_t units = 1;
    for (std::uint8_t i = 0; i < scale; ++i)
        units *= 10;
    return units;
}

std::int64_t UnitsPerDay(std::uint8_t scale) {
    return kSecondsPerDay * UnitsPerSecond(scale);
}

// An unsigned little-endian number of up to 5 bytes.
std::int64_t Unsigned(CDataConversion::Bytes bytes) {
    std::int64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

// A moment as days since 0001-01-01 and units of the scale since midnight.
struct Moment {
    std::int64_t nDays;
    std::int64_t nUnits;
};

std::string DateText(std::int64_t days) {
    const std::optional<CalendarDate> date = DateFromDayCount(days - kDaysTo1900);
    if (!date) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->nYear, date->nMonth, date->nDay);
    return text;
}

// "hh:mm:ss", then a point and as many digits as the scale gives.
std::string TimeText(std::int64_t units, std::uint8_t scale) {
    const std::int64_t perSecond = UnitsPerSecond(scale);
    const std::int64_t seconds = units / perSecond;
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    std::string time = text;
    if (scale > 0) {
        const std::string fraction = std::to_string(units % perSecond);
        time += '.' + std::string(scale - fraction.size(), '0') + fraction;
    }
    return time;
}

// The time part and, after it, the date of a datetime2 or datetimeoffset value, which has
// trailing bytes more after them; none when the bytes are not that or name no moment.
std::optional<Moment> ReadMoment(CDataConversion::Bytes value, std::uint8_t scale,
                                 std::size_t trailing) {
    const std::size_t timeBytes = TimeBytes(scale);
    if (scale > kMaxTimeScale || value.size() != timeBytes + kDateBytes + trailing)
        return std::nullopt;
    const Moment moment{Unsigned(value.subspan(timeBytes, kDateBytes)),
                        Unsigned(value.first(timeBytes))};
    if (moment.nDays > kLastDay || moment.nUnits >= UnitsPerDay(scale)) return std::nullopt;
    return moment;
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

std::u16string CDataConversion::DateToString(Bytes value) {
    if (value.size() != kDateBytes) return {};
    return AsciiToUtf16(DateText(Unsigned(value)));
}

std::u16string CDataConversion::TimeToString(Bytes value, std::uint8_t nScale) {
    if (nScale > kMaxTimeScale || value.size() != TimeBytes(nScale)) return {};
    const std::int64_t units = Unsigned(value);
    if (units >= UnitsPerDay(nScale)) return {};
    return AsciiToUtf16(TimeText(units, nScale));
}

std::u16string CDataConversion::DateTime2ToString(Bytes value, std::uint8_t nScale) {
    const std::optional<Moment> moment = ReadMoment(value, nScale, 0);
    if (!moment) return {};
    const std::string date = DateText(moment->nDays);
    if (date.empty()) return {};
    return AsciiToUtf16(date + " " + TimeText(moment->nUnits, nScale));
}

std::u16string CDataConversion::DateTimeOffsetToString(Bytes value, std::uint8_t nScale) {
    const std::optional<Moment> utc = ReadMoment(value, nScale, kOffsetBytes);
    if (!utc) return {};
    const auto offset =
        static_cast<std::int16_t>(ByteReader(value).U16Or(value.size() - kOffsetBytes));
    // SQL Server keeps the moment in UTC and shows it at its own offset.
    const std::int64_t perDay = UnitsPerDay(nScale);
    const std::int64_t local =
        utc->nDays * perDay + utc->nUnits + std::int64_t{offset} * 60 * UnitsPerSecond(nScale);
    if (local < 0) return {};
    const std::string date = DateText(local / perDay);
    if (date.empty()) return {};
    const int minutes = offset < 0 ? -offset : offset;
    char zone[16];
    std::snprintf(zone, sizeof zone, " %c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return AsciiToUtf16(date + " " + TimeText(local % perDay, nScale) + zone);
}
