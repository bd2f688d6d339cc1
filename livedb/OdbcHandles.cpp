#include "OdbcHandles.h"

#include "TextUtil.h"

COdbcHandle& COdbcHandle::operator=(COdbcHandle&& other) noexcept {
    if (this != &other) {
        Free();
        m_nType = other.m_nType;
        m_hHandle = other.m_hHandle;
        other.m_hHandle = SQL_NULL_HANDLE;
    }
    return *this;
}

void COdbcHandle::Free() noexcept {
    if (m_hHandle != SQL_NULL_HANDLE) SQLFreeHandle(m_nType, m_hHandle);
    m_hHandle = SQL_NULL_HANDLE;
}

COdbcHandle AllocateOdbcEnvironment() {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) return {};
    COdbcHandle environment(SQL_HANDLE_ENV, handle);
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        return {};
    return environment;
}

namespace {

// FreeTDS's numbers for a read or a write that failed on the socket, and for the server's end
// of the connection: it reports them under SQLSTATE 01000 or HY000 as often as under 08S01.
constexpr SQLINTEGER kFreeTdsReadFailed = 20004;
constexpr SQLINTEGER kFreeTdsWriteFailed = 20006;
constexpr SQLINTEGER kFreeTdsUnexpectedEof = 20017;

// FreeTDS's number for a login it gave up after reaching the server.
constexpr SQLINTEGER kFreeTdsConnectionFailed = 20002;

// FreeTDS numbers its own messages from 20000 to 20999; the ODBC layer's have none.
bool IsServerMessage(SQLINTEGER native) {
    return native > 0 && (native < 20000 || native > 20999);
}

bool IsConnectionFailure(const std::u16string& state, SQLINTEGER native) {
    return state.rfind(u"08", 0) == 0 || native == kFreeTdsReadFailed ||
           native == kFreeTdsWriteFailed || native == kFreeTdsUnexpectedEof;
}

}  // namespace

CAdoError OdbcDiagnostics(const COdbcHandle& handle) {
    CAdoError error{kAdoErrorFail, {}, {}};
    if (!handle) return error;
    std::vector<std::u16string> messages;
    bool serverSpoke = false, connectionFailed = false;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLGetDiagRecW(handle.GetType(), handle.Get(), record, state, &native, message,
                           static_cast<SQLSMALLINT>(std::size(message)), &length);
        if (!SQL_SUCCEEDED(result)) break;
        const std::u16string sqlState = FromSqlText(state);
        if (record == 1)
            error.m_strSource = u"ODBC SQLSTATE " + sqlState + u" (native error " +
                                AsciiToUtf16(std::to_string(native)) + u")";
        error.m_bConnectionLost = error.m_bConnectionLost || IsConnectionFailure(sqlState, native);
        serverSpoke = serverSpoke || IsServerMessage(native);
        connectionFailed = connectionFailed || native == kFreeTdsConnectionFailed;
        std::u16string text = FromSqlText(message);
        error.m_bTimedOut = error.m_bTimedOut || sqlState == u"HYT00" || sqlState == u"HYT01";
        error.m_bNoSuchTable = error.m_bNoSuchTable || sqlState == u"42S02" ||
                               text.find(u"no such table") != std::u16string::npos;
        bool seen = false;
        for (const auto& earlier : messages)
            seen = seen || earlier == text;
        if (!seen) messages.push_back(std::move(text));
    }
    error.m_bLoginNotMade = connectionFailed && !serverSpoke;
    for (const auto& text : messages) {
        if (!error.m_strDescription.empty()) error.m_strDescription += u"\n";
        error.m_strDescription += text;
    }
    return error;
}

std::vector<SQLWCHAR> ToSqlText(const std::u16string& text) {
    std::vector<SQLWCHAR> result(text.begin(), text.end());
    result.push_back(0);
    return result;
}

std::u16string FromSqlText(const SQLWCHAR* text, std::size_t length) {
    return std::u16string(text, text + length);
}

std::u16string FromSqlText(const SQLWCHAR* text) {
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return FromSqlText(text, length);
}
