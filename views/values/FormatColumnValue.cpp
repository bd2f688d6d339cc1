#include "DataConversion.h"
#include "DataViewer.h"
#include "SqlTypes.h"

std::u16string CDataViewer::FormatColumnValue(std::span<const std::uint8_t> value,
                                              std::uint8_t dataType, bool inValueFile,
                                              std::uint8_t scale) {
    using namespace sql_type;
    using C = CDataConversion;
    switch (dataType) {
        case kImage:
        case kTimestamp:
            return C::kBinaryPlaceholder;
        case kText:
            return C::TextToString(value, inValueFile);
        case kUniqueIdentifier:
            return C::GuidToString(value);
        case kTinyInt:
        case kSmallInt:
        case kInt:
        case kBigInt:
            return C::IntToString(value);
        case kSmallDateTime:
        case kDateTime:
            return C::DateTimeToString(value);
        case kReal:
            return C::RealToString(value);
        case kMoney:
        case kSmallMoney:
            return C::MoneyToString(value);
        case kFloat:
            return C::FloatToString(value);
        case kSqlVariant:
            return C::SqlVariantToString(value);
        case kNText:
            return C::NTextToString(value, inValueFile);
        case kBit:
            return C::BitToString(value) == u"1" ? u"True" : u"False";
        case kDecimal:
        case kNumeric:
            return C::DecimalToString(value, scale);
        case kVarBinary:
            return C::ImageToString(value, inValueFile);
        case kVarChar:
            return C::VarCharToString(value, inValueFile);
        case kBinary:
            return C::BytesToString(value);
        case kChar:
            return C::AnsiToString(value);
        case kNVarChar:
            return C::NVarCharToString(value, inValueFile);
        case kNChar:
            return C::UnicodeToString(value);
        case kXml:
            return C::XmlToString(value, inValueFile);
        case kDate:
            return C::DateToString(value);
        case kTime:
            return C::TimeToString(value, scale);
        case kDateTime2:
            return C::DateTime2ToString(value, scale);
        case kDateTimeOffset:
            return C::DateTimeOffsetToString(value, scale);
        default:
            // A type without a formatter of its own (a CLR type, say) shows its bytes as
            // binary does; held in a value file, as large binary values do.
            return inValueFile ? std::u16string(C::kBinaryPlaceholder) : C::BytesToString(value);
    }
}
