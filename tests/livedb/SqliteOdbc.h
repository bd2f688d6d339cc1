#pragma once

#include <string>

#include <gtest/gtest.h>

// The "Driver=" value of the SQLite ODBC driver (registered, or found by its library), or empty.
std::u16string SqliteOdbcDriver();

// Skips the test, visibly, when no SQLite ODBC driver is installed.
#define REQUIRE_SQLITE_ODBC()                                                      \
    do {                                                                           \
        if (SqliteOdbcDriver().empty())                                            \
            GTEST_SKIP() << "no SQLite ODBC driver found (install libsqliteodbc: " \
                            "scripts/install-deps.sh)";                            \
    } while (0)

// An ODBC connection string for a SQLite database file at that path.
std::u16string SqliteConnectionString(const std::string& databasePath);

// A blob literal of those bytes in SQL: X'…' in hexadecimal digits.
std::u16string SqlBlobLiteral(const std::string& bytes);
