#pragma once

#include <vector>

#include "ParseReport.h"
#include "RecordStructure.h"
#include "SqlDataContainer.h"

// Decodes the rows of a system table's listed pages into its record file, as both catalog
// readers do before decoding the table, with the checks a user table's pages get. Returns the
// damage found, with what collecting the pages found (collected); none after a stop, or when the
// data file cannot be opened at all (the file's reason says that). rowAddresses receives the
// page and slot of each row, in row order.
TableDamage ReadSysTablePages(CSqlDataContainer& container, CSqlTable& descriptor,
                              const TableDamage& collected,
                              std::vector<RecordAddress>& rowAddresses);

// Names a system table's damage in the container's report, when there is any: a damaged catalog
// loses or misnames whole tables without a row count to show it.
void ReportSysTableDamage(CSqlDataContainer& container, const CSqlTable& descriptor,
                          const TableDamage& damage);
