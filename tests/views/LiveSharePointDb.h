#pragma once

#include <filesystem>
#include <string>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "Fixtures.h"
#include "SqliteOdbc.h"

// A live content database for the view tests: a SQLite database reached through the SQLite
// ODBC driver, whose SharePoint tables a test creates and fills with Run. Tests that use it
// start with REQUIRE_SQLITE_ODBC().
class LiveSharePointDb {
public:
    // Opens a new empty database; false (with the driver's description) when it cannot.
    bool Open();
    // Runs one SQL statement; false with the driver's description kept in Error().
    bool Run(const std::u16string& sql);
    CADODatabase& Database() { return m_Database; }
    // The SQLite file, for a server that serves it.
    std::filesystem::path Path() const { return m_Folder.Path() / "content.db"; }
    const std::string& Error() const { return m_strError; }

private:
    TempFolder m_Folder;
    CADODatabase m_Database;
    std::string m_strError;
};
