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
    std::size_t highestOrder = 0;
    std::size_t variableColumns = 0;
    for (const CSqlColumn& column : *table.m_pColumns) {
        // A column with no place in the null bitmap (a computed one) is kept in no record.
        if (column.m_nColOrder < 1) continue;
        const auto order = static_cast<std::size_t>(column.m_nColOrder);
        highestOrder = std::max(highestOrder, order);
        if (order > n) continue;
        if (column.m_nXOffset < 0) {
            variableColumns =
                std::max(variableColumns, static_cast<std::size_t>(-column.m_nXOffset));
        } else if (column.m_nXOffset >= static_cast<std::int16_t>(kFixedPartStart) &&
                   static_cast<std::size_t>(column.m_nXOffset) +
                           static_cast<std::size_t>(std::max<std::int16_t>(column.m_nLength, 0)) >
                       record.nFixedEnd) {
            return false;
        }
        std::uint8_t nullBits = 0;
        page.U8(bitmap + (order - 1) / 8, nullBits);
        const bool isNull = (nullBits >> ((order - 1) % 8) & 1) != 0;
        if (isNull && (column.m_nTypeState & kNotNull) != 0 && column.m_nXOffset != 0) return false;
    }
    // A table whose columns have no places lost them to catalog damage, which is named there.
    if (highestOrder == 0) return true;
    const std::size_t backPointer = record.backPointer ? 1 : 0;
    return n <= highestOrder && record.nVariableColumns <= variableColumns + backPointer;
}
