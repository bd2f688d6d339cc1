#include "LiveSharePointDb.h"

#include "TextUtil.h"

bool LiveSharePointDb::Open() {
    if (m_Database.Open(SqliteConnectionString(Path().string()))) return true;
    m_strError = Utf16ToUtf8(m_Database.GetLastErrorString());
    return false;
}

bool LiveSharePointDb::Run(const std::u16string& sql) {
    CADORecordset statement(m_Database);
    if (statement.Open(sql, m_Database.GetConnection(), CADORecordset::openQuery)) return true;
    m_strError = Utf16ToUtf8(statement.GetLastErrorString());
    return false;
}
