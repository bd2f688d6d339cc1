#include "SqliteOdbc.h"

#include "OdbcDriverLocator.h"
#include "TextUtil.h"

std::u16string SqliteOdbcDriver() {
    static const std::u16string driver = FindOdbcDriver({u"SQLite3"}, {"libsqlite3odbc.so"});
    return driver;
}

std::u16string SqliteConnectionString(const std::string& databasePath) {
    return u"Driver=" + SqliteOdbcDriver() + u";Database=" + Utf8ToUtf16(databasePath) + u";";
}
