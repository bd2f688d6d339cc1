#pragma once

#include <cstdint>
#include <string>
#include <vector>

// In the bytes of a data file, points the slot of the catalog record that describes a column of
// a table (syscolumns on 2000 files, syscolpars on 2005/2008: the table's id at offset 4 and the
// column's name in the record) into the page header, where no record can start. The page is not
// resealed: a page with a checksum then fails it, one with torn-page bits keeps them. False when
// no such record was found.
bool BreakColumnRecordSlot(std::vector<std::uint8_t>& file, std::uint32_t catalogTable,
                           std::int32_t tableId, const std::u16string& column);

// In the same record, takes one byte off the end of the column's name (the record's first
// variable column): a name of an odd number of bytes, which no UTF-16 name has. The page gets
// the checksum of its new contents where it carries one. False when no such record was found.
bool CutColumnNameShort(std::vector<std::uint8_t>& file, std::uint32_t catalogTable,
                        std::int32_t tableId, const std::u16string& column);
