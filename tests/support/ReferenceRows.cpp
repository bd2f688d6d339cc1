#include "ReferenceRows.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "AnsiCodePage.h"
#include "ByteReader.h"
#include "Fixtures.h"
#include "SqlTypes.h"
#include "TextUtil.h"

namespace {
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Utf16Le(const std::vector<std::uint8_t>& bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    return Utf16ToUtf8(text);
}

// Decimal digits of a little-endian unsigned magnitude of any width.
std::string Digits(std::vector<std::uint8_t> magnitude) {
    std::string digits;
    for (;;) {
        unsigned remainder = 0;
        bool zero = true;
        for (std::size_t i = magnitude.size(); i-- > 0;) {
            const unsigned value = remainder << 8 | magnitude[i];
            magnitude[i] = static_cast<std::uint8_t>(value / 10);
            remainder = value % 10;
            zero = zero && magnitude[i] == 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
        if (zero) return digits;
    }
}

// A scaled integer as decimal text with the given number of decimals.
std::string Scaled(bool negative, const std::vector<std::uint8_t>& magnitude, int scale,
                   bool trimZeros) {
    std::string digits = Digits(magnitude);
    while (static_cast<int>(digits.size()) <= scale)
        digits.insert(digits.begin(), '0');
    std::string text = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    if (trimZeros)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return (negative && text.find_first_not_of("0.") != std::string::npos ? "-" : "") + text;
}

std::string DateTime(std::int32_t days, std::int64_t milliseconds) {
    using namespace std::chrono;
    const sys_days date = sys_days(year{1900} / January / 1) + std::chrono::days(days);
    const year_month_day ymd(date);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld.%03lld",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<long long>(milliseconds / 3600000),
                  static_cast<long long>(milliseconds / 60000 % 60),
                  static_cast<long long>(milliseconds / 1000 % 60),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

template <class T>
std::string Shortest(T value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
}  // namespace

std::optional<ReferenceTable> LoadReferenceTable(const std::string& fixture,
                                                 const std::u16string& tableName) {
    std::string name = Utf16ToUtf8(tableName);
    std::replace(name.begin(), name.end(), ' ', '_');
    std::ifstream in(ExpectedFixturesFolder() / fixture / (name + ".tsv"), std::ios::binary);
    if (!in) return std::nullopt;
    ReferenceTable table;
    std::string line;
    if (std::getline(in, line)) {
        for (const std::string& field : SplitTabs(line)) {
            const std::size_t colon = field.rfind(':');
            const std::string type = field.substr(colon + 1);
            table.columns.push_back({field.substr(0, colon), type.substr(0, type.find('('))});
        }
    }
    while (std::getline(in, line))
        table.rows.push_back(SplitTabs(line));
    return table;
}

std::string ReferenceTypeName(const CSqlColumn& column) {
    static const std::map<std::uint8_t, std::string> names = {
        {34, "image"},         {35, "text"},        {36, "uniqueidentifier"},
        {48, "tinyint"},       {52, "smallint"},    {56, "int"},
        {58, "smalldatetime"}, {59, "real"},        {60, "money"},
        {61, "datetime"},      {62, "float"},       {98, "sql_variant"},
        {99, "ntext"},         {104, "bit"},        {106, "decimal"},
        {108, "numeric"},      {122, "smallmoney"}, {127, "bigint"},
        {165, "varbinary"},    {167, "varchar"},    {173, "binary"},
        {175, "char"},         {189, "timestamp"},  {231, "nvarchar"},
        {239, "nchar"},        {241, "xml"}};
    const auto it = names.find(column.m_nXType);
    return it == names.end() ? "xtype" + std::to_string(column.m_nXType) : it->second;
}

std::string RenderReferenceValue(const CSqlColumn& column, const RecordItem& item) {
    if (item.IsNull()) return "\\N";
    std::vector<std::uint8_t> bytes = item.bytes;
    if (item.IsValueFile() && !ReadValueFile(item.ValueFilePath(), bytes))
        return "<unreadable value file>";
    const ByteReader reader(bytes);
    using namespace sql_type;
    switch (column.m_nXType) {
        case kTinyInt:
            return bytes.size() == 1 ? std::to_string(bytes[0]) : "<bad>";
        case kSmallInt:
            return bytes.size() == 2 ? std::to_string(reader.I16Or(0)) : "<bad>";
        case kInt:
            return bytes.size() == 4 ? std::to_string(reader.I32Or(0)) : "<bad>";
        case kBigInt: {
            std::uint64_t value = 0;
            return reader.U64(0, value) ? std::to_string(static_cast<std::int64_t>(value))
                                        : "<bad>";
        }
        case kBit:
            return bytes.size() == 1 ? std::to_string(bytes[0] >> column.m_nBitPos & 1) : "<bad>";
        case kMoney:
        case kSmallMoney: {
            std::int64_t value = 0;
            std::uint64_t wide = 0;
            if (reader.U64(0, wide) && bytes.size() == 8) {
                value = static_cast<std::int64_t>(wide);
            } else if (bytes.size() == 4) {
                value = reader.I32Or(0);
            } else {
                return "<bad>";
            }
            const bool negative = value < 0;
            std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value)
                                               : static_cast<std::uint64_t>(value);
            std::vector<std::uint8_t> bytesLe;
            for (int i = 0; i < 8; ++i)
                bytesLe.push_back(static_cast<std::uint8_t>(magnitude >> (8 * i)));
            return Scaled(negative, bytesLe, 4, true);
        }
        case kDecimal:
        case kNumeric: {
            if (bytes.empty()) return "<bad>";
            return Scaled(bytes[0] == 0, std::vector<std::uint8_t>(bytes.begin() + 1, bytes.end()),
                          column.m_nScale, false);
        }
        case kReal: {
            float value = 0;
            if (bytes.size() != 4) return "<bad>";
            std::memcpy(&value, bytes.data(), 4);
            return Shortest(value);
        }
        case kFloat: {
            double value = 0;
            if (bytes.size() != 8) return "<bad>";
            std::memcpy(&value, bytes.data(), 8);
            return Shortest(value);
        }
        case kDateTime: {
            if (bytes.size() != 8) return "<bad>";
            const std::int64_t ticks = reader.U32Or(0);
            return DateTime(reader.I32Or(4), (ticks * 10 + 1) / 3);
        }
        case kSmallDateTime:
            if (bytes.size() != 4) return "<bad>";
            return DateTime(reader.U16Or(2), std::int64_t{reader.U16Or(0)} * 60000);
        case kUniqueIdentifier: {
            if (bytes.size() != 16) return "<bad>";
            char text[40];
            std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                          reader.U32Or(0), reader.U16Or(4), reader.U16Or(6), bytes[8], bytes[9],
                          bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
            return text;
        }
        case kChar:
        case kVarChar:
        case kText:
            return Escape(Utf16ToUtf8(AnsiBytesToUtf16(bytes)));
        case kNChar:
        case kNVarChar:
        case kNText:
        case kXml:
            return Escape(Utf16Le(bytes));
        default:
            return Hex(bytes);
    }
}

std::string CompareWithReference(const ReferenceTable& reference,
                                 const std::vector<const CSqlColumn*>& columns,
                                 const std::u16string& recordFile) {
    // Our column index for each reference column (the uniquifier has no column of ours).
    std::vector<int> ours;
    for (const ReferenceColumn& wanted : reference.columns) {
        if (wanted.strType == "uniquifier") {
            ours.push_back(-1);
            continue;
        }
        int found = -1;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (Utf16ToUtf8(columns[i]->GetColName()) == wanted.strName)
                found = static_cast<int>(i);
        if (found < 0) return "no column " + wanted.strName;
        if (ReferenceTypeName(*columns[found]) != wanted.strType)
            return "column " + wanted.strName + " is " + ReferenceTypeName(*columns[found]) +
                   ", reference " + wanted.strType;
        ours.push_back(found);
    }
    // Our record file cannot tell an empty value from NULL: both have no bytes.
    auto normalize = [](const std::string& field) {
        return field.empty() ? std::string("\\N") : field;
    };
    std::multiset<std::string> expected;
    for (const auto& row : reference.rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size() && i < ours.size(); ++i)
            if (ours[i] >= 0) line += normalize(row[i]) + "\t";
        expected.insert(line);
    }
    std::multiset<std::string> actual;
    CRecordFileReader reader;
    // A row of no columns takes no bytes: its reader would never reach the end.
    if (!columns.empty() && reader.Open(recordFile)) {
        std::vector<RecordItem> row;
        while (reader.ReadRow(columns.size(), row)) {
            std::string line;
            for (int index : ours)
                if (index >= 0)
                    line += normalize(RenderReferenceValue(*columns[index], row[index])) + "\t";
            actual.insert(line);
        }
    }
    if (expected == actual) return {};
    std::ostringstream report;
    report << "rows: ours " << actual.size() << ", reference " << expected.size();
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    if (!missing.empty()) report << "\n  reference only: " << missing.front().substr(0, 400);
    if (!extra.empty()) report << "\n  ours only:      " << extra.front().substr(0, 400);
    return report.str();
}
