#pragma once

#include "SqlDataContainer.h"

// Extracts one user table of the container's data file: its IAM chain into its page list, then
// its records into a new record file. False when a stop was seen.
bool ExtractUserTable(const CSqlDataContainer& container, CSqlTable& table);
