#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RecordFile.h"
#include "SqlObject.h"

// Synthetic system-table record files, written the way the record decoder writes them:
// little-endian numbers of the column's width, UTF-16 names, 8-bit texts, value-file paths.
struct CatalogItem {
    std::uint16_t nWord = 0;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> LittleEndian(std::int64_t value, std::size_t width);

CatalogItem Null();
CatalogItem U8(std::uint8_t value);
CatalogItem I16(std::int16_t value);
CatalogItem I32(std::int32_t value);
CatalogItem I64(std::int64_t value);
CatalogItem Name(const std::u16string& text);
CatalogItem Narrow(const std::string& text);
CatalogItem Raw(std::vector<std::uint8_t> bytes);
// The item holds the path of a value file (bit 15 of its length word).
CatalogItem ValueFile(const std::u16string& path);

// Builds a record file row by row by column position: one item per layout column, NULL
// unless set.
class CatalogRowsBuilder {
public:
    explicit CatalogRowsBuilder(std::size_t columnCount) : m_nColumns(columnCount) {}

    // Starts a new row of NULL items.
    CatalogRowsBuilder& Row();
    CatalogRowsBuilder& Set(std::size_t column, CatalogItem item);
    CatalogRowsBuilder& Bytes(std::size_t column, std::vector<std::uint8_t> bytes) {
        return Set(column, Raw(std::move(bytes)));
    }
    CatalogRowsBuilder& Int(std::size_t column, std::int64_t value, std::size_t width) {
        return Bytes(column, LittleEndian(value, width));
    }
    CatalogRowsBuilder& I8(std::size_t column, std::int64_t value) { return Int(column, value, 1); }
    CatalogRowsBuilder& I16(std::size_t column, std::int64_t value) {
        return Int(column, value, 2);
    }
    CatalogRowsBuilder& I32(std::size_t column, std::int64_t value) {
        return Int(column, value, 4);
    }
    CatalogRowsBuilder& I64(std::size_t column, std::int64_t value) {
        return Int(column, value, 8);
    }
    CatalogRowsBuilder& Unicode(std::size_t column, const std::u16string& text) {
        return Set(column, Name(text));
    }
    CatalogRowsBuilder& Ansi(std::size_t column, const std::string& text) {
        return Set(column, Narrow(text));
    }
    CatalogRowsBuilder& ValueFile(std::size_t column, const std::u16string& path) {
        return Set(column, ::ValueFile(path));
    }

    // Writes the rows to the record file at path (created or appended to).
    void Write(const std::u16string& path) const;

private:
    std::size_t m_nColumns;
    std::vector<std::vector<CatalogItem>> m_Rows;
};

// A row of a descriptor's layout by column name: every column NULL but those given.
class CatalogRow {
public:
    CatalogRow& Set(const std::u16string& column, CatalogItem item);
    const std::vector<std::pair<std::u16string, CatalogItem>>& Items() const { return m_Items; }

private:
    std::vector<std::pair<std::u16string, CatalogItem>> m_Items;
};

// Writes the rows into the descriptor's record file, assigning it a path in folder when it
// has none. A name that the layout lacks fails the test.
void WriteCatalogRows(CSqlTable& table, const std::u16string& folder,
                      const std::vector<CatalogRow>& rows);
