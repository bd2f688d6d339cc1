#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "DataConversion.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A sql_variant: base type, version byte, then the rest of the stored bytes.
Bytes Variant(std::uint8_t baseType, const Bytes& rest) {
    Bytes bytes(2 + rest.size());
    bytes[0] = baseType;
    bytes[1] = 1;
    std::copy(rest.begin(), rest.end(), bytes.begin() + 2);
    return bytes;
}

// Maximum length and collation before a character value.
const Bytes kCharHeader = {0x40, 0x00, 0x09, 0x04, 0xD0, 0x00};

Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

}  // namespace

TEST(DataConversionVariantTest, InnerValueByBaseType) {
    const struct {
        Bytes value;
        std::u16string expected;
    } cases[] = {
        {Variant(56, {0x2A, 0, 0, 0}), u"42"},
        {Variant(48, {0xFF}), u"255"},
        {Variant(52, {0xFE, 0xFF}), u"-2"},
        {Variant(127, {0, 0, 0, 0, 1, 0, 0, 0}), u"4294967296"},
        {Variant(104, {1}), u"1"},
        {Variant(104, {0}), u"0"},
        {Variant(36, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         u"03020100-0504-0706-0809-0A0B0C0D0E0F"},
        {Variant(61, {0, 0, 0, 0, 0xB0, 0x89, 0, 0}), u"07/04/1996  00:00:00"},
        {Variant(58, {0x3C, 0, 0xB0, 0x89}), u"07/04/1996  01:00:00"},
        {Variant(60, {0x20, 0xBF, 0x02, 0, 0, 0, 0, 0}), u"18.0000"},
        {Variant(122, {0x20, 0xBF, 0x02, 0}), u"18.0000"},
        {Variant(62, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), u"1.500000"},
        {Variant(59, {0, 0, 0xC0, 0x3F}), u"1.500000"},
        // decimal(4,2): precision and scale, then the sign byte and the magnitude
        {Variant(106, {4, 2, 1, 0x1A, 0x04, 0, 0}), u"10.50"},
        {Variant(108, {5, 3, 0, 0x39, 0x30, 0, 0}), u"-12.345"},
        {Variant(165, {0x08, 0x00, 0x01, 0xAB}), u"01AB"},
        {Variant(173, {0x08, 0x00, 0x00, 0xFF}), u"00FF"},
        {Variant(167, kCharHeader + Bytes{'a', 'b', 0xE9}), u"ab\u00E9"},
        {Variant(175, kCharHeader + Bytes{'x', ' '}), u"x "},
        {Variant(231, kCharHeader + Bytes{'h', 0, 'i', 0}), u"hi"},
        {Variant(239, kCharHeader + Bytes{'o', 0, 'k', 0}), u"ok"},
        // Empty strings inside a variant.
        {Variant(231, kCharHeader), u""},
        // The 2008 types: a date as it is; a time, datetime2 or datetimeoffset after its scale.
        {Variant(40, {0x6D, 0x39, 0x0B}), u"2014-12-31"},
        {Variant(41, {0, 0x63, 0xC1, 0}), u"13:45:07"},
        {Variant(42, {3, 0x33, 0x6B, 0xF3, 0x02, 0x6D, 0x39, 0x0B}), u"2014-12-31 13:45:07.123"},
        {Variant(43, {0, 0x63, 0xC1, 0, 0x6D, 0x39, 0x0B, 0, 0}), u"2014-12-31 13:45:07 +00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDataConversion::SqlVariantToString(c.value), c.expected) << int{c.value[0]};
}

// A base type without a formatter shows the bytes after the header as binary does.
TEST(DataConversionVariantTest, UnknownBaseTypesShowTheirBytes) {
    for (std::uint8_t baseType : {241, 98, 0, 255})
        EXPECT_EQ(CDataConversion::SqlVariantToString(Variant(baseType, {1, 2, 3, 4, 0xAB})),
                  u"0x01020304AB")
            << int{baseType};
}

TEST(DataConversionVariantTest, VariantsShorterThanTheirContentGiveTheEmptyText) {
    const Bytes cases[] = {
        {},
        {56},
        Variant(56, {}),
        Variant(56, {1, 2, 3}),        // no integer has 3 bytes
        Variant(36, Bytes(10, 0x11)),  // a GUID needs 16
        Variant(62, Bytes(7, 0)),
        Variant(59, Bytes(3, 0)),
        Variant(60, Bytes(3, 0)),
        Variant(60, Bytes(12, 0)),  // more than money's 8 bytes
        Variant(61, Bytes(6, 0)),
        Variant(104, {}),
        Variant(106, {}),
        Variant(106, {4}),
        Variant(106, {4, 2}),
        Variant(106, {4, 2, 1, 5}),
        Variant(165, {8}),
        Variant(173, {}),
        Variant(231, {0x40, 0, 9, 4}),
        Variant(167, {0x40}),
        Variant(239, {0x40, 0, 9, 4, 0xD0}),
        {41, 1},
        Variant(41, {7, 1, 2, 3}),
    };
    for (const Bytes& value : cases)
        EXPECT_EQ(CDataConversion::SqlVariantToString(value), u"");
}
