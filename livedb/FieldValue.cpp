#include "FieldValue.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "ConnectionStringSyntax.h"
#include "CrtFloatFormat.h"
#include "TextUtil.h"

namespace {

// SQL Server's own types as its ODBC drivers report them.
constexpr int kSqlServerVariant = -150;
constexpr int kSqlServerXml = -152;
constexpr int kSqlServerTime = -154;
constexpr int kSqlServerDateTimeOffset = -155;

using namespace std::chrono;

// Wide enough for the 38 digits of the largest SQL Server decimal.
__extension__ using UInt128 = unsigned __int128;

// Years that COleDateTime accepts.
constexpr int kFirstValidYear = 100;
constexpr int kLastValidYear = 9999;

}  // namespace

EFieldKind FieldKindForColumn(int sqlType, const std::u16string& typeName, bool isUnsigned) {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_GUID:
        case SQL_TYPE_TIME:
        case SQL_TIME:
        case kSqlServerXml:
        case kSqlServerTime:
        case kSqlServerDateTimeOffset:
            return EFieldKind::Text;
        case SQL_TINYINT:
            return EFieldKind::TinyInt;
        case SQL_SMALLINT:
            return EFieldKind::SmallInt;
        case SQL_INTEGER:
            return isUnsigned ? EFieldKind::UnsignedInt : EFieldKind::Int;
        case SQL_BIGINT:
            return EFieldKind::BigInt;
        case SQL_REAL:
            return EFieldKind::Real;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return EFieldKind::Double;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return EqualsNoCase(typeName, u"money") || EqualsNoCase(typeName, u"smallmoney")
                       ? EFieldKind::Currency
                       : EFieldKind::Decimal;
        case SQL_BIT:
            return EFieldKind::Bit;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIMESTAMP:
            return EFieldKind::DateTime;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return EFieldKind::Binary;
        case kSqlServerVariant:
        default:
            return EFieldKind::Unsupported;
    }
}

std::u16string FormatFieldDate(const CFieldDateTime& date, const std::u16string& format) {
    const year_month_day day{year{date.m_nYear}, month{date.m_nMonth},
                             std::chrono::day{date.m_nDay}};
    if (!day.ok() || date.m_nHour > 23 || date.m_nMinute > 59 || date.m_nSecond > 59 ||
        date.m_nFraction >= 1'000'000'000)
        return u"Invalid DateTime";
    // COleDateTime rounds to the nearest second before it formats.
    const sys_seconds moment = sys_days{day} + hours{date.m_nHour} + minutes{date.m_nMinute} +
                               seconds{date.m_nSecond} +
                               seconds{date.m_nFraction >= 500'000'000 ? 1 : 0};
    const sys_days rounded_day = floor<days>(moment);
    const year_month_day ymd{rounded_day};
    const int yearNumber = static_cast<int>(ymd.year());
    if (yearNumber < kFirstValidYear || yearNumber > kLastValidYear) return u"Invalid DateTime";
    const hh_mm_ss<seconds> time{moment - rounded_day};

    std::tm tm{};
    tm.tm_year = yearNumber - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(time.hours().count());
    tm.tm_min = static_cast<int>(time.minutes().count());
    tm.tm_sec = static_cast<int>(time.seconds().count());
    tm.tm_wday = static_cast<int>(weekday{rounded_day}.c_encoding());
    tm.tm_yday = static_cast<int>((rounded_day - sys_days{ymd.year() / January / 1}).count());
    tm.tm_isdst = -1;

    const std::string pattern = format.empty() ? "%Y-%m-%d %H:%M:%S" : Utf16ToUtf8(format);
    // strftime gives 0 both for a result that does not fit and for an empty one: grow the
    // buffer a bounded number of times.
    for (std::size_t size = 256; size <= 65536; size *= 4) {
        std::vector<char> buffer(size);
        const std::size_t length =
            std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &tm);
        if (length > 0) return Utf8ToUtf16(std::string_view(buffer.data(), length));
    }
    return {};
}

bool DecimalText(const std::u16string& digits, std::u16string& text) {
    // The driver gives the exact decimal; its digits make the magnitude and the scale.
    UInt128 magnitude = 0;
    int scale = 0, count = 0;
    bool negative = false, point = false;
    std::size_t i = 0;
    if (i < digits.size() && (digits[i] == u'-' || digits[i] == u'+'))
        negative = digits[i++] == u'-';
    for (; i < digits.size(); ++i) {
        const char16_t c = digits[i];
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            if (++count > 38) return false;
            magnitude = magnitude * 10 + static_cast<unsigned>(c - u'0');
            if (point) ++scale;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    const double value = static_cast<double>(magnitude) / std::pow(10.0, scale);
    text = AsciiToUtf16(CrtGcvt(negative ? -value : value, 20));
    return true;
}

bool FieldValueText(const CFieldValue& value, const std::u16string& dateFormat,
                    std::u16string& text) {
    if (value.m_bNull) {
        text.clear();
        return true;
    }
    switch (value.m_nKind) {
        case EFieldKind::Text:
            text = value.m_strText;
            return true;
        case EFieldKind::SmallInt:
        case EFieldKind::TinyInt:
        case EFieldKind::Int:
        case EFieldKind::UnsignedInt:
            text = AsciiToUtf16(std::to_string(value.m_nInteger));
            return true;
        case EFieldKind::Real:
            text = AsciiToUtf16(CrtGcvt(static_cast<float>(value.m_dReal), 10));
            return true;
        case EFieldKind::Double:
            text = AsciiToUtf16(CrtGcvt(value.m_dReal, 20));
            return true;
        case EFieldKind::Decimal:
            return DecimalText(value.m_strText, text);
        case EFieldKind::Bit:
            text = value.m_nInteger != 0 ? u"T" : u"F";
            return true;
        case EFieldKind::DateTime:
            text = FormatFieldDate(value.m_Date, dateFormat);
            return true;
        case EFieldKind::BigInt:
        case EFieldKind::Currency:
        case EFieldKind::Binary:
        case EFieldKind::Unsupported:
            break;
    }
    return false;
}

bool FieldValueInteger(const CFieldValue& value, std::int32_t& result) {
    result = 0;
    if (value.m_bNull) return true;
    switch (value.m_nKind) {
        case EFieldKind::SmallInt:
        case EFieldKind::TinyInt:
        case EFieldKind::Int:
        case EFieldKind::UnsignedInt:
        case EFieldKind::BigInt:
            if (value.m_nInteger < std::numeric_limits<std::int32_t>::min() ||
                value.m_nInteger > std::numeric_limits<std::int32_t>::max())
                return false;
            result = static_cast<std::int32_t>(value.m_nInteger);
            return true;
        default:
            return false;
    }
}
