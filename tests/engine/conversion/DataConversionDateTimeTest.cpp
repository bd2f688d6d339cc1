#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DataConversion.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A stored datetime: ticks of 1/300 second in the low half, days from 1900-01-01 in the high.
Bytes DateTime(std::int32_t days, std::int32_t ticks) {
    Bytes bytes;
    for (std::uint32_t part : {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(days)})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(part >> (8 * i)));
    return bytes;
}

// A stored smalldatetime: minutes in the low half, days in the high.
Bytes SmallDateTime(std::uint16_t days, std::uint16_t minutes) {
    return {static_cast<std::uint8_t>(minutes), static_cast<std::uint8_t>(minutes >> 8),
            static_cast<std::uint8_t>(days), static_cast<std::uint8_t>(days >> 8)};
}

constexpr std::int32_t kTicksPerDay = 24 * 60 * 60 * 300;

}  // namespace

TEST(DataConversionDateTimeTest, DatesAndTimes) {
    const struct {
        Bytes value;
        std::u16string expected;
    } cases[] = {
        {DateTime(0, 0), u"01/01/1900  00:00:00"},
        {DateTime(-53690, 0), u"01/01/1753  00:00:00"},
        {DateTime(2958463, kTicksPerDay - 1), u"12/31/9999  23:59:59"},
        {DateTime(0, 300), u"01/01/1900  00:00:01"},
        {DateTime(0, 299), u"01/01/1900  00:00:00"},
        {DateTime(0, 300 * 3661 + 150), u"01/01/1900  01:01:01"},
        {DateTime(59, 0), u"03/01/1900  00:00:00"},  // 1900 has no 29 February
        {DateTime(58, 0), u"02/28/1900  00:00:00"},
        {DateTime(36583, 0), u"02/29/2000  00:00:00"},
        {DateTime(36523, 0), u"12/31/1999  00:00:00"},
        {DateTime(-1, 0), u"12/31/1899  00:00:00"},
        {SmallDateTime(0, 0), u"01/01/1900  00:00:00"},
        {SmallDateTime(65535, 1439), u"06/06/2079  23:59:00"},
        {SmallDateTime(35248, 61), u"07/04/1996  01:01:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDataConversion::DateTimeToString(c.value), c.expected);
}

TEST(DataConversionDateTimeTest, DamagedValuesGiveTheEmptyText) {
    const Bytes cases[] = {
        {},
        Bytes(2, 0),
        Bytes(6, 0),
        Bytes(9, 0),
        DateTime(0, -1),       // a time before midnight
        DateTime(-693596, 0),  // before the year 1
        DateTime(2958464, 0),  // the year 10000
        DateTime(0x7FFFFFFF, 0),
        DateTime(-0x7FFFFFFF - 1, 0),
    };
    for (const Bytes& value : cases)
        EXPECT_EQ(CDataConversion::DateTimeToString(value), u"");
}

TEST(DataConversionDateTimeTest, TimesPastTheDayKeepTheirLowBits) {
    // 300 hours: a damaged tick count; the hour prints from its low 8 bits.
    EXPECT_EQ(CDataConversion::DateTimeToString(DateTime(0, 300 * 3600 * 300)),
              u"01/01/1900  44:00:00");
    EXPECT_EQ(CDataConversion::DateTimeToString(SmallDateTime(0, 65535)), u"01/01/1900  68:15:00");
}

namespace {
// n bytes of a number, lowest first.
Bytes LittleEndian(std::uint64_t value, std::size_t n) {
    Bytes bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Days since 0001-01-01 of 2014-12-31, and 13:45:07 in whole seconds.
constexpr std::uint64_t kNewYearsEve2014 = 735597;
constexpr std::uint64_t kAfternoon = 13 * 3600 + 45 * 60 + 7;
}  // namespace

// SQL Server 2008's date and time types in the ISO forms its own conversion to text gives: the
// scale sets how many decimals the seconds show and how wide the time part is.
TEST(DataConversionDateTimeTest, Sql2008DateAndTimeTypes) {
    using C = CDataConversion;
    EXPECT_EQ(C::DateToString(LittleEndian(kNewYearsEve2014, 3)), u"2014-12-31");
    EXPECT_EQ(C::DateToString(LittleEndian(0, 3)), u"0001-01-01");
    EXPECT_EQ(C::DateToString(LittleEndian(3652058, 3)), u"9999-12-31");

    const struct {
        std::uint8_t scale;
        Bytes time;
        std::u16string text;
    } times[] = {
        {7, LittleEndian(kAfternoon * 10000000 + 1234567, 5), u"13:45:07.1234567"},
        {3, LittleEndian(kAfternoon * 1000 + 12, 4), u"13:45:07.012"},
        {1, LittleEndian(kAfternoon * 10 + 5, 3), u"13:45:07.5"},
        {0, LittleEndian(kAfternoon, 3), u"13:45:07"},
        {0, LittleEndian(0, 3), u"00:00:00"},
        {5, LittleEndian(86400ull * 100000 - 1, 5), u"23:59:59.99999"},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(int{t.scale});
        EXPECT_EQ(C::TimeToString(t.time, t.scale), t.text);
        const Bytes dateTime2 = t.time + LittleEndian(kNewYearsEve2014, 3);
        EXPECT_EQ(C::DateTime2ToString(dateTime2, t.scale), u"2014-12-31 " + t.text);
    }

    // datetimeoffset keeps the moment in UTC and shows it at its offset, across midnight too.
    const struct {
        Bytes value;
        std::uint8_t scale;
        std::u16string text;
    } offsets[] = {
        {LittleEndian((11 * 3600 + 45 * 60 + 7) * 10000000ull + 1234567, 5) +
             LittleEndian(kNewYearsEve2014, 3) + LittleEndian(120, 2),
         7, u"2014-12-31 13:45:07.1234567 +02:00"},
        {LittleEndian(20 * 3600, 3) + LittleEndian(kNewYearsEve2014, 3) + LittleEndian(330, 2), 0,
         u"2015-01-01 01:30:00 +05:30"},
        {LittleEndian(7 * 3600, 3) + LittleEndian(kNewYearsEve2014 + 1, 3) +
             LittleEndian(static_cast<std::uint16_t>(-480), 2),
         0, u"2014-12-31 23:00:00 -08:00"},
        {LittleEndian(0, 3) + LittleEndian(kNewYearsEve2014, 3) + LittleEndian(0, 2), 0,
         u"2014-12-31 00:00:00 +00:00"},
    };
    for (const auto& o : offsets)
        EXPECT_EQ(C::DateTimeOffsetToString(o.value, o.scale), o.text);
}

// Bytes that hold no such value (a width the scale does not give, a time past its day, a day
// past 9999-12-31) give the empty text.
TEST(DataConversionDateTimeTest, DamagedSql2008DateAndTimeValuesGiveTheEmptyText) {
    using C = CDataConversion;
    EXPECT_EQ(C::DateToString(Bytes(2, 0)), u"");
    EXPECT_EQ(C::DateToString(LittleEndian(3652059, 3)), u"");
    EXPECT_EQ(C::TimeToString(Bytes(5, 0), 2), u"");
    EXPECT_EQ(C::TimeToString(Bytes(5, 0), 8), u"");
    EXPECT_EQ(C::TimeToString(LittleEndian(86400, 3), 0), u"");
    EXPECT_EQ(C::DateTime2ToString(Bytes(5, 0), 0), u"");
    EXPECT_EQ(C::DateTime2ToString(LittleEndian(0, 3) + LittleEndian(3652059, 3), 0), u"");
    EXPECT_EQ(C::DateTimeOffsetToString(Bytes(6, 0), 0), u"");
    // Before 0001-01-01 once the offset is applied.
    EXPECT_EQ(C::DateTimeOffsetToString(Bytes(6, 0) + LittleEndian(static_cast<std::uint16_t>(-60), 2), 0),
              u"");
}
