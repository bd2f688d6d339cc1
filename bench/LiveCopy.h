#pragma once

#include <string>

#include "SqlDataContainer.h"

// Copies the columns the live builders read from the parsed "Webs", "AllLists" and "AllDocs"
// into a new SQLite database through the SQLite ODBC driver, as the data file road reads them
// ("NULL" becomes NULL), each column declared with SharePoint's SQL Server type. Returns the ODBC
// connection string, or empty with the error on standard error.
std::u16string CopyToSqlite(const CSqlDataContainer& container, const std::string& databasePath);
