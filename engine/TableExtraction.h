#pragma once

#include "SqlDataContainer.h"

// Extracts one user table of the container's data file: its IAM chain into its page list, then
// its records into a new record file. damage receives why the table was not read whole
// (table_damage flags; kNone when it was); what could be read is kept either way. False when
// a stop was seen.
bool ExtractUserTable(const CSqlDataContainer& container, CSqlTable& table, unsigned& damage);
