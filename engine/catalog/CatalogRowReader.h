#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CatalogValues.h"
#include "RecordFile.h"
#include "SqlDataContainer.h"

// Reads a system table's record file back, row by row, for a catalog decoder: one item per
// column of the descriptor. Polls the container's stop before opening and before every row.
// The value files its rows name are removed with the reader, once every row was applied:
// nothing else refers to a catalog row's large values, but rows of a damaged file can share
// one, so none goes while a later row may still name it.
class CCatalogRowReader {
public:
    CCatalogRowReader(const CSqlDataContainer& container, const CSqlTable& table);
    CCatalogRowReader(const CCatalogRowReader&) = delete;
    CCatalogRowReader& operator=(const CCatalogRowReader&) = delete;
    ~CCatalogRowReader();

    // False when a stop was asked for or the record file cannot be opened (a table without
    // records has none).
    bool Open();
    // Reads the next row; false at the end of the rows or on a stop (see Stopped). A row cut
    // short by the end of the file ends the rows like the end itself.
    bool Next();
    bool Stopped() const { return m_bStopped; }

    const RecordItem& Item(std::size_t column) const { return m_Row[column]; }
    // See TakeNumber: a value in a value file reads as 0.
    template <class T>
    T Number(std::size_t column) const {
        return TakeNumber<T>(m_Row[column]);
    }
    std::uint8_t UInt8(std::size_t column) const { return Number<std::uint8_t>(column); }
    std::int16_t Int16(std::size_t column) const { return Number<std::int16_t>(column); }
    std::int32_t Int32(std::size_t column) const { return Number<std::int32_t>(column); }
    std::int64_t Int64(std::size_t column) const { return Number<std::int64_t>(column); }
    // The value's bytes, read from its value file where it has one.
    std::vector<std::uint8_t> Bytes(std::size_t column) const { return TakeBytes(m_Row[column]); }
    // Inline UTF-16LE text up to its first zero character (sysname); empty for a value file.
    std::u16string Name(std::size_t column) const;
    // Inline 8-bit text up to its first zero byte, each byte widened to one character; empty
    // for a value file.
    std::u16string NarrowText(std::size_t column) const;

private:
    void RemoveValueFiles();

    const CSqlDataContainer& m_Container;
    const CSqlTable& m_Table;
    std::size_t m_nColumns;
    CRecordFileReader m_File;
    std::vector<RecordItem> m_Row;
    std::set<std::u16string> m_ValueFiles;
    bool m_bStopped = false;
};
