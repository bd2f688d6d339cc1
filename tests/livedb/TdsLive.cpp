#include "TdsLive.h"

#include "ConnectionStrings.h"
#include "TextUtil.h"

std::u16string TdsAdoString(const TdsServer& server, const std::string& password) {
    return BuildSqlServerConnectionString(Utf8ToUtf16(server.DataSource()),
                                          Utf8ToUtf16(TdsServer::kLogin), Utf8ToUtf16(password),
                                          Utf8ToUtf16(TdsServer::kDatabaseName));
}
