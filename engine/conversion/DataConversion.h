#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Turns one stored SQL Server value into the text the lists and the catalog show. The caller
// picks the formatter by the column's type and passes the value's own bytes (from a record-file
// item or from inside a sql_variant); the span's size is the value's byte count. Multi-byte
// numbers are little-endian. A value shorter than its type needs, or of a width the type does
// not have, gives the empty text: the formatters never read past the bytes they are given.
//
// The large, varchar, nvarchar and varbinary formatters also take the in-value-file flag (bit 15
// of the record file's length word): the bytes are then the UTF-16LE path of a value file
// holding the whole value.
class CDataConversion {
public:
    using Bytes = std::span<const std::uint8_t>;

    virtual ~CDataConversion() = default;

    // money (8 bytes) or smallmoney (4): signed, exactly four decimals.
    static std::u16string MoneyToString(Bytes value);
    // decimal or numeric (5, 9, 13 or 17 bytes: sign byte, then the magnitude) with the
    // column's scale.
    static std::u16string DecimalToString(Bytes value, std::uint8_t nScale);
    // tinyint (1 byte, unsigned), smallint (2), int (4) or bigint (8).
    static std::u16string IntToString(Bytes value);
    // The number such a value holds; none for a width no integer type has.
    static std::optional<std::int64_t> IntValue(Bytes value);
    // "1" for a non-zero first byte, else "0".
    static std::u16string BitToString(Bytes value);
    // uniqueidentifier (16 bytes): 8-4-4-4-12 upper-case hex digits.
    static std::u16string GuidToString(Bytes value);
    // float (8 bytes) and real (4): fixed point with six decimals, or the exponent form for
    // large magnitudes.
    static std::u16string FloatToString(Bytes value);
    static std::u16string RealToString(Bytes value);
    // datetime (8 bytes) or smalldatetime (4): "MM/DD/YYYY  hh:mm:ss".
    static std::u16string DateTimeToString(Bytes value);
    // The types SQL Server 2008 added, in the ISO forms its own conversion to text gives; the
    // column's scale (0 to 7) is the number of decimals of the seconds, and sets the width of
    // the time part (3 bytes up to scale 2, 4 up to 4, else 5: a count of such units since
    // midnight). date: 3 bytes of days since 0001-01-01, "YYYY-MM-DD"; time: "hh:mm:ss.fffffff";
    // datetime2: the time part, then the date, "YYYY-MM-DD hh:mm:ss.fffffff"; datetimeoffset:
    // the UTC time and date, then the offset in minutes (signed 16-bit), shown as the local
    // time with its offset, "YYYY-MM-DD hh:mm:ss.fffffff +hh:mm".
    static std::u16string DateToString(Bytes value);
    static std::u16string TimeToString(Bytes value, std::uint8_t nScale);
    static std::u16string DateTime2ToString(Bytes value, std::uint8_t nScale);
    static std::u16string DateTimeOffsetToString(Bytes value, std::uint8_t nScale);

    // 8-bit text in the ANSI code page, ending at the first zero byte.
    static std::u16string AnsiToString(Bytes value);
    // UTF-16LE text, ending at the first zero unit.
    static std::u16string UnicodeToString(Bytes value);
    // text, ntext, xml, varchar and nvarchar columns, inline or from a value file (the empty
    // text when the file cannot be read).
    static std::u16string TextToString(Bytes value, bool bInValueFile);
    static std::u16string NTextToString(Bytes value, bool bInValueFile);
    static std::u16string XmlToString(Bytes value, bool bInValueFile);
    static std::u16string VarCharToString(Bytes value, bool bInValueFile);
    static std::u16string NVarCharToString(Bytes value, bool bInValueFile);
    // Upper-case hex digits without separator or prefix; "00" for values over kMaxHexBytes.
    static std::u16string BinaryToHex(Bytes value);
    // varbinary: hex digits inline, the placeholder when held in a value file.
    static std::u16string ImageToString(Bytes value, bool bInValueFile);
    // The inner value of a sql_variant, by its base type; the inner bytes as a binary value
    // shows them for base types without a formatter.
    static std::u16string SqlVariantToString(Bytes value);
    // A value of a type without a formatter, as binary shows it: "0x" and its hex digits.
    static std::u16string BytesToString(Bytes value);

    static constexpr std::size_t kMaxHexBytes = 102400;
    static constexpr char16_t kBinaryPlaceholder[] = u"<Binary data>";
};
