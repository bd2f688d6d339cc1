#include "ADODatabase.h"

#include "ConnectionStringSyntax.h"
#include "FreeTdsTranslation.h"
#include "OdbcDriverLocator.h"

CADODatabase::CADODatabase() : m_pConnection(std::make_shared<COdbcConnection>()) {}

CADODatabase::~CADODatabase() {
    Close();
}

bool CADODatabase::Open(const std::u16string& connectionString) {
    if (IsOpen()) Close();
    if (!connectionString.empty()) m_strConnection = connectionString;

    if (!m_pConnection->IsUsable()) {
        RecordError(MakeAdoError(kAdoErrorPointer, u"ADODB.Connection"));
        return false;
    }
    std::u16string odbcString = m_strConnection;
    CConnectionTimeouts timeouts;
    if (IsAdoConnectionString(m_strConnection)) {
        timeouts = AdoConnectionTimeouts(m_strConnection);
        CAdoError error;
        if (!TranslateToFreeTds(m_strConnection, FindFreeTdsDriver(), odbcString, error)) {
            RecordError(error);
            return false;
        }
    }
    CAdoError error;
    const bool connected = m_pConnection->Connect(odbcString, timeouts, error);
    std::fill(odbcString.begin(), odbcString.end(), u'\0');
    if (!connected) {
        // FreeTDS says no more than "Unable to connect to data source" when Kerberos fails.
        if (error.m_bLoginNotMade && AsksForTrustedConnection(m_strConnection))
            error.m_strDescription += u"\n" + std::u16string(kTrustedConnectionAdvice);
        RecordError(error);
    }
    return connected;
}

void CADODatabase::Close() noexcept {
    if (m_pConnection) m_pConnection->Disconnect();
}

bool CADODatabase::IsOpen() const {
    return m_pConnection && m_pConnection->IsConnected();
}

void CADODatabase::RecordError(const CAdoError& error) {
    m_strErrorDescription = error.m_strDescription;
    m_strLastError = u"Connection String = " + MaskConnectionPassword(m_strConnection) + u"\n" +
                     FormatAdoErrorReport(u"CADODataBase Error", error);
    m_nLastError = error.m_nCode;
}
