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

std::u16string SqlBlobLiteral(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::u16string text = u"X'";
    for (unsigned char byte : bytes) {
        text += static_cast<char16_t>(digits[byte >> 4]);
        text += static_cast<char16_t>(digits[byte & 15]);
    }
    return text + u"'";
}
