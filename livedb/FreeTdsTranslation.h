#pragma once

#include <string>

#include "AdoError.h"

// The waits of a connection, in seconds: for the login, and for each statement's first answer.
// ADO's defaults, or the ADO string's "Connect Timeout" and "General Timeout".
struct CConnectionTimeouts {
    unsigned long m_nLogin = 15;
    unsigned long m_nCommand = 30;
};
CConnectionTimeouts AdoConnectionTimeouts(const std::u16string& adoString);

// Turns an ADO string for the SQL Server OLE DB providers ("Provider=SQLOLEDB.1;Data Source=...")
// into an ODBC string for the FreeTDS driver named by driver (a "Driver=" value). Data Source,
// Initial Catalog, User ID, Password, Integrated Security, Application Name and Workstation ID
// carry over, and the command timeout becomes the driver's own "Timeout", so that a server that
// stops answering cannot hold a statement longer; Persist Security Info and the providers' other
// settings mean nothing to an ODBC connection and are left out. The TDS version is always 7.4.
// The login is encrypted when the server can ("Encryption=request"), the whole session when the
// string's "Use Encryption for Data" (or "Encrypt") is true ("Encryption=require").
// (FreeTDS takes its login timeout only as a connection attribute.) Every value is put in braces,
// so none can add a keyword. False, with the error to keep, for another provider, a missing driver,
// or a value that FreeTDS cannot take ("};").
// True when the connection string, ADO's or ODBC's, asks for Windows authentication.
bool AsksForTrustedConnection(const std::u16string& connectionString);

// Why a trusted connection that never reached the server failed on this platform, and what to
// choose instead.
extern const std::u16string_view kTrustedConnectionAdvice;

bool TranslateToFreeTds(const std::u16string& adoString, const std::u16string& driver,
                        std::u16string& odbcString, CAdoError& error);
