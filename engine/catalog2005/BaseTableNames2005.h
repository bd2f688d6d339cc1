#pragma once

#include <cstdint>

// The system base tables of SQL Server 2005 to 2012 by the fixed object ids the server gives
// them. A table whose entry in sysschobjs is lost is still known by its id: one of these is a
// catalog table, not a user table to be named by a placeholder. Null for an id that names none.
const char16_t* BaseTableName(std::int32_t objectId);
