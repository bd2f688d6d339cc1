#pragma once

#include <cstdint>
#include <string>

// How the SQL login page reaches the server.
enum EConnectionKind : std::int32_t {
    kConnectionWindowsAuthentication = 0,
    kConnectionSqlServerAuthentication = 1,
    kConnectionUdlFile = 3,
};

// "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=" +
// database + ";Data Source=" + server.
std::u16string BuildWindowsConnectionString(const std::u16string& server,
                                            const std::u16string& database);
// "Provider=SQLOLEDB.1;Password=" + password + ";Persist Security Info=True;User ID=" + login +
// ";Initial Catalog=" + database + ";Data Source=" + server.
std::u16string BuildSqlServerConnectionString(const std::u16string& server,
                                              const std::u16string& login,
                                              const std::u16string& password,
                                              const std::u16string& database);
// The string of a connection kind: Windows authentication for 0, the .udl text unchanged for 3,
// SQL Server authentication for any other kind.
std::u16string BuildConnectionString(std::int32_t kind, const std::u16string& server,
                                     const std::u16string& login, const std::u16string& password,
                                     const std::u16string& database,
                                     const std::u16string& udlConnectionString);

// Opens and closes a test connection with the string. On failure errorDescription takes the
// provider's description of the error, for the caller to show.
bool TestConnectionString(const std::u16string& connectionString, std::u16string& errorDescription);
// The same with the string built from the fields: Windows authentication for kind 0, SQL Server
// authentication for any other kind.
bool TestConnection(const std::u16string& server, const std::u16string& login,
                    const std::u16string& password, const std::u16string& database,
                    std::int32_t kind, std::u16string& errorDescription);
