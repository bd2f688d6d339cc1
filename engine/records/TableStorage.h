#pragma once

#include <cstdint>
#include <string>

#include "ParseReport.h"
#include "SqlObject.h"

// Where a user table's storage disagrees with itself once its listed pages were read: data
// pages of its own and in use that its catalog entry (firstPage, the first page the catalog
// gives), or the next and previous links of the pages read, lead to yet that were not read; an
// IAM chain that maps no page while the catalog gives the table data pages; fewer pages read
// than the catalog's page count; more rows in the catalog (catalogRows) than its listed pages
// could hold. The findings, named; none when it agrees. A row count that differs where the
// storage agrees can be a stale count; where it disagrees, rows were lost.
TableDamage FindStorageDisagreements(const CSqlTable& table, std::uint32_t firstPage,
                                     std::uint64_t catalogRows, const std::u16string& path);
