#pragma once

#include <cstdint>
#include <string>

// How a column's values read, named after the variant types ADO gave for them.
enum class EFieldKind {
    Text,         // VT_BSTR: character types, uniqueidentifier ("{...}"), xml, time
    SmallInt,     // VT_I2
    TinyInt,      // VT_UI1
    Int,          // VT_I4
    UnsignedInt,  // VT_UI4
    BigInt,       // VT_I8
    Real,         // VT_R4
    Double,       // VT_R8
    Decimal,      // VT_DECIMAL
    Currency,     // VT_CY: money and smallmoney
    Bit,          // VT_BOOL
    DateTime,     // VT_DATE
    Binary,       // VT_ARRAY | VT_UI1: binary, varbinary, image, timestamp
    Unsupported,  // sql_variant and whatever else a driver reports
};

// The kind of a column from what the driver reports: its ODBC SQL type, its type name (FreeTDS
// reports money as a decimal named "money") and whether it is unsigned.
EFieldKind FieldKindForColumn(int sqlType, const std::u16string& typeName, bool isUnsigned);

// A date and time as the driver gives it; the fraction in nanoseconds.
struct CFieldDateTime {
    int m_nYear = 0;
    unsigned m_nMonth = 0;
    unsigned m_nDay = 0;
    unsigned m_nHour = 0;
    unsigned m_nMinute = 0;
    unsigned m_nSecond = 0;
    std::uint32_t m_nFraction = 0;
};

// One value of the current row.
struct CFieldValue {
    EFieldKind m_nKind = EFieldKind::Unsupported;
    bool m_bNull = true;
    std::u16string m_strText;  // Text, and the digits of a Decimal
    std::int64_t m_nInteger = 0;
    double m_dReal = 0;
    CFieldDateTime m_Date;
};

// The value as text (Text kinds as they are; numbers, bits and dates formatted as ADO's wrapper
// did); false for the kinds that have no text (currency, bigint, binary and the rest), leaving
// text unchanged. NULL is the empty text.
bool FieldValueText(const CFieldValue& value, const std::u16string& dateFormat,
                    std::u16string& text);

// The value as a 32-bit integer: NULL is 0; integer kinds give their value; any other kind, or a
// value outside the 32-bit range, gives false and 0.
bool FieldValueInteger(const CFieldValue& value, std::int32_t& result);

// A date formatted as COleDateTime::Format did: rounded to the nearest second, strftime
// conversions, "%Y-%m-%d %H:%M:%S" for an empty format, "Invalid DateTime" outside the years
// 100 to 9999 or for an impossible date.
std::u16string FormatFieldDate(const CFieldDateTime& date, const std::u16string& format);

// A decimal given as text ("-12.3400") as a double, printed with 20 significant digits.
bool DecimalText(const std::u16string& digits, std::u16string& text);
