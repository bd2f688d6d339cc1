#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AdoError.h"
#include "OdbcConnection.h"

// One connection to a live database. Open takes either an ADO string for SQL Server
// ("Provider=SQLOLEDB.1;Data Source=...;..."), which is carried to the FreeTDS ODBC driver, or,
// when the string does not begin with "Provider=", an ODBC connection string that goes to the
// ODBC driver manager unchanged ("Driver={FreeTDS};Server=...;TDS_Version=7.4;..." for a server
// that needs other driver settings, or any other driver's string).
// Failures never throw: they return false and keep the error texts in the object.
class CADODatabase {
public:
    CADODatabase();
    CADODatabase(const CADODatabase&) = delete;
    CADODatabase& operator=(const CADODatabase&) = delete;
    virtual ~CADODatabase();

    // Closes an open connection, then opens one with the string; an empty string reopens with
    // the previous one.
    bool Open(const std::u16string& connectionString = u"");
    void Close() noexcept;
    bool IsOpen() const;

    std::u16string GetConnectionString() const { return m_strConnection; }
    // The provider's description of the last error: the only error text meant for the user.
    std::u16string GetLastErrorDescription() const { return m_strErrorDescription; }
    // The full report of the last error, with the password masked.
    std::u16string GetLastErrorString() const { return m_strLastError; }
    std::uint32_t GetLastError() const { return m_nLastError; }

    // The connection, shared with the caller: a recordset keeps it alive after the database.
    std::shared_ptr<COdbcConnection> GetConnection() const { return m_pConnection; }

private:
    void RecordError(const CAdoError& error);

    std::shared_ptr<COdbcConnection> m_pConnection;
    std::u16string m_strConnection;
    std::u16string m_strLastError;
    std::u16string m_strErrorDescription;
    std::uint32_t m_nLastError = 0;
};
