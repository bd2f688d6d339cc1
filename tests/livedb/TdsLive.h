#pragma once

#include <string>

#include <gtest/gtest.h>

#include "OdbcDriverLocator.h"
#include "TdsServer.h"

// Skips the test, visibly, when FreeTDS's ODBC driver, Python 3 (which runs the TDS server) or
// openssl (which makes its certificate) is missing.
#define REQUIRE_TDS_SERVER()                                                          \
    do {                                                                              \
        if (FindFreeTdsDriver().empty())                                              \
            GTEST_SKIP() << "no FreeTDS ODBC driver found (install tdsodbc: "         \
                            "scripts/install-deps.sh)";                               \
        if (!TdsServer::IsAvailable())                                                \
            GTEST_SKIP() << "no Python 3 or openssl for the TDS server "              \
                            "(install python3 and openssl: scripts/install-deps.sh)"; \
    } while (0)

// The string the SQL login page builds for SQL Server authentication on the server.
std::u16string TdsAdoString(const TdsServer& server,
                            const std::string& password = TdsServer::kPassword);
