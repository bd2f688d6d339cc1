#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DataConversion.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The low `width` bytes of value, little-endian.
Bytes LittleEndian(std::uint64_t value, std::size_t width) {
    Bytes bytes;
    for (std::size_t i = 0; i < width; ++i)
        bytes.push_back(i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
    return bytes;
}

// A decimal value: the sign byte (0 negative) and the magnitude's 32-bit words, lowest first.
Bytes Decimal(bool negative, std::vector<std::uint32_t> words) {
    Bytes bytes{static_cast<std::uint8_t>(negative ? 0 : 1)};
    for (std::uint32_t word : words) {
        const Bytes part = LittleEndian(word, 4);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

struct Case {
    Bytes value;
    std::u16string expected;
};

}  // namespace

TEST(DataConversionNumbersTest, Money) {
    const Case cases[] = {
        {LittleEndian(0, 8), u"0.0000"},
        {LittleEndian(1, 8), u"0.0001"},
        {LittleEndian(~0ull, 8), u"-0.0001"},
        {LittleEndian(123, 8), u"0.0123"},
        {LittleEndian(123456, 8), u"12.3456"},
        {LittleEndian(180000, 8), u"18.0000"},
        {LittleEndian(0x8000000000000000ull, 8), u"-922337203685477.5808"},
        {LittleEndian(0x7FFFFFFFFFFFFFFFull, 8), u"922337203685477.5807"},
        {LittleEndian(static_cast<std::uint64_t>(-1234567), 8), u"-123.4567"},
        // smallmoney
        {LittleEndian(0x80000000u, 4), u"-214748.3648"},
        {LittleEndian(0x7FFFFFFFu, 4), u"214748.3647"},
        {LittleEndian(0xFFFFFFFFu, 4), u"-0.0001"},
        {LittleEndian(10000, 4), u"1.0000"},
        // Widths money does not have: damaged, never read beyond.
        {{}, u""},
        {LittleEndian(1, 3), u""},
        {LittleEndian(1, 5), u""},
        {LittleEndian(1, 9), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDataConversion::MoneyToString(c.value), c.expected)
            << c.value.size() << " bytes";
}

TEST(DataConversionNumbersTest, DecimalPlacesTheScaleOnEveryWidth) {
    struct DecimalCase {
        Bytes value;
        std::uint8_t scale;
        std::u16string expected;
    };
    const DecimalCase cases[] = {
        {Decimal(false, {5}), 2, u"0.05"},
        {Decimal(true, {5}), 2, u"-0.05"},
        {Decimal(true, {12}), 2, u"-0.12"},
        {Decimal(false, {0}), 2, u"0.00"},
        {Decimal(false, {0}), 3, u"0.000"},
        {Decimal(false, {7}), 0, u"7"},
        {Decimal(false, {0}), 0, u"0"},
        {Decimal(true, {7}), 0, u"-7"},
        {Decimal(true, {0}), 2, u"-0.00"},  // the sign byte alone decides the sign
        {Decimal(false, {1050}), 2, u"10.50"},
        {Decimal(false, {123}), 3, u"0.123"},
        {Decimal(false, {0xFFFFFFFF}), 0, u"4294967295"},
        // 8-byte magnitude
        {Decimal(false, {0x73CE2FF2, 0xB3A}), 4, u"1234567890.1234"},
        {Decimal(true, {0xFFFFFFFF, 0xFFFFFFFF}), 5, u"-184467440737095.51615"},
        // 12-byte magnitude: upper words zero print like the 4-byte form
        {Decimal(false, {5, 0, 0}), 2, u"0.05"},
        {Decimal(false, {0, 0, 1}), 0, u"18446744073709551616"},
        {Decimal(false, {0, 0, 1}), 20, u"0.18446744073709551616"},
        // 16-byte magnitude
        {Decimal(false, {0, 0, 0, 1}), 0, u"79228162514264337593543950336"},
        {Decimal(false, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), 0,
         u"340282366920938463463374607431768211455"},
        {Decimal(true, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), 38,
         u"-3.40282366920938463463374607431768211455"},
        {Decimal(false, {1000000000, 0, 0, 0}), 9, u"1.000000000"},
    };
    for (const DecimalCase& c : cases)
        EXPECT_EQ(CDataConversion::DecimalToString(c.value, c.scale), c.expected)
            << c.value.size() << " bytes, scale " << int{c.scale};

    // Widths without a magnitude: damaged values give the empty text.
    for (std::size_t width : {0, 1, 4, 6, 8, 16, 18})
        EXPECT_EQ(CDataConversion::DecimalToString(Bytes(width, 1), 2), u"") << width;
}

TEST(DataConversionNumbersTest, IntegersByWidth) {
    const Case cases[] = {
        {{0xFF}, u"255"},
        {{0}, u"0"},
        {LittleEndian(0xFFFF, 2), u"-1"},
        {LittleEndian(0x7FFF, 2), u"32767"},
        {LittleEndian(0x8000, 2), u"-32768"},
        {LittleEndian(0x80000000u, 4), u"-2147483648"},
        {LittleEndian(10248, 4), u"10248"},
        {LittleEndian(1ull << 40, 8), u"1099511627776"},
        {LittleEndian(0x8000000000000000ull, 8), u"-9223372036854775808"},
        {LittleEndian(0x7FFFFFFFFFFFFFFFull, 8), u"9223372036854775807"},
        {{}, u""},
        {LittleEndian(1, 3), u""},
        {LittleEndian(1, 16), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDataConversion::IntToString(c.value), c.expected) << c.value.size() << " bytes";
}

TEST(DataConversionNumbersTest, Bit) {
    const Case cases[] = {{{0}, u"0"}, {{1}, u"1"}, {{0x80}, u"1"}, {{}, u""}};
    for (const Case& c : cases)
        EXPECT_EQ(CDataConversion::BitToString(c.value), c.expected);
}

TEST(DataConversionNumbersTest, GuidReversesTheFirstThreeGroups) {
    const Case cases[] = {
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
          0xFF},
         u"33221100-5544-7766-8899-AABBCCDDEEFF"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         u"03020100-0504-0706-0809-0A0B0C0D0E0F"},
        {Bytes(16, 0), u"00000000-0000-0000-0000-000000000000"},
        {Bytes(15, 0xAB), u""},
        {{}, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDataConversion::GuidToString(c.value), c.expected);
}
