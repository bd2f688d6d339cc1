#include "ADORecordset.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "ADODatabase.h"
#include "ConnectionStringSyntax.h"

namespace {

constexpr std::u16string_view kSource = u"ADODB.Recordset";

std::u16string TrimLeadingSpace(const std::u16string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && (text[begin] == u' ' || text[begin] == u'\t' ||
                                   text[begin] == u'\r' || text[begin] == u'\n'))
        ++begin;
    return text.substr(begin);
}

// ADO showed a uniqueidentifier in braces, upper case.
std::u16string GuidText(const SQLGUID& guid) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return std::u16string(buffer, buffer + 38);
}

}  // namespace

CADORecordset::CADORecordset() = default;

CADORecordset::CADORecordset(const CADODatabase& database)
    : m_pConnection(database.GetConnection()) {}

CADORecordset::~CADORecordset() {
    Close();
}

bool CADORecordset::Open(const std::u16string& source, std::shared_ptr<COdbcConnection> connection,
                         int option) {
    Close();
    m_bFailed = false;
    m_Failure = {};
    if (!source.empty()) m_strSource = source;
    m_strSource = TrimLeadingSpace(m_strSource);
    if (!m_pConnection) m_pConnection = connection;
    if (!connection) connection = m_pConnection;

    if (option < openUnknown || option > openStoredProc) {
        Fail(MakeAdoError(kAdoErrorInvalidArgument, kSource));
        return false;
    }
    if (!connection) {
        Fail(MakeAdoError(kAdoErrorPointer, kSource));
        return false;
    }
    if (!connection->IsConnected()) {
        Fail(MakeAdoError(kAdoErrorObjectClosed, kSource));
        return false;
    }
    switch (option) {
        case openTable:
            m_strSql = u"SELECT * FROM " + connection->QuoteIdentifier(m_strSource);
            break;
        case openStoredProc:
            m_strSql = u"{call " + connection->QuoteIdentifier(m_strSource) + u"}";
            break;
        default:
            m_strSql = m_strSource;
            break;
    }
    CAdoError error;
    if (!connection->AllocateStatement(m_hStatement, error)) {
        Fail(error);
        return false;
    }
    m_pActiveConnection = std::move(connection);
    m_nSession = m_pActiveConnection->GetSession();
    if (!Execute() || !DescribeColumns()) {
        Close();
        return false;
    }
    m_nRowIndex = 0;
    if (!FetchRow()) {
        Close();
        return false;
    }
    return true;
}

bool CADORecordset::Execute() {
    std::vector<SQLWCHAR> sql = ToSqlText(m_strSql);
    const SQLRETURN result =
        SQLExecDirectW(m_hStatement.Get(), sql.data(), static_cast<SQLINTEGER>(sql.size() - 1));
    // A statement that touches no rows answers "no data"; it opens no rows either.
    if (!SQL_SUCCEEDED(result) && result != SQL_NO_DATA) {
        Fail(OdbcDiagnostics(m_hStatement));
        return false;
    }
    return true;
}

bool CADORecordset::DescribeColumns() {
    m_Columns.clear();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(m_hStatement.Get(), &count))) {
        Fail(OdbcDiagnostics(m_hStatement));
        return false;
    }
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLWCHAR name[1024] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(m_hStatement.Get(), column, name,
                                           static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                                           &sqlType, &size, &scale, &nullable))) {
            Fail(OdbcDiagnostics(m_hStatement));
            return false;
        }
        SQLWCHAR typeName[256] = {};
        SQLSMALLINT typeNameLength = 0;
        SQLColAttributeW(m_hStatement.Get(), column, SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                         &typeNameLength, nullptr);
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttributeW(m_hStatement.Get(), column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                         &isUnsigned);
        m_Columns.push_back(
            {FromSqlText(name), FromSqlText(typeName), sqlType,
             FieldKindForColumn(sqlType, FromSqlText(typeName), isUnsigned == SQL_TRUE)});
    }
    return true;
}

bool CADORecordset::FetchRow() {
    m_Row.clear();
    m_bEOF = true;
    if (m_Columns.empty()) return true;
    const SQLRETURN result = SQLFetch(m_hStatement.Get());
    if (result == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(result)) {
        Fail(OdbcDiagnostics(m_hStatement));
        return false;
    }
    m_Row.reserve(m_Columns.size());
    for (std::size_t i = 0; i < m_Columns.size(); ++i)
        m_Row.push_back(ReadField(static_cast<SQLUSMALLINT>(i + 1), m_Columns[i].m_nKind));
    m_bEOF = false;
    return true;
}

CADORecordset::CField CADORecordset::ReadField(SQLUSMALLINT column, EFieldKind kind) {
    CField field;
    CFieldValue& value = field.m_Value;
    value.m_nKind = kind;
    const SQLHANDLE statement = m_hStatement.Get();
    SQLLEN indicator = 0;
    SQLRETURN result = SQL_SUCCESS;
    switch (kind) {
        case EFieldKind::Text:
        case EFieldKind::Decimal: {
            if (m_Columns[column - 1].m_nSqlType == SQL_GUID) {
                SQLGUID guid{};
                result = SQLGetData(statement, column, SQL_C_GUID, &guid, sizeof guid, &indicator);
                if (SQL_SUCCEEDED(result) && indicator != SQL_NULL_DATA)
                    value.m_strText = GuidText(guid);
                break;
            }
            // Long texts come in pieces; each piece ends in a terminator the driver adds.
            SQLWCHAR buffer[4096];
            while (true) {
                result =
                    SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
                if (result == SQL_NO_DATA) {
                    result = SQL_SUCCESS;
                    break;
                }
                if (!SQL_SUCCEEDED(result) || indicator == SQL_NULL_DATA) break;
                const std::size_t room = std::size(buffer) - 1;
                const std::size_t got =
                    indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) / 2 > room
                        ? room
                        : static_cast<std::size_t>(indicator) / 2;
                value.m_strText += FromSqlText(buffer, got);
                if (result == SQL_SUCCESS) break;
            }
            break;
        }
        case EFieldKind::SmallInt:
        case EFieldKind::TinyInt:
        case EFieldKind::Int:
        case EFieldKind::UnsignedInt:
        case EFieldKind::BigInt: {
            SQLBIGINT number = 0;
            result = SQLGetData(statement, column, SQL_C_SBIGINT, &number, 0, &indicator);
            value.m_nInteger = number;
            break;
        }
        case EFieldKind::Real: {
            SQLREAL number = 0;
            result = SQLGetData(statement, column, SQL_C_FLOAT, &number, 0, &indicator);
            value.m_dReal = number;
            break;
        }
        case EFieldKind::Double: {
            SQLDOUBLE number = 0;
            result = SQLGetData(statement, column, SQL_C_DOUBLE, &number, 0, &indicator);
            value.m_dReal = number;
            break;
        }
        case EFieldKind::Bit: {
            unsigned char bit = 0;
            result = SQLGetData(statement, column, SQL_C_BIT, &bit, 0, &indicator);
            value.m_nInteger = bit;
            break;
        }
        case EFieldKind::DateTime: {
            SQL_TIMESTAMP_STRUCT stamp{};
            result = SQLGetData(statement, column, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp,
                                &indicator);
            value.m_Date = {stamp.year,   stamp.month,  stamp.day,     stamp.hour,
                            stamp.minute, stamp.second, stamp.fraction};
            break;
        }
        case EFieldKind::Binary:
            // Fetched when first asked for (ProbeBinaryField, GetFieldChunk).
            field.m_bPending = true;
            return field;
        case EFieldKind::Currency:
        case EFieldKind::Unsupported: {
            // These have no text and no integer: only whether they are NULL matters.
            char probe[64];
            result = SQLGetData(statement, column, SQL_C_CHAR, probe, sizeof probe, &indicator);
            if (!SQL_SUCCEEDED(result)) result = SQL_SUCCESS;
            break;
        }
    }
    if (!SQL_SUCCEEDED(result)) {
        field.m_bReadFailed = true;
        field.m_Error = OdbcDiagnostics(m_hStatement);
        return field;
    }
    value.m_bNull = indicator == SQL_NULL_DATA;
    return field;
}

bool CADORecordset::IsOpen() const {
    return m_hStatement && m_pActiveConnection && m_pActiveConnection->IsConnected() &&
           m_pActiveConnection->GetSession() == m_nSession && !m_Columns.empty();
}

void CADORecordset::Close() noexcept {
    if (m_pActiveConnection) m_pActiveConnection->FreeStatement(m_hStatement, m_nSession);
    m_pActiveConnection.reset();
    m_Columns.clear();
    m_Row.clear();
    m_bEOF = true;
}

bool CADORecordset::MoveFirst() {
    if (!IsOpen()) {
        Fail(MakeAdoError(kAdoErrorObjectClosed, kSource));
        m_bEOF = true;
        return false;
    }
    if (m_nRowIndex == 0) return true;
    // The cursor only moves forward: going back to the first row runs the statement again.
    SQLFreeStmt(m_hStatement.Get(), SQL_CLOSE);
    m_nRowIndex = 0;
    m_Row.clear();
    m_bEOF = true;
    return Execute() && FetchRow();
}

bool CADORecordset::MoveNext() {
    if (!IsOpen()) {
        Fail(MakeAdoError(kAdoErrorObjectClosed, kSource));
        m_bEOF = true;
        return false;
    }
    if (m_bEOF) {
        RecordError(MakeAdoError(kAdoErrorNoCurrentRecord, kSource));
        return false;
    }
    ++m_nRowIndex;
    return FetchRow();
}

bool CADORecordset::IsEOF() const {
    return m_bEOF || !IsOpen();
}

bool CADORecordset::HasField(const std::u16string& fieldName) const {
    return FindColumn(fieldName) != nullptr;
}

std::u16string CADORecordset::GetFieldType(const std::u16string& fieldName) const {
    const CColumn* column = FindColumn(fieldName);
    return column ? column->m_strTypeName : std::u16string();
}

const CADORecordset::CColumn* CADORecordset::FindColumn(const std::u16string& fieldName) const {
    if (!IsOpen()) return nullptr;
    const auto column = std::find_if(m_Columns.begin(), m_Columns.end(), [&](const CColumn& c) {
        return EqualsNoCase(c.m_strName, fieldName);
    });
    return column == m_Columns.end() ? nullptr : &*column;
}

void CADORecordset::ProbeBinaryField(std::size_t index) {
    CField& field = m_Row[index];
    field.m_bPending = false;
    std::uint8_t probe[64];
    SQLLEN indicator = 0;
    const SQLRETURN result = SQLGetData(m_hStatement.Get(), static_cast<SQLUSMALLINT>(index + 1),
                                        SQL_C_BINARY, probe, sizeof probe, &indicator);
    if (result == SQL_NO_DATA) {
        field.m_Value.m_bNull = false;
        field.m_bDrained = true;
        return;
    }
    if (!SQL_SUCCEEDED(result)) {
        field.m_bReadFailed = true;
        field.m_Error = OdbcDiagnostics(m_hStatement);
        return;
    }
    field.m_Value.m_bNull = indicator == SQL_NULL_DATA;
    // A whole value comes with its length; a truncated one fills the buffer.
    const std::size_t got = field.m_Value.m_bNull ? 0
                            : result == SQL_SUCCESS && indicator >= 0
                                ? std::min(static_cast<std::size_t>(indicator), sizeof probe)
                                : sizeof probe;
    field.m_Carry.assign(probe, probe + got);
    field.m_bDrained = result == SQL_SUCCESS;
}

CADORecordset::CField* CADORecordset::FindField(const std::u16string& fieldName,
                                                std::size_t& index) {
    if (!IsOpen()) {
        RecordError(MakeAdoError(kAdoErrorObjectClosed, kSource));
        return nullptr;
    }
    const CColumn* column = FindColumn(fieldName);
    if (!column) {
        RecordError(MakeAdoError(kAdoErrorItemNotFound, kSource));
        return nullptr;
    }
    index = static_cast<std::size_t>(column - m_Columns.data());
    if (m_bEOF) {
        RecordError(MakeAdoError(kAdoErrorNoCurrentRecord, kSource));
        return nullptr;
    }
    if (m_Row[index].m_bPending) ProbeBinaryField(index);
    CField& field = m_Row[index];
    if (field.m_bReadFailed) {
        Fail(field.m_Error);
        return nullptr;
    }
    return &field;
}

bool CADORecordset::GetFieldValue(const std::u16string& fieldName, std::u16string& text,
                                  const std::u16string& dateFormat) {
    std::size_t index = 0;
    const CField* field = FindField(fieldName, index);
    return field && FieldValueText(field->m_Value, dateFormat, text);
}

bool CADORecordset::GetFieldValue(const std::u16string& fieldName, std::int32_t& value) {
    value = 0;
    std::size_t index = 0;
    const CField* field = FindField(fieldName, index);
    return field && FieldValueInteger(field->m_Value, value);
}

bool CADORecordset::GetFieldChunk(const std::u16string& fieldName, std::span<std::uint8_t> buffer,
                                  std::size_t& got, bool& isNull) {
    got = 0;
    isNull = false;
    if (buffer.empty()) {
        RecordError(MakeAdoError(kAdoErrorInvalidArgument, kSource));
        return false;
    }
    std::size_t index = 0;
    CField* field = FindField(fieldName, index);
    if (!field) return false;
    if (field->m_Value.m_nKind != EFieldKind::Binary) {
        RecordError(MakeAdoError(kAdoErrorInvalidArgument, kSource));
        return false;
    }
    isNull = field->m_Value.m_bNull;
    if (!field->m_Carry.empty()) {
        got = std::min(buffer.size(), field->m_Carry.size());
        std::copy_n(field->m_Carry.begin(), got, buffer.begin());
        field->m_Carry.erase(field->m_Carry.begin(), field->m_Carry.begin() + got);
        return true;
    }
    if (isNull || field->m_bDrained) return true;
    const auto room = static_cast<SQLLEN>(
        std::min<std::size_t>(buffer.size(), std::numeric_limits<SQLLEN>::max()));
    SQLLEN indicator = 0;
    const SQLRETURN result = SQLGetData(m_hStatement.Get(), static_cast<SQLUSMALLINT>(index + 1),
                                        SQL_C_BINARY, buffer.data(), room, &indicator);
    if (result == SQL_NO_DATA) {
        field->m_bDrained = true;
        return true;
    }
    if (!SQL_SUCCEEDED(result)) {
        Fail(OdbcDiagnostics(m_hStatement));
        return false;
    }
    if (result == SQL_SUCCESS) {
        field->m_bDrained = true;
        got = indicator > 0
                  ? std::min(static_cast<std::size_t>(indicator), static_cast<std::size_t>(room))
                  : 0;
    } else {
        got = static_cast<std::size_t>(room);
    }
    return true;
}

void CADORecordset::RecordError(const CAdoError& error) {
    if (m_pActiveConnection && error.m_bConnectionLost)
        m_pActiveConnection->MarkLost(error.m_strDescription);
    m_strLastError =
        u"Query = " + m_strSource + u"\n" + FormatAdoErrorReport(u"CADORecordset Error", error);
    m_nLastError = error.m_nCode;
}

void CADORecordset::Fail(const CAdoError& error) {
    RecordError(error);
    m_bFailed = true;
    m_Failure = error;
}

CADORecordset::EFailureCause CADORecordset::GetFailureCause() const {
    if (m_bFailed && m_Failure.m_bTimedOut) return EFailureCause::TimedOut;
    // Rows that ended without a failure of their own ended with the connection.
    if (HasFailed() && (!m_bFailed || m_Failure.m_bConnectionLost))
        return EFailureCause::ConnectionEnded;
    return EFailureCause::ServerAnswer;
}

std::u16string CADORecordset::GetFailureText() const {
    if (!m_bFailed) {
        // The connection went while rows were left: its reason is the driver's words.
        if (!HasFailed()) return {};
        const std::u16string reason =
            m_pActiveConnection ? m_pActiveConnection->GetLostReason() : std::u16string();
        return MaskConnectionPassword(
            reason.empty() ? MakeAdoError(kAdoErrorObjectClosed, kSource).m_strDescription
                           : reason);
    }
    std::u16string text = m_Failure.m_strDescription;
    if (!m_Failure.m_strSource.empty()) text += u" (" + m_Failure.m_strSource + u")";
    return MaskConnectionPassword(text);
}
