#include "LiveCopy.h"

#include <iostream>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "DataViewer.h"
#include "OdbcDriverLocator.h"
#include "TextUtil.h"

namespace {
struct CopiedTable {
    const char16_t* name;
    StringArray columns;
    // SharePoint's SQL Server types of the columns, as SQLite keeps them: the TDS server sends
    // each column as that type.
    StringArray types;
    // The column stored as a number rather than text, or none.
    const char16_t* integerColumn;
};

const CopiedTable kTables[] = {
    {u"Webs",
     {u"Id", u"ParentWebId", u"Title"},
     {u"uniqueidentifier", u"uniqueidentifier", u"nvarchar(255)"},
     nullptr},
    {u"AllLists",
     {u"tp_WebId", u"tp_ID", u"tp_Title"},
     {u"uniqueidentifier", u"uniqueidentifier", u"nvarchar(255)"},
     nullptr},
    {u"AllDocs",
     {u"Id", u"LeafName", u"ListId", u"Type", u"ParentId", u"DirName", u"DocFlags"},
     {u"uniqueidentifier", u"nvarchar(128)", u"uniqueidentifier", u"tinyint", u"uniqueidentifier",
      u"nvarchar(256)", u"int"},
     u"DocFlags"},
};

std::u16string Literal(const std::u16string& text, bool integer) {
    if (text == u"NULL") return text;
    if (integer) return text;
    std::u16string quoted = u"'";
    for (const char16_t c : text) {
        quoted += c;
        if (c == u'\'') quoted += c;
    }
    return quoted + u"'";
}

bool Run(CADODatabase& database, const std::u16string& sql) {
    CADORecordset statement(database);
    if (statement.Open(sql, database.GetConnection(), CADORecordset::openQuery)) return true;
    std::cerr << "views_bench: " << Utf16ToUtf8(statement.GetLastErrorString()) << "\n";
    return false;
}

bool CopyTable(const CSqlDataContainer& container, const CopiedTable& copied,
               CADODatabase& database) {
    std::u16string create = u"CREATE TABLE " + std::u16string(copied.name) + u" (";
    for (std::size_t i = 0; i < copied.columns.size(); ++i)
        create += (i ? u", " : u"") + copied.columns[i] + u" " + copied.types[i];
    if (!Run(database, create + u")")) return false;

    const auto* table =
        dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(copied.name));
    StringArray texts;
    CDataViewer().ReadTableColumns(container, table, copied.columns, texts, nullptr, u"", u"");
    // Many rows a statement: one statement a row would make the copy, not the builders, the
    // slow part of a run.
    constexpr std::size_t kRowsPerStatement = 500;
    const std::size_t width = copied.columns.size();
    std::u16string insert;
    std::size_t rowsInStatement = 0;
    for (std::size_t at = 0; at + width <= texts.size(); at += width) {
        insert +=
            rowsInStatement ? u",(" : u"INSERT INTO " + std::u16string(copied.name) + u" VALUES (";
        for (std::size_t i = 0; i < width; ++i)
            insert += (i ? u"," : u"") +
                      Literal(texts[at + i],
                              copied.integerColumn && copied.columns[i] == copied.integerColumn);
        insert += u")";
        if (++rowsInStatement == kRowsPerStatement || at + 2 * width > texts.size()) {
            if (!Run(database, insert)) return false;
            insert.clear();
            rowsInStatement = 0;
        }
    }
    return true;
}
}  // namespace

std::u16string CopyToSqlite(const CSqlDataContainer& container, const std::string& databasePath) {
    const std::u16string driver = FindOdbcDriver({u"SQLite3"}, {"libsqlite3odbc.so"});
    if (driver.empty()) {
        std::cerr << "views_bench: no SQLite ODBC driver (install libsqliteodbc)\n";
        return {};
    }
    const std::u16string connection =
        u"Driver=" + driver + u";Database=" + Utf8ToUtf16(databasePath) + u";";
    CADODatabase database;
    if (!database.Open(connection)) {
        std::cerr << "views_bench: " << Utf16ToUtf8(database.GetLastErrorString()) << "\n";
        return {};
    }
    if (!Run(database, u"PRAGMA journal_mode=OFF") || !Run(database, u"BEGIN")) return {};
    for (const CopiedTable& copied : kTables)
        if (!CopyTable(container, copied, database)) return {};
    return Run(database, u"COMMIT") ? connection : std::u16string();
}
