#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include "FieldValue.h"
#include "TextUtil.h"

namespace {

CFieldValue Value(EFieldKind kind, std::int64_t integer = 0, double real = 0,
                  std::u16string text = u"") {
    CFieldValue value;
    value.m_nKind = kind;
    value.m_bNull = false;
    value.m_nInteger = integer;
    value.m_dReal = real;
    value.m_strText = std::move(text);
    return value;
}

}  // namespace

// SQLite cannot report SQL Server's types; this is how FreeTDS reports them.
TEST(FieldValueTest, SqlServerTypesAsTheDriverReportsThem) {
    struct Case {
        int sqlType;
        const char16_t* typeName;
        bool isUnsigned;
        EFieldKind kind;
    };
    const Case cases[] = {
        {SQL_DECIMAL, u"money", false, EFieldKind::Currency},
        {SQL_DECIMAL, u"smallmoney", false, EFieldKind::Currency},
        {SQL_DECIMAL, u"decimal", false, EFieldKind::Decimal},
        {SQL_NUMERIC, u"numeric", false, EFieldKind::Decimal},
        {SQL_BIGINT, u"bigint", false, EFieldKind::BigInt},
        {SQL_INTEGER, u"int", false, EFieldKind::Int},
        {SQL_INTEGER, u"int unsigned", true, EFieldKind::UnsignedInt},
        {SQL_SMALLINT, u"smallint", false, EFieldKind::SmallInt},
        {SQL_TINYINT, u"tinyint", true, EFieldKind::TinyInt},
        {SQL_BIT, u"bit", false, EFieldKind::Bit},
        {SQL_REAL, u"real", false, EFieldKind::Real},
        {SQL_FLOAT, u"float", false, EFieldKind::Double},
        {SQL_TYPE_TIMESTAMP, u"datetime", false, EFieldKind::DateTime},
        {SQL_TYPE_TIMESTAMP, u"smalldatetime", false, EFieldKind::DateTime},
        {SQL_GUID, u"uniqueidentifier", false, EFieldKind::Text},
        {SQL_WVARCHAR, u"nvarchar", false, EFieldKind::Text},
        {SQL_WLONGVARCHAR, u"ntext", false, EFieldKind::Text},
        {SQL_LONGVARCHAR, u"text", false, EFieldKind::Text},
        {-152, u"xml", false, EFieldKind::Text},
        {SQL_BINARY, u"timestamp", false, EFieldKind::Binary},
        {SQL_LONGVARBINARY, u"image", false, EFieldKind::Binary},
        {-150, u"sql_variant", false, EFieldKind::Unsupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldKindForColumn(c.sqlType, c.typeName, c.isUnsigned), c.kind)
            << Utf16ToUtf8(c.typeName);
}

TEST(FieldValueTest, TextAndIntegerReadsByKind) {
    struct Case {
        CFieldValue value;
        bool textRead;
        const char16_t* text;  // expected when textRead
        bool integerRead;
        std::int32_t integer;
    };
    CFieldValue null;
    null.m_nKind = EFieldKind::Int;
    const Case cases[] = {
        {null, true, u"", true, 0},
        {Value(EFieldKind::TinyInt, 200), true, u"200", true, 200},
        {Value(EFieldKind::SmallInt, -3), true, u"-3", true, -3},
        {Value(EFieldKind::Int, 0x140), true, u"320", true, 320},
        {Value(EFieldKind::Int, 100000), true, u"100000", true, 100000},
        {Value(EFieldKind::UnsignedInt, 4000000000), true, u"4000000000", false, 0},
        {Value(EFieldKind::BigInt, 5), false, nullptr, true, 5},
        {Value(EFieldKind::BigInt, 5000000000), false, nullptr, false, 0},
        {Value(EFieldKind::Currency), false, nullptr, false, 0},
        {Value(EFieldKind::Binary), false, nullptr, false, 0},
        {Value(EFieldKind::Bit, 1), true, u"T", false, 0},
        {Value(EFieldKind::Bit, 0), true, u"F", false, 0},
        {Value(EFieldKind::Double, 0, 2.5), true, u"2.5", false, 0},
        {Value(EFieldKind::Real, 0, 0.1f), true, u"0.1000000015", false, 0},
        {Value(EFieldKind::Decimal, 0, 0, u"-12.2500"), true, u"-12.25", false, 0},
        {Value(EFieldKind::Decimal, 0, 0, u"1.00000000000"), true, u"1.", false, 0},
        {Value(EFieldKind::Text, 0, 0, u"abc"), true, u"abc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value.m_nKind));
        std::u16string text = u"previous";
        EXPECT_EQ(FieldValueText(c.value, u"", text), c.textRead);
        EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(c.textRead ? c.text : u"previous"));
        std::int32_t integer = -1;
        EXPECT_EQ(FieldValueInteger(c.value, integer), c.integerRead);
        EXPECT_EQ(integer, c.integer);
    }
}

TEST(FieldValueTest, DatesFormatLikeTheFrameworkDid) {
    const CFieldDateTime plain{2009, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(FormatFieldDate(plain, u""), u"2009-03-04 05:06:07");
    EXPECT_EQ(FormatFieldDate(plain, u"%d/%m/%Y %A"), u"04/03/2009 Wednesday");
    // Rounded to the nearest second, carried through the year.
    EXPECT_EQ(FormatFieldDate({2008, 12, 31, 23, 59, 59, 500'000'000}, u""),
              u"2009-01-01 00:00:00");
    EXPECT_EQ(FormatFieldDate({2008, 12, 31, 23, 59, 59, 499'999'999}, u""),
              u"2008-12-31 23:59:59");
    EXPECT_EQ(FormatFieldDate({99, 12, 31, 0, 0, 0, 0}, u""), u"Invalid DateTime");
    EXPECT_EQ(FormatFieldDate({9999, 12, 31, 23, 59, 59, 900'000'000}, u""), u"Invalid DateTime");
    EXPECT_EQ(FormatFieldDate({2009, 2, 30, 0, 0, 0, 0}, u""), u"Invalid DateTime");
    EXPECT_EQ(FormatFieldDate({2009, 0, 0, 0, 0, 0, 0}, u""), u"Invalid DateTime");
    EXPECT_EQ(FormatFieldDate({2009, 1, 1, 24, 0, 0, 0}, u""), u"Invalid DateTime");
    EXPECT_EQ(FormatFieldDate(plain, u"%p"), u"AM");
}

TEST(FieldValueTest, DecimalsUpToThirtyEightDigits) {
    std::u16string text;
    EXPECT_TRUE(DecimalText(u"99999999999999999999999999999999999999", text));
    EXPECT_EQ(text, u"9.9999999999999998e+037");
    EXPECT_TRUE(DecimalText(u"0.00012", text));
    EXPECT_EQ(text, u"1.2e-004");
    EXPECT_FALSE(DecimalText(u"999999999999999999999999999999999999999", text));
    EXPECT_FALSE(DecimalText(u"1e5", text));
    EXPECT_FALSE(DecimalText(u"", text));
    EXPECT_FALSE(DecimalText(u"-", text));
}
