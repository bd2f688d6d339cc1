#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RecordFile.h"
#include "SqlDataContainer.h"

// Reads a system table's record file back, row by row, for a catalog loader. Polls the stop
// before opening and before every row. Values are read the way the loaders keep them: a value
// is copied into a zeroed field of the field's width, so NULL and short values leave zeros;
// a value held in a value file is not an inline value and reads as empty.
class CCatalogRowReader {
public:
    CCatalogRowReader(const CSqlDataContainer& container, const CSqlTable& table);

    // False when a stop was asked for or the record file cannot be opened (a table without
    // records has none).
    bool Open();
    // Reads the next row; false at the end of the rows or on a stop (see Stopped).
    bool Next();
    bool Stopped() const { return m_bStopped; }

    const RecordItem& Item(std::size_t column) const { return m_Row[column]; }
    std::uint8_t UInt8(std::size_t column) const {
        return static_cast<std::uint8_t>(Unsigned(column, 1));
    }
    std::int16_t Int16(std::size_t column) const {
        return static_cast<std::int16_t>(Unsigned(column, 2));
    }
    std::int32_t Int32(std::size_t column) const {
        return static_cast<std::int32_t>(Unsigned(column, 4));
    }
    std::int64_t Int64(std::size_t column) const {
        return static_cast<std::int64_t>(Unsigned(column, 8));
    }
    // UTF-16LE text up to its first zero character (sysname columns).
    std::u16string Name(std::size_t column) const;
    // 8-bit text up to its first zero byte, each byte widened to one character.
    std::u16string NarrowText(std::size_t column) const;

private:
    std::uint64_t Unsigned(std::size_t column, std::size_t width) const;

    const CSqlDataContainer& m_Container;
    const CSqlTable& m_Table;
    std::size_t m_nColumns;
    CRecordFileReader m_File;
    std::vector<RecordItem> m_Row;
    bool m_bStopped = false;
};

// Widens 8-bit text up to its first zero byte, one character per byte.
std::u16string WidenNarrowText(const std::uint8_t* bytes, std::size_t count);
