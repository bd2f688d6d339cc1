#pragma once

#include <cstdint>
#include <string>

#include "CatalogRowReader.h"
#include "SqlDataContainer.h"

// What the catalog says of a table when its entries do not hang together. The catalog readers
// and the parse name such tables in the container's report: the rows may be read, but under a
// made-up name, in no place, or with columns missing.

// A user table made for the columns of an object the object list lacks (its entry there could
// not be read): named "RecTab##<number>", appended to the object list and named in the report.
CSqlTable* AddPlaceholderTable(CSqlDataContainer& container, std::int32_t objectId, int number);
// A catalog table whose entry in the object list was lost, made for its columns under the name
// its fixed object id gives: a system table as on a sound file, neither listed nor read as a
// user table, and named in the report only by the damage to the object list itself.
CSqlTable* AddCatalogTable(CSqlDataContainer& container, std::int32_t objectId,
                           const std::u16string& name);

// The name an object goes by in the report: its own, or its object id when it has none.
std::u16string ReportName(const CSqlObject& object);

// Names a table whose catalog entry lacks something, with what it lacks.
void ReportCatalogEntry(CSqlDataContainer& container, const CSqlTable& table,
                        std::u16string finding);

// Names the record of a catalog table whose name in column (of a table, column, index or type:
// kind) cannot have been written by SQL Server: an empty name, or one of an odd number of bytes
// (UTF-16 text). The rows' page and slot are named where the reader kept them, with the table
// the name belongs to (owner, of a column or index) and the name as read, which the report also
// keeps. True when the name is sound.
bool CheckCatalogName(CSqlDataContainer& container, const CCatalogRowReader& rows,
                      std::size_t column, const char16_t* kind, const CSqlObject* owner = nullptr);

// Names an object of the catalog that is no table, yet that rows of a table's columns name (a
// SQL Server 2000 column with a record offset and no procedure number): its type could not be
// read, and its rows are not read.
void ReportColumnsOfNoTable(CSqlDataContainer& container, const CSqlObject& object);

// Names every user table that the catalog gives no name, no place for its rows (version2005: no
// rowset or no allocation unit; otherwise no sysindexes row of index id 0 or 1) or no columns,
// unless it has neither of the last two. Called once the whole catalog is read, before any
// table's pages are.
void CheckUserTableEntries(CSqlDataContainer& container, bool version2005);
