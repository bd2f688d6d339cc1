#pragma once

#include <cstddef>

#include "ByteReader.h"
#include "RecordStructure.h"
#include "SqlObject.h"

// Whether a readable record of a user table (at offset r of the page) fits the table's columns
// as the format defines them: every fixed-length column the record counts lies inside its fixed
// part; its variable columns (but for a forwarded record's back pointer, or a clustered index's
// uniquifier) are no more than the columns it counts leave beside the fixed-length ones among
// them; no column the catalog declares NOT NULL is marked NULL in its null bitmap. SQL Server
// writes no record that breaks one of these. They hold for records that also keep columns the catalog no longer names (a dropped
// column stays in the records until the table is rebuilt) or never named (the uniquifier of a
// clustered index that is not unique).
bool RecordFitsColumns(const CSqlTable& table, const RecordStructure& record,
                       const ByteReader& page, std::size_t r);
