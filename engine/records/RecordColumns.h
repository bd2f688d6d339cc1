#pragma once

#include <cstddef>

#include "ByteReader.h"
#include "RecordStructure.h"
#include "SqlObject.h"

// Whether a readable record of a user table (at offset r of the page) fits the table's columns
// as the format defines them: no more columns than the table has; every fixed-length column the
// record counts inside its fixed part; no more variable columns than those among the columns it
// counts (and a forwarded record's back pointer); no column the catalog declares NOT NULL marked
// NULL in its null bitmap. SQL Server writes no record that breaks one of these.
bool RecordFitsColumns(const CSqlTable& table, const RecordStructure& record,
                       const ByteReader& page, std::size_t r);
