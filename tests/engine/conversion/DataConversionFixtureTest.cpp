#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataConversion.h"
#include "Fixtures.h"
#include "TextUtil.h"

// Real values of the sample databases, in their stored byte forms, against the rows an
// independent reader took from the same files. That reader's text differs in form (money
// without trailing zeros, ISO dates), so its text is brought to ours before comparing.

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes LittleEndian(std::uint64_t value, std::size_t width) {
    Bytes bytes;
    for (std::size_t i = 0; i < width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

// One column of every row of an expected table; the header names columns "name:type".
std::vector<std::string> ExpectedColumn(const std::string& file, const std::string& table,
                                        const std::string& column) {
    std::ifstream in(ExpectedFixturesFolder() / file / (table + ".tsv"));
    std::vector<std::string> values;
    std::string line;
    if (!std::getline(in, line)) return values;
    auto split = [](const std::string& text) {
        std::vector<std::string> fields;
        std::stringstream stream(text);
        std::string field;
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        return fields;
    };
    const std::vector<std::string> header = split(line);
    std::size_t index = header.size();
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i].substr(0, header[i].find(':')) == column) index = i;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = split(line);
        if (index < fields.size()) values.push_back(fields[index]);
    }
    return values;
}

// "18" or "32.38" as units of 1/10^scale.
std::int64_t ScaledUnits(const std::string& text, int scale) {
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    fraction.resize(static_cast<std::size_t>(scale), '0');
    return std::stoll(digits + fraction);
}

// Our money text without the trailing zeros of its four decimals, as the reference writes it.
std::string TrimmedMoney(const std::u16string& text) {
    std::string trimmed = Utf16ToUtf8(text);
    while (trimmed.back() == '0')
        trimmed.pop_back();
    if (trimmed.back() == '.') trimmed.pop_back();
    return trimmed;
}

// "1996-07-04 00:00:00.000" as a stored datetime and as our text.
struct DateTimeSample {
    Bytes stored;
    std::u16string text;
};
DateTimeSample FromIsoDateTime(const std::string& iso) {
    using namespace std::chrono;
    const int year = std::stoi(iso.substr(0, 4));
    const unsigned month = static_cast<unsigned>(std::stoi(iso.substr(5, 2)));
    const unsigned day = static_cast<unsigned>(std::stoi(iso.substr(8, 2)));
    const int hour = std::stoi(iso.substr(11, 2));
    const int minute = std::stoi(iso.substr(14, 2));
    const int second = std::stoi(iso.substr(17, 2));
    const int days = (sys_days{std::chrono::year{year} / month / day} -
                      sys_days{std::chrono::year{1900} / 1 / 1})
                         .count();
    const std::uint32_t ticks =
        static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 300);
    DateTimeSample sample;
    sample.stored = LittleEndian(ticks | std::uint64_t{static_cast<std::uint32_t>(days)} << 32, 8);
    sample.text = Utf8ToUtf16(iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4) +
                              "  " + iso.substr(11, 8));
    return sample;
}

}  // namespace

TEST(DataConversionFixtureTest, NorthwindProductUnitPrice) {
    REQUIRE_REAL_FIXTURES();
    // Chai's price 18.0000 is stored as 180000 units of 1/10000.
    const std::u16string chai = CDataConversion::MoneyToString(LittleEndian(180000, 8));
    EXPECT_EQ(chai, u"18.0000");
    const std::vector<std::string> prices =
        ExpectedColumn("sql2000-northwind.mdf", "Products", "UnitPrice");
    ASSERT_EQ(prices.size(), 77u);
    EXPECT_EQ(TrimmedMoney(chai), prices[0]);
    for (const std::string& price : prices) {
        const auto units = static_cast<std::uint64_t>(ScaledUnits(price, 4));
        EXPECT_EQ(TrimmedMoney(CDataConversion::MoneyToString(LittleEndian(units, 8))), price);
    }
    for (const std::string& freight :
         ExpectedColumn("sql2000-northwind.mdf", "Orders", "Freight")) {
        const auto units = static_cast<std::uint64_t>(ScaledUnits(freight, 4));
        EXPECT_EQ(TrimmedMoney(CDataConversion::MoneyToString(LittleEndian(units, 8))), freight);
    }
}

TEST(DataConversionFixtureTest, NorthwindOrderDates) {
    REQUIRE_REAL_FIXTURES();
    // The first order's date, 1996-07-04, is day 35248 after 1900-01-01, at midnight.
    const std::u16string first = CDataConversion::DateTimeToString(LittleEndian(35248ull << 32, 8));
    EXPECT_EQ(first, u"07/04/1996  00:00:00");
    const std::vector<std::string> dates =
        ExpectedColumn("sql2000-northwind.mdf", "Orders", "OrderDate");
    ASSERT_EQ(dates.size(), 830u);
    EXPECT_EQ(FromIsoDateTime(dates[0]).text, first);
    for (const std::string& date : dates) {
        const DateTimeSample sample = FromIsoDateTime(date);
        EXPECT_EQ(CDataConversion::DateTimeToString(sample.stored), sample.text) << date;
    }
}

TEST(DataConversionFixtureTest, PubsDiscounts) {
    REQUIRE_REAL_FIXTURES();
    // decimal(4,2) 10.50: positive sign byte, magnitude 1050 in a 4-byte word.
    const std::u16string initial = CDataConversion::DecimalToString(Bytes{1, 0x1A, 0x04, 0, 0}, 2);
    EXPECT_EQ(initial, u"10.50");
    const std::vector<std::string> discounts =
        ExpectedColumn("sql2000-pubs.mdf", "discounts", "discount");
    ASSERT_EQ(discounts.size(), 3u);
    EXPECT_EQ(Utf8ToUtf16(discounts[0]), initial);
    for (const std::string& discount : discounts) {
        const auto magnitude = static_cast<std::uint32_t>(ScaledUnits(discount, 2));
        Bytes stored{1};
        const Bytes word = LittleEndian(magnitude, 4);
        stored.insert(stored.end(), word.begin(), word.end());
        EXPECT_EQ(CDataConversion::DecimalToString(stored, 2), Utf8ToUtf16(discount));
    }
}
