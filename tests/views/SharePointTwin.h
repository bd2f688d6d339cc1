#pragma once

#include <filesystem>
#include <string>

#include "SqlDataContainer.h"

// The SharePoint tables of a parsed data file ("Webs", "AllLists", "AllDocs", "AllDocStreams")
// copied into a new SQLite database through the SQLite ODBC driver, every column declared with
// its SQL Server type ("uniqueidentifier", "nvarchar(256)", "[varbinary(max)]", "image", ...):
// the SQLite driver reads the same rows as a live road, and the TDS server sends each value as
// SQL Server would. Values are the data-file road's texts (dates as "YYYY-MM-DD hh:mm:ss", bits
// as 1 and 0), binary values their bytes (an empty one 0x, never NULL). False, with the reason in
// error, when it fails.
bool WriteSharePointTwin(const CSqlDataContainer& container,
                         const std::filesystem::path& databasePath, std::string& error);
