#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "AdoError.h"
#include "FreeTdsTranslation.h"
#include "OdbcHandles.h"

// One ODBC connection, shared by a database and the recordsets built on it (the part of an ADO
// Connection object that they share). It keeps track of the statements allocated on it: closing
// the connection frees them, and the session number tells their owners that it did.
class COdbcConnection {
public:
    COdbcConnection();
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;
    ~COdbcConnection();

    // False when the handles could not be allocated.
    bool IsUsable() const { return static_cast<bool>(m_hConnection); }
    bool IsConnected() const { return m_bConnected; }
    std::uint64_t GetSession() const { return m_nSession; }

    // Connects with an ODBC connection string, waiting at most the login timeout; every
    // statement of the connection then waits at most the command timeout. Success with
    // information is success.
    bool Connect(const std::u16string& odbcString, const CConnectionTimeouts& timeouts,
                 CAdoError& error);
    // Frees every statement still allocated on the connection, then disconnects.
    void Disconnect() noexcept;

    // A new statement with the command timeout set, registered with this session.
    bool AllocateStatement(COdbcHandle& statement, CAdoError& error);
    // Frees a statement of the current session; one of an earlier session is already gone.
    void FreeStatement(COdbcHandle& statement, std::uint64_t session) noexcept;

    // Set when a statement found the connection gone: nothing more can be read on it until the
    // next Connect. The reason is the driver's description.
    void MarkLost(const std::u16string& reason) {
        if (!m_bLost) m_strLostReason = reason;
        m_bLost = true;
    }
    bool IsLost() const { return m_bLost; }
    const std::u16string& GetLostReason() const { return m_strLostReason; }

    // Begins a transaction at REPEATABLE READ: what it reads cannot change until it ends. The
    // connection leaves autocommit until EndTransaction; every statement of it must be closed
    // before then.
    bool BeginRepeatableRead(CAdoError& error);
    // Ends the transaction begun, releasing its locks, and returns to autocommit at READ
    // COMMITTED. A transaction that only read is rolled back: nothing is undone. Nothing to do
    // without one, or on a connection closed meanwhile, whose server ended it.
    void EndTransaction() noexcept;
    bool InTransaction() const { return m_bInTransaction; }

    // True when the driver names the database system SQL Server.
    bool IsSqlServer() const;
    // The name as one quoted identifier: in brackets for SQL Server, else in the driver's
    // identifier quote, with the closing quote doubled inside.
    std::u16string QuoteIdentifier(const std::u16string& name) const;

private:
    std::u16string GetInfoText(SQLUSMALLINT type) const;

    COdbcHandle m_hEnvironment;
    COdbcHandle m_hConnection;
    bool m_bConnected = false;
    bool m_bLost = false;
    bool m_bInTransaction = false;
    std::u16string m_strLostReason;
    SQLULEN m_nCommandTimeout = CConnectionTimeouts().m_nCommand;
    std::uint64_t m_nSession = 0;
    std::set<SQLHANDLE> m_Statements;
};
