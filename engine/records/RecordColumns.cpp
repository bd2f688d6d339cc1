#include "RecordColumns.h"

#include <algorithm>
#include <cstdint>

#include "DataRecord.h"

namespace {
// Bit 0 of a column's type state: the catalog declares it NOT NULL (syscolumns "typestat" in
// SQL Server 2000, syscolpars "status" in 2005/2008).
constexpr std::uint8_t kNotNull = 0x01;
}  // namespace

bool RecordFitsColumns(const CSqlTable& table, const RecordStructure& record,
                       const ByteReader& page, std::size_t r) {
    using namespace data_record;
    const std::size_t n = record.nColumns;
    const std::size_t bitmap = r + record.nFixedEnd + 2;
    std::size_t fixedColumns = 0;
    for (const CSqlColumn& column : *table.m_pColumns) {
        // A column with no place in the null bitmap (a computed one), or one the record does
        // not count (added after it was written), has nothing in it.
        if (column.m_nColOrder < 1 || static_cast<std::size_t>(column.m_nColOrder) > n) continue;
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
        if ((nullBits >> ((order - 1) % 8) & 1) == 0 || column.m_nXOffset == 0) continue;
        // A NULL column's bytes are not read: an update that sets a variable column to NULL in
        // place leaves its bytes where they were.
        if ((column.m_nTypeState & kNotNull) != 0) return false;
    }
    // Variable columns beside the columns it counts: a forwarded record's back pointer, and the
    // uniquifier a clustered index that is not unique keeps first among the variable columns,
    // which SQL Server 2000 leaves out of the count.
    const std::size_t beside = record.backPointer || table.m_nIndexId == 1 ? 1 : 0;
    return fixedColumns + record.nVariableColumns <= n + beside;
}
