#pragma once

#include "ParseReport.h"
#include "SqlDataContainer.h"

// Decodes the rows of a system table's listed pages into its record file, as both catalog
// readers do before decoding the table, with the checks a user table's pages get. The damage
// found, with what collecting the pages found (collected), goes into the container's report
// under the table's name: a damaged catalog loses or misnames whole tables without a row count
// to show it. A table this version of SQL Server does not keep (report false) is read as it
// comes, its pages being another table's or leftovers, and nothing is said of it.
void ReadSysTablePages(CSqlDataContainer& container, CSqlTable& descriptor,
                       const TableDamage& collected, bool report = true);
