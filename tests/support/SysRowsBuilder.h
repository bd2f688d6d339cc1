#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RecordFile.h"

// Builds a system table's record file row by row, as the record decoder would write it: one
// item per layout column, NULL unless set.
class SysRowsBuilder {
public:
    explicit SysRowsBuilder(std::size_t columnCount) : m_nColumns(columnCount) {}

    // Starts a new row of NULL items.
    SysRowsBuilder& Row();
    SysRowsBuilder& Bytes(std::size_t column, std::vector<std::uint8_t> bytes);
    SysRowsBuilder& Int(std::size_t column, std::int64_t value, std::size_t width);
    SysRowsBuilder& I8(std::size_t column, std::int64_t value) { return Int(column, value, 1); }
    SysRowsBuilder& I16(std::size_t column, std::int64_t value) { return Int(column, value, 2); }
    SysRowsBuilder& I32(std::size_t column, std::int64_t value) { return Int(column, value, 4); }
    SysRowsBuilder& I64(std::size_t column, std::int64_t value) { return Int(column, value, 8); }
    SysRowsBuilder& Unicode(std::size_t column, const std::u16string& text);
    SysRowsBuilder& Ansi(std::size_t column, const std::string& text);
    // The item holds the path of a value file (bit 15 of its length word).
    SysRowsBuilder& ValueFile(std::size_t column, const std::u16string& path);

    void Write(const std::u16string& path) const;

private:
    struct Item {
        bool bValueFile = false;
        std::u16string strPath;
        std::vector<std::uint8_t> bytes;
    };
    std::size_t m_nColumns;
    std::vector<std::vector<Item>> m_Rows;
};

std::vector<std::uint8_t> LittleEndian(std::int64_t value, std::size_t width);
