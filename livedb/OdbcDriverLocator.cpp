#include "OdbcDriverLocator.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "ConnectionStringSyntax.h"
#include "OdbcHandles.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::u16string> RegisteredDrivers() {
    std::vector<std::u16string> names;
    COdbcHandle environment = AllocateOdbcEnvironment();
    if (!environment) return names;
    SQLWCHAR description[512];
    SQLWCHAR attributes[2048];
    SQLSMALLINT descriptionLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(
        environment.Get(), direction, description, static_cast<SQLSMALLINT>(std::size(description)),
        &descriptionLength, attributes, static_cast<SQLSMALLINT>(std::size(attributes)),
        &attributesLength))) {
        names.push_back(FromSqlText(description));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

std::vector<fs::path> DriverFolders() {
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it("/usr/lib", error), end; !error && it != end;
         it.increment(error))
        if (it->is_directory(error)) folders.push_back(it->path() / "odbc");
    folders.insert(folders.end(), {"/usr/lib/odbc", "/usr/local/lib/odbc", "/usr/lib64"});
    return folders;
}

}  // namespace

std::u16string FindOdbcDriver(std::initializer_list<std::u16string_view> registeredNames,
                              std::initializer_list<std::string_view> libraryNames) {
    const std::vector<std::u16string> registered = RegisteredDrivers();
    for (const std::u16string_view wanted : registeredNames)
        for (const std::u16string& name : registered)
            if (EqualsNoCase(name, wanted)) return u"{" + name + u"}";
    const std::vector<fs::path> folders = DriverFolders();
    for (const std::string_view library : libraryNames)
        for (const fs::path& folder : folders) {
            std::error_code error;
            const fs::path candidate = folder / library;
            if (fs::is_regular_file(candidate, error)) return u"{" + TextFromPath(candidate) + u"}";
        }
    return {};
}

std::u16string FindFreeTdsDriver() {
    return FindOdbcDriver({u"FreeTDS"}, {"libtdsodbc.so"});
}
