#pragma once

#include <string>

#include "AdoError.h"

// Turns an ADO string for the SQL Server OLE DB providers ("Provider=SQLOLEDB.1;Data Source=...")
// into an ODBC string for the FreeTDS driver named by driver (a "Driver=" value). Data Source,
// Initial Catalog, User ID, Password, Integrated Security, Application Name and Workstation ID
// carry over; Persist Security Info and the providers' other settings mean nothing to an ODBC
// connection and are left out. Every value is put in braces, so none can add a keyword.
// False, with the error to keep, for another provider, a missing driver, or a value that FreeTDS
// cannot take ("};").
bool TranslateToFreeTds(const std::u16string& adoString, const std::u16string& driver,
                        std::u16string& odbcString, CAdoError& error);
