#pragma once

#include "ParseReport.h"
#include "SqlDataContainer.h"

// Extracts one user table of the container's data file: its IAM chain into its page list, then
// its records into a new record file. damage receives why the table was not read whole (none
// when it was), a record count that differs from the catalog's row count included; what could
// be read is kept either way. Where the catalog's counts may be stale (countsMayBeStale), a
// count that differs while nothing is found wrong with the table's pages, and its storage
// agrees with itself (FindStorageDisagreements), is no damage: damage then only holds the rows
// read as staleCountRead. Where the file's version writes every NOT NULL column into every
// record (everyNotNullColumn), a record that does not count one cannot be read. False when a
// stop was seen.
bool ExtractUserTable(const CSqlDataContainer& container, CSqlTable& table, TableDamage& damage,
                      bool countsMayBeStale = false, bool everyNotNullColumn = false);
