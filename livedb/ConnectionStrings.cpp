#include "ConnectionStrings.h"

#include "ADODatabase.h"
#include "ConnectionStringSyntax.h"

// Each value is quoted when it holds a ';' or a quote, so that it stays one value.
std::u16string BuildWindowsConnectionString(const std::u16string& server,
                                            const std::u16string& database) {
    return u"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
           u"Initial Catalog=" +
           QuoteOleDbValue(database) + u";Data Source=" + QuoteOleDbValue(server);
}

std::u16string BuildSqlServerConnectionString(const std::u16string& server,
                                              const std::u16string& login,
                                              const std::u16string& password,
                                              const std::u16string& database) {
    return u"Provider=SQLOLEDB.1;Password=" + QuoteOleDbValue(password) +
           u";Persist Security Info=True;User ID=" + QuoteOleDbValue(login) + u";Initial Catalog=" +
           QuoteOleDbValue(database) + u";Data Source=" + QuoteOleDbValue(server);
}

std::u16string BuildConnectionString(std::int32_t kind, const std::u16string& server,
                                     const std::u16string& login, const std::u16string& password,
                                     const std::u16string& database,
                                     const std::u16string& udlConnectionString) {
    if (kind == kConnectionWindowsAuthentication)
        return BuildWindowsConnectionString(server, database);
    if (kind == kConnectionUdlFile) return udlConnectionString;
    return BuildSqlServerConnectionString(server, login, password, database);
}

bool TestConnectionString(const std::u16string& connectionString,
                          std::u16string& errorDescription) {
    CADODatabase database;
    if (database.Open(connectionString)) {
        database.Close();
        return true;
    }
    errorDescription = database.GetLastErrorDescription();
    return false;
}

bool TestConnection(const std::u16string& server, const std::u16string& login,
                    const std::u16string& password, const std::u16string& database,
                    std::int32_t kind, std::u16string& errorDescription) {
    const std::u16string connectionString =
        kind == kConnectionWindowsAuthentication
            ? BuildWindowsConnectionString(server, database)
            : BuildSqlServerConnectionString(server, login, password, database);
    return TestConnectionString(connectionString, errorDescription);
}
