#include "RecordColumns.h"

#include <algorithm>
#include <cstdint>

#include "DataRecord.h"

namespace {
// Bit 0 of a column's type state: the catalog declares it NOT NULL (syscolumns "typestat" in
// SQL Server 2000, syscolpars "status" in 2005/2008).
constexpr std::uint8_t kNotNull = 0x01;

// The byte count of the k-th variable column (1-based, k <= t) of the record at r, and whether
// it is kept off the row (its end offset marks a complex column).
std::size_t VariableLength(const ByteReader& page, std::size_t r, const RecordStructure& record,
                           std::size_t k, bool& offRow) {
    using namespace data_record;
    const std::size_t offsets = r + record.nFixedEnd + 2 + record.nBitmapBytes + 2;
    const std::size_t start = k == 1 ? offsets - r + 2 * record.nVariableColumns
                                     : page.U16Or(offsets + 2 * (k - 2)) & kEndOffsetMask;
    const std::uint16_t endWord = page.U16Or(offsets + 2 * (k - 1));
    offRow = (endWord & kComplexColumn) != 0;
    const std::size_t end = endWord & kEndOffsetMask;
    return end > start ? end - start : 0;
}

// UTF-16 text kept in the row: nchar and nvarchar (sysname among them).
bool IsUnicodeInRow(std::uint8_t xtype) {
    constexpr std::uint8_t kNVarChar = 231, kNChar = 239;
    return xtype == kNVarChar || xtype == kNChar;
}
}  // namespace

bool RecordFitsColumns(const CSqlTable& table, const RecordStructure& record,
                       const ByteReader& page, std::size_t r, bool everyNotNullColumn) {
    using namespace data_record;
    const std::size_t n = record.nColumns;
    if (table.m_nRowsetColumns != 0 && n > table.m_nRowsetColumns) return false;
    const std::size_t bitmap = r + record.nFixedEnd + 2;
    const std::size_t places = record.nVariableColumns - (record.backPointer ? 1 : 0);
    std::size_t fixedColumns = 0;
    for (const CSqlColumn& column : *table.m_pColumns) {
        // A column with no place in the null bitmap (a computed one) has nothing in it, nor
        // has one the record does not count (added after it was written), unless the version
        // writes such a column into every record when it is NOT NULL.
        if (column.m_nColOrder < 1) continue;
        if (static_cast<std::size_t>(column.m_nColOrder) > n) {
            if (everyNotNullColumn && (column.m_nTypeState & kNotNull) != 0) return false;
            continue;
        }
        const auto order = static_cast<std::size_t>(column.m_nColOrder);
        if (column.m_nXOffset >= static_cast<std::int16_t>(kFixedPartStart)) {
            ++fixedColumns;
            const auto length =
                static_cast<std::size_t>(std::max<std::int16_t>(column.m_nLength, 0));
            if (static_cast<std::size_t>(column.m_nXOffset) + length > record.nFixedEnd)
                return false;
        }
        std::uint8_t nullBits = 0;
        page.U8(bitmap + (order - 1) / 8, nullBits);
        const bool isNull = (nullBits >> ((order - 1) % 8) & 1) != 0;
        // A forwarded record's last place among the end offsets is its back pointer's.
        const auto k = static_cast<std::size_t>(-column.m_nXOffset);
        if (!isNull && column.m_nXOffset < 0 && k <= places && IsUnicodeInRow(column.m_nXType)) {
            bool offRow = false;
            if (VariableLength(page, r, record, k, offRow) % 2 != 0 && !offRow) return false;
        }
        // A NULL column's bytes are not read: an update that sets a variable column to NULL in
        // place leaves its bytes where they were.
        if (isNull && column.m_nXOffset != 0 && (column.m_nTypeState & kNotNull) != 0)
            return false;
    }
    // Variable columns beside the columns it counts: a forwarded record's back pointer, and the
    // uniquifier a clustered index that is not unique keeps first among the variable columns,
    // which SQL Server 2000 leaves out of the count.
    const std::size_t beside = record.backPointer || table.m_nIndexId == 1 ? 1 : 0;
    return fixedColumns + record.nVariableColumns <= n + beside;
}
