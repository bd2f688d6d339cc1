#include "OdbcConnection.h"

#include <vector>

COdbcConnection::COdbcConnection() : m_hEnvironment(AllocateOdbcEnvironment()) {
    if (!m_hEnvironment) return;
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_hEnvironment.Get(), &handle)))
        m_hConnection = COdbcHandle(SQL_HANDLE_DBC, handle);
}

COdbcConnection::~COdbcConnection() {
    Disconnect();
    m_hConnection.Free();  // before its environment
}

bool COdbcConnection::Connect(const std::u16string& odbcString, const CConnectionTimeouts& timeouts,
                              CAdoError& error) {
    Disconnect();
    m_bLost = false;
    m_strLostReason.clear();
    if (!m_hConnection) {
        error = MakeAdoError(kAdoErrorPointer, u"ADODB.Connection");
        return false;
    }
    SQLSetConnectAttrW(m_hConnection.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeouts.m_nLogin)), 0);
    m_nCommandTimeout = timeouts.m_nCommand;
    std::vector<SQLWCHAR> text = ToSqlText(odbcString);
    SQLSMALLINT outLength = 0;
    const SQLRETURN result = SQLDriverConnectW(m_hConnection.Get(), nullptr, text.data(),
                                               static_cast<SQLSMALLINT>(text.size() - 1), nullptr,
                                               0, &outLength, SQL_DRIVER_NOPROMPT);
    // The string held the password: leave no copy of it behind.
    std::fill(text.begin(), text.end(), SQLWCHAR{0});
    if (!SQL_SUCCEEDED(result)) {
        error = OdbcDiagnostics(m_hConnection);
        return false;
    }
    m_bConnected = true;
    return true;
}

void COdbcConnection::Disconnect() noexcept {
    for (SQLHANDLE statement : m_Statements)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    m_Statements.clear();
    // A transaction's settings are the handle's: the next Connect must not find them.
    EndTransaction();
    if (m_bConnected) {
        SQLEndTran(SQL_HANDLE_DBC, m_hConnection.Get(), SQL_ROLLBACK);
        SQLDisconnect(m_hConnection.Get());
        m_bConnected = false;
    }
    ++m_nSession;
}

bool COdbcConnection::AllocateStatement(COdbcHandle& statement, CAdoError& error) {
    statement.Free();
    if (!m_bConnected) {
        error = MakeAdoError(kAdoErrorObjectClosed, u"ADODB.Recordset");
        return false;
    }
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_hConnection.Get(), &handle))) {
        error = OdbcDiagnostics(m_hConnection);
        return false;
    }
    statement = COdbcHandle(SQL_HANDLE_STMT, handle);
    m_Statements.insert(handle);
    // Drivers that cannot time commands out say so with a warning; the statement still runs.
    SQLSetStmtAttrW(handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(m_nCommandTimeout),
                    0);
    return true;
}

void COdbcConnection::FreeStatement(COdbcHandle& statement, std::uint64_t session) noexcept {
    if (!statement) return;
    if (session == m_nSession) {
        m_Statements.erase(statement.Get());
        statement.Free();
    } else {
        statement.Abandon();
    }
}

bool COdbcConnection::BeginRepeatableRead(CAdoError& error) {
    if (!m_bConnected) {
        error = MakeAdoError(kAdoErrorObjectClosed, u"ADODB.Connection");
        return false;
    }
    const SQLHANDLE connection = m_hConnection.Get();
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(connection, SQL_ATTR_TXN_ISOLATION,
                                          reinterpret_cast<SQLPOINTER>(SQL_TXN_REPEATABLE_READ),
                                          0)) ||
        !SQL_SUCCEEDED(SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        error = OdbcDiagnostics(m_hConnection);
        m_bInTransaction = true;
        EndTransaction();
        return false;
    }
    m_bInTransaction = true;
    return true;
}

void COdbcConnection::EndTransaction() noexcept {
    if (!m_bInTransaction) return;
    m_bInTransaction = false;
    if (!m_bConnected) return;
    const SQLHANDLE connection = m_hConnection.Get();
    SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
    SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    SQLSetConnectAttrW(connection, SQL_ATTR_TXN_ISOLATION,
                       reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), 0);
}

std::u16string COdbcConnection::GetInfoText(SQLUSMALLINT type) const {
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!m_bConnected ||
        !SQL_SUCCEEDED(SQLGetInfoW(m_hConnection.Get(), type, buffer, sizeof buffer, &length)))
        return {};
    return FromSqlText(buffer);
}

bool COdbcConnection::IsSqlServer() const {
    return GetInfoText(SQL_DBMS_NAME).find(u"SQL Server") != std::u16string::npos;
}

std::u16string COdbcConnection::QuoteIdentifier(const std::u16string& name) const {
    char16_t open = u'"', close = u'"';
    if (IsSqlServer()) {
        open = u'[';
        close = u']';
    } else {
        const std::u16string quote = GetInfoText(SQL_IDENTIFIER_QUOTE_CHAR);
        if (quote.size() == 1 && quote[0] != u' ') open = close = quote[0];
    }
    std::u16string quoted(1, open);
    for (const char16_t c : name) {
        quoted += c;
        if (c == close) quoted += close;
    }
    quoted += close;
    return quoted;
}
