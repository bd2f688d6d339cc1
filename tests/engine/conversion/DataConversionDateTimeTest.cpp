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
