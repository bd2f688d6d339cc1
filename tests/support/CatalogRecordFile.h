#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "RecordFile.h"
#include "SqlObject.h"

// Items of a synthetic system-table record file, written the way the record decoder writes
// them: little-endian numbers of the column's width, UTF-16 names, 8-bit texts.
struct CatalogItem {
    std::uint16_t nWord = 0;
    std::vector<std::uint8_t> bytes;
};

CatalogItem Null();
CatalogItem U8(std::uint8_t value);
CatalogItem I16(std::int16_t value);
CatalogItem I32(std::int32_t value);
CatalogItem I64(std::int64_t value);
CatalogItem Name(const std::u16string& text);
CatalogItem Narrow(const std::string& text);
CatalogItem Raw(std::vector<std::uint8_t> bytes);
CatalogItem ValueFile(const std::u16string& path);

// A row of a descriptor's layout: every column NULL but those given, by column name.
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
