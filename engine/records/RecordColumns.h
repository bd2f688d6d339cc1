#pragma once

#include <cstddef>

#include "ByteReader.h"
#include "RecordStructure.h"
#include "SqlObject.h"

// Whether a readable record of a user table (at offset r of the page) fits the table's columns
// as the format defines them: every fixed-length column the record counts lies inside its fixed
// part; its variable columns (but for a forwarded record's back pointer, or a clustered index's
// uniquifier) are no more than the columns it counts leave beside the fixed-length ones among
// them; no column the catalog declares NOT NULL is marked NULL in its null bitmap; a Unicode
// value kept in the row has an even number of bytes. SQL Server writes no record that breaks one
// of these. They hold for records that also keep columns the catalog no longer names (a dropped
// column stays in the records until the table is rebuilt) or never named (the uniquifier of a
// clustered index that is not unique). On 2005/2008 files, where the catalog lists every column
// a rowset's records hold (dropped ones and a uniquifier among them), a record counts no more;
// and with everyNotNullColumn (versions that write a NOT NULL column added to a table into every
// record) a record counts every NOT NULL column.
bool RecordFitsColumns(const CSqlTable& table, const RecordStructure& record,
                       const ByteReader& page, std::size_t r, bool everyNotNullColumn = false);
