#include "SharePointTwin.h"

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "RecordValueText.h"
#include "SqlTypes.h"
#include "SqliteOdbc.h"
#include "TextUtil.h"

namespace {

std::u16string Number(long long value) {
    return AsciiToUtf16(std::to_string(value));
}

// The SQL Server type as SQLite keeps it for the column (a "(max)" type in brackets).
std::u16string DeclaredType(const CSqlColumn& column) {
    using namespace sql_type;
    const long long length = column.GetLength();
    const auto sized = [&](const char16_t* name, long long units) {
        return length < 0 ? u"[" + std::u16string(name) + u"(max)]"
                          : std::u16string(name) + u"(" + Number(units) + u")";
    };
    switch (column.GetDataType()) {
        case kUniqueIdentifier:
            return u"uniqueidentifier";
        case kTinyInt:
            return u"tinyint";
        case kSmallInt:
            return u"smallint";
        case kInt:
            return u"int";
        case kBigInt:
            return u"bigint";
        case kBit:
            return u"bit";
        case kSmallDateTime:
        case kDateTime:
            return u"datetime";
        case kFloat:
            return u"float";
        case kReal:
            return u"real";
        case kNText:
            return u"ntext";
        case kText:
            return u"text";
        case kImage:
            return u"image";
        case kNVarChar:
        case kNChar:
            return sized(u"nvarchar", length / 2);
        case kVarChar:
        case kChar:
            return sized(u"varchar", length);
        case kVarBinary:
        case kBinary:
        case kTimestamp:
            return sized(u"varbinary", length);
        default:
            return u"[nvarchar(max)]";
    }
}

bool IsBinary(std::uint8_t type) {
    using namespace sql_type;
    return type == kVarBinary || type == kBinary || type == kImage || type == kTimestamp;
}

bool IsInteger(std::uint8_t type) {
    using namespace sql_type;
    return type == kTinyInt || type == kSmallInt || type == kInt || type == kBigInt;
}

std::u16string Quoted(const std::u16string& text) {
    std::u16string quoted = u"'";
    for (const char16_t c : text) {
        quoted += c;
        if (c == u'\'') quoted += c;
    }
    return quoted + u"'";
}

// "MM/DD/YYYY  hh:mm:ss", as the data-file road shows a date, as "YYYY-MM-DD hh:mm:ss".
std::u16string IsoDate(const std::u16string& text) {
    if (text.size() < 20 || text[2] != u'/' || text[5] != u'/') return text;
    return text.substr(6, 4) + u"-" + text.substr(0, 2) + u"-" + text.substr(3, 2) + u" " +
           text.substr(12);
}

// The SQL literal of one stored value.
bool Literal(const RecordValue& value, const CSqlColumn& column, std::u16string& literal) {
    using namespace sql_type;
    const std::uint8_t type = column.GetDataType();
    if (value.IsNull()) {
        // A record file keeps an empty value as it keeps NULL; the data-file road saves such
        // content as an empty document, and SQL Server holds it as 0x.
        literal = IsBinary(type) ? u"X''" : u"NULL";
        return true;
    }
    if (IsBinary(type)) {
        if (!value.IsValueFile()) {
            literal = SqlBlobLiteral(std::string(value.bytes.begin(), value.bytes.end()));
            return true;
        }
        const RecordItem item{value.nWord, {value.bytes.begin(), value.bytes.end()}};
        std::vector<std::uint8_t> content;
        if (!ReadValueFile(item.ValueFilePath(), content)) return false;
        literal = SqlBlobLiteral(std::string(content.begin(), content.end()));
        return true;
    }
    const std::u16string text = ColumnValueText(value, column);
    if (text == u"NULL") {
        literal = u"NULL";
    } else if (IsInteger(type)) {
        literal = text;
    } else if (type == kBit) {
        literal = text == u"True" ? u"1" : u"0";
    } else if (type == kDateTime || type == kSmallDateTime) {
        literal = Quoted(IsoDate(text));
    } else {
        literal = Quoted(text);
    }
    return true;
}

bool Run(CADODatabase& database, const std::u16string& sql, std::string& error) {
    CADORecordset statement(database);
    if (statement.Open(sql, database.GetConnection(), CADORecordset::openQuery)) return true;
    error = Utf16ToUtf8(statement.GetLastErrorString());
    return false;
}

bool CopyTable(const CSqlTable& table, CADODatabase& database, std::string& error) {
    std::vector<const CSqlColumn*> columns;
    std::u16string create = u"CREATE TABLE " + table.m_strName + u" (";
    for (const CSqlColumn& column : *table.m_pColumns) {
        create += (columns.empty() ? u"" : u", ") + column.m_strName + u" " + DeclaredType(column);
        columns.push_back(&column);
    }
    if (!Run(database, create + u")", error)) return false;
    CRecordFileReader rows;
    if (!OpenTableRecords(rows, table)) return true;  // no rows
    RecordValue value;
    std::u16string insert;
    while (rows.Next(value)) {
        std::u16string literal;
        if (!Literal(value, *columns[value.nColumn], literal)) {
            error = "a value file of " + Utf16ToUtf8(table.m_strName) + " cannot be read";
            return false;
        }
        insert += (value.nColumn == 0 ? u"INSERT INTO " + table.m_strName + u" VALUES (" : u", ") +
                  literal;
        if (value.nColumn + 1 == columns.size()) {
            if (!Run(database, insert + u")", error)) return false;
            insert.clear();
        }
    }
    return true;
}

}  // namespace

bool WriteSharePointTwin(const CSqlDataContainer& container,
                         const std::filesystem::path& databasePath, std::string& error) {
    CADODatabase database;
    if (!database.Open(SqliteConnectionString(databasePath.string()))) {
        error = Utf16ToUtf8(database.GetLastErrorString());
        return false;
    }
    for (const char16_t* name : {u"Webs", u"AllLists", u"AllDocs", u"AllDocStreams"}) {
        const auto* table = dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(name));
        if (table && !CopyTable(*table, database, error)) return false;
    }
    return true;
}
