#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The value for "Driver=" that names an installed ODBC driver: "{name}" of the first driver that
// the driver manager has registered under one of the names, else "{path}" of the first of the
// library files found in the usual driver folders (/usr/lib/<arch>/odbc, /usr/lib/odbc,
// /usr/local/lib/odbc, /usr/lib64); empty when there is neither.
std::u16string FindOdbcDriver(std::initializer_list<std::u16string_view> registeredNames,
                              std::initializer_list<std::string_view> libraryNames);

// The FreeTDS driver that carries the SQL Server strings.
std::u16string FindFreeTdsDriver();
