#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

#include "AdoError.h"

// Owns one ODBC handle and frees it once.
class COdbcHandle {
public:
    COdbcHandle() = default;
    COdbcHandle(SQLSMALLINT type, SQLHANDLE handle) : m_nType(type), m_hHandle(handle) {}
    COdbcHandle(const COdbcHandle&) = delete;
    COdbcHandle& operator=(const COdbcHandle&) = delete;
    COdbcHandle(COdbcHandle&& other) noexcept { *this = std::move(other); }
    COdbcHandle& operator=(COdbcHandle&& other) noexcept;
    ~COdbcHandle() { Free(); }

    SQLHANDLE Get() const { return m_hHandle; }
    SQLSMALLINT GetType() const { return m_nType; }
    explicit operator bool() const { return m_hHandle != SQL_NULL_HANDLE; }
    void Free() noexcept;
    // Forgets the handle without freeing it, for one the driver manager has already freed.
    void Abandon() noexcept { m_hHandle = SQL_NULL_HANDLE; }

private:
    SQLSMALLINT m_nType = 0;
    SQLHANDLE m_hHandle = SQL_NULL_HANDLE;
};

// An environment handle set for ODBC 3.
COdbcHandle AllocateOdbcEnvironment();

// The driver's diagnostics on a handle as one error: the SQLSTATE and native code of the first
// record in the source, every distinct message in the description.
CAdoError OdbcDiagnostics(const COdbcHandle& handle);

// Text conversions between the layer's UTF-16 and unixODBC's 16-bit SQLWCHAR.
std::vector<SQLWCHAR> ToSqlText(const std::u16string& text);
std::u16string FromSqlText(const SQLWCHAR* text, std::size_t length);
std::u16string FromSqlText(const SQLWCHAR* text);
