#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CatalogValues.h"
#include "RecordFile.h"
#include "RecordStructure.h"
#include "SqlDataContainer.h"

// Reads a system table's record file back, row by row, for a catalog decoder: one item per
// column of the descriptor. Polls the container's stop before opening and before every row.
// The value files its rows name are removed with the reader, once every row was applied:
// nothing else refers to a catalog row's large values, but rows of a damaged file can share
// one, so none goes while a later row may still name it.
class CCatalogRowReader {
public:
    // addresses, when given, holds the page and slot each row came from, in row order.
    CCatalogRowReader(const CSqlDataContainer& container, const CSqlTable& table,
                      const std::vector<RecordAddress>* addresses = nullptr);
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
    // The table the rows are of.
    const CSqlTable& Table() const { return m_Table; }
    // The page and slot the current row came from; none when that was not kept.
    std::optional<RecordAddress> Address() const;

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
    const std::vector<RecordAddress>* m_pAddresses;
    // The current row's place among the rows: one past it.
    std::size_t m_nRowsRead = 0;
    std::vector<RecordItem> m_Row;
    std::set<std::u16string> m_ValueFiles;
    bool m_bStopped = false;
};
