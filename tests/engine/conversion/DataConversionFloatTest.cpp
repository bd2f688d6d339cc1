#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "CrtFloatFormat.h"
#include "DataConversion.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename Number>
Bytes Stored(Number value) {
    const auto bits =
        std::bit_cast<std::conditional_t<sizeof(Number) == 8, std::uint64_t, std::uint32_t>>(value);
    Bytes bytes;
    for (std::size_t i = 0; i < sizeof bits; ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return bytes;
}

}  // namespace

TEST(DataConversionFloatTest, FloatSwitchesToTheExponentFromEighteenIntegerDigits) {
    const struct {
        double value;
        std::u16string expected;
    } cases[] = {
        {1.5, u"1.500000"},
        {-2.25, u"-2.250000"},
        {0.0, u"0.000000"},
        {1e16, u"10000000000000000.000000"},
        {99999999999999984.0, u"99999999999999984.000000"},
        {1e17, u"1.000000e+017"},
        {-1e17, u"-1.000000e+017"},
        {123456789012345678901.0, u"1.234568e+020"},
        {std::numeric_limits<double>::max(), u"1.797693e+308"},
        {1e-7, u"0.000000"},
        {6e-7, u"0.000001"},
        {-1e-7, u"-0.000000"},
        // Only 17 significant digits, the rest filled with zeros.
        {123456789012.345678, u"123456789012.345670"},
        // Rounding of those digits goes half up: 0.1000035 has the digits 10000350000000000.
        {0.1000035, u"0.100004"},
        {std::numeric_limits<double>::infinity(), u"1.#INF00"},
        {-std::numeric_limits<double>::infinity(), u"-1.#INF00"},
        {std::numeric_limits<double>::quiet_NaN(), u"1.#QNAN0"},
        {std::bit_cast<double>(0xFFF8000000000000ull), u"-1.#IND00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDataConversion::FloatToString(Stored(c.value)), c.expected) << c.value;
}

TEST(DataConversionFloatTest, RealSwitchesToTheExponentFromEightIntegerDigits) {
    const struct {
        float value;
        std::u16string expected;
    } cases[] = {
        {9999999.0f, u"9999999.000000"},
        {12345678.0f, u"1.234568e+007"},
        {-12345678.0f, u"-1.234568e+007"},
        // 99999992 rounds to 9999999 at seven digits but still has eight before the point.
        {99999992.0f, u"9.999999e+007"},
        {0.1f, u"0.100000"},
        {18.0f, u"18.000000"},
        {-1.5f, u"-1.500000"},
        {std::numeric_limits<float>::max(), u"3.402823e+038"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDataConversion::RealToString(Stored(c.value)), c.expected) << c.value;
}

TEST(DataConversionFloatTest, ShortValuesGiveTheEmptyText) {
    EXPECT_EQ(CDataConversion::FloatToString(Bytes(7, 0)), u"");
    EXPECT_EQ(CDataConversion::FloatToString({}), u"");
    EXPECT_EQ(CDataConversion::RealToString(Bytes(3, 0)), u"");
    EXPECT_EQ(CDataConversion::RealToString({}), u"");
}

// _gcvt as the run time of the system's era printed it: at most 17 significant digits, the
// rest zeros, which are dropped; the decimal point always stays.
TEST(CrtGcvtTest, RunTimeForm) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {100, 20, "100."},
        {0.5, 20, "0.5"},
        {-2.25, 20, "-2.25"},
        {0, 20, "0."},
        {0.05, 10, "5.e-002"},
        {1e21, 20, "1.e+021"},
        {123456789012.0, 10, "1.23456789e+011"},
        {1234567890, 10, "1234567890."},
        {-314150, 7, "-314150."},
        {0.1, 20, "0.10000000000000001"},
        {1.5e-300, 20, "1.5000000000000001e-300"},
        {0.125, 2, "0.13"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrtGcvt(c.value, c.digits), c.text) << c.value;
}
