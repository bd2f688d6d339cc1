#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AdoError.h"
#include "FieldValue.h"
#include "OdbcConnection.h"

class CADODatabase;

// A table (or query, or stored procedure) opened on a connection, read row by row: MoveFirst,
// then per row the field reads and MoveNext, until IsEOF. Failures never throw: they return
// false and keep the error text in the object; a failed move also ends the walk (IsEOF), and
// HasFailed then tells that end from the end of the rows.
// Binary fields are fetched only when asked for and GetFieldChunk reads one in pieces, but a
// driver may still hold the row's values whole (FreeTDS does): a caller that must bound its
// memory asks the server for a long value in parts of its own (by key, SUBSTRING or READTEXT).
// Drivers that return a row's columns only in order can read such a field only before any later
// column, so a query puts it last.
class CADORecordset {
public:
    enum EOpenOption { openUnknown = 0, openQuery = 1, openTable = 2, openStoredProc = 3 };

    CADORecordset();
    // Bound to the database's connection, which it keeps alive as long as it lives.
    explicit CADORecordset(const CADODatabase& database);
    CADORecordset(const CADORecordset&) = delete;
    CADORecordset& operator=(const CADORecordset&) = delete;
    virtual ~CADORecordset();

    // Closes, then opens the source (an empty one reopens the previous source): the text as a
    // query for openUnknown and openQuery, a table by name (quoted as an identifier, never
    // spliced into SQL) for openTable, a stored procedure by name for openStoredProc. Any other
    // option opens nothing and gives false. The recordset stands on its first row, or at the end
    // when there is none.
    bool Open(const std::u16string& source, std::shared_ptr<COdbcConnection> connection,
              int option);
    bool IsOpen() const;
    void Close() noexcept;

    bool MoveFirst();
    bool MoveNext();
    // True at the end of the rows, and whenever no row can be read (closed, failed).
    bool IsEOF() const;
    // True when the rows ended in a failure rather than at their end: the open, a fetch or the
    // read of a value failed, or the connection went while rows were left. Open starts afresh.
    bool HasFailed() const { return m_bFailed || (!m_bEOF && !IsOpen()); }
    // True when the open failed because the database has no such table.
    bool FoundNoTable() const { return m_bFailed && m_Failure.m_bNoSuchTable; }
    // The driver's words for that failure, with its SQLSTATE and native error; any password it
    // quotes masked.
    std::u16string GetFailureText() const;
    // Where that failure came from: the server's answer, or the client's side, which gave up
    // waiting for one or found the connection ended.
    enum class EFailureCause { ServerAnswer, TimedOut, ConnectionEnded };
    EFailureCause GetFailureCause() const;
    // True when the open recordset has a field of that name (in any letter case).
    bool HasField(const std::u16string& fieldName) const;
    // The type of that field as the driver names it ("image", "varbinary", ...), as ADO's
    // Field.Type tells it; empty when the recordset has no such field.
    std::u16string GetFieldType(const std::u16string& fieldName) const;

    // The field of the current row as text; dateFormat is a strftime format for dates (empty:
    // "%Y-%m-%d %H:%M:%S"). False, with text unchanged, for a missing field, no current row, or
    // a type without text (currency, bigint, binary).
    bool GetFieldValue(const std::u16string& fieldName, std::u16string& text,
                       const std::u16string& dateFormat = u"");
    // The field of the current row as a 32-bit integer; NULL reads 0. False and 0 for a field
    // that is not an integer or does not fit.
    bool GetFieldValue(const std::u16string& fieldName, std::int32_t& value);
    // The next piece of a binary field of the current row, as ADO's Field.GetChunk: up to
    // buffer.size() bytes into buffer and their count in got, 0 once the value is read whole.
    // A NULL value gives got 0 and isNull. False for a field that is not binary, for an empty
    // buffer, or when the driver fails (recorded).
    bool GetFieldChunk(const std::u16string& fieldName, std::span<std::uint8_t> buffer,
                       std::size_t& got, bool& isNull);

    std::u16string GetSource() const { return m_strSource; }
    std::u16string GetLastErrorString() const { return m_strLastError; }
    std::uint32_t GetLastError() const { return m_nLastError; }
    std::shared_ptr<COdbcConnection> GetConnection() const { return m_pConnection; }

private:
    struct CColumn {
        std::u16string m_strName;
        std::u16string m_strTypeName;
        SQLSMALLINT m_nSqlType = 0;
        EFieldKind m_nKind = EFieldKind::Unsupported;
    };
    // A value of the current row, or why it could not be read. A binary value is fetched when
    // it is first asked for; the bytes its NULL test fetched wait for the next chunk.
    struct CField {
        CFieldValue m_Value;
        bool m_bReadFailed = false;
        CAdoError m_Error;
        bool m_bPending = false;
        bool m_bDrained = false;
        std::vector<std::uint8_t> m_Carry;
    };

    bool Execute();
    bool DescribeColumns();
    // Fetches the next row into m_Row, or marks the end; false (and the end) on an error, which
    // is recorded.
    bool FetchRow();
    CField ReadField(SQLUSMALLINT column, EFieldKind kind);
    // Fetches the first bytes of a pending binary field: enough to know whether it is NULL.
    void ProbeBinaryField(std::size_t index);
    // The described column of that name (in any letter case); null when there is none or the
    // recordset is closed.
    const CColumn* FindColumn(const std::u16string& fieldName) const;
    // The field of the current row by name, with its index; null (recorded) when there is none.
    CField* FindField(const std::u16string& fieldName, std::size_t& index);
    void RecordError(const CAdoError& error);
    // Records an error that ends the rows in failure.
    void Fail(const CAdoError& error);

    std::shared_ptr<COdbcConnection> m_pConnection;
    // The connection the open statement runs on, and the session it was allocated in.
    std::shared_ptr<COdbcConnection> m_pActiveConnection;
    std::uint64_t m_nSession = 0;
    COdbcHandle m_hStatement;
    std::u16string m_strSql;
    std::vector<CColumn> m_Columns;
    std::vector<CField> m_Row;
    bool m_bEOF = true;
    bool m_bFailed = false;
    CAdoError m_Failure;
    std::uint64_t m_nRowIndex = 0;

    std::u16string m_strSource;
    std::u16string m_strLastError;
    std::uint32_t m_nLastError = 0;
};
