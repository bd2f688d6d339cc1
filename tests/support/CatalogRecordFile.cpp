#include "CatalogRecordFile.h"

#include <gtest/gtest.h>

#include "FileManager.h"

namespace {
CatalogItem Number(std::uint64_t value, std::size_t width) {
    CatalogItem item;
    for (std::size_t i = 0; i < width; ++i)
        item.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    item.nWord = static_cast<std::uint16_t>(width);
    return item;
}
}  // namespace

CatalogItem Null() {
    return {};
}
CatalogItem U8(std::uint8_t value) {
    return Number(value, 1);
}
CatalogItem I16(std::int16_t value) {
    return Number(static_cast<std::uint16_t>(value), 2);
}
CatalogItem I32(std::int32_t value) {
    return Number(static_cast<std::uint32_t>(value), 4);
}
CatalogItem I64(std::int64_t value) {
    return Number(static_cast<std::uint64_t>(value), 8);
}

CatalogItem Name(const std::u16string& text) {
    CatalogItem item;
    for (char16_t c : text) {
        item.bytes.push_back(static_cast<std::uint8_t>(c));
        item.bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    item.nWord = static_cast<std::uint16_t>(item.bytes.size());
    return item;
}

CatalogItem Narrow(const std::string& text) {
    return Raw({text.begin(), text.end()});
}

CatalogItem Raw(std::vector<std::uint8_t> bytes) {
    CatalogItem item;
    item.nWord = static_cast<std::uint16_t>(bytes.size());
    item.bytes = std::move(bytes);
    return item;
}

CatalogItem ValueFile(const std::u16string& path) {
    CatalogItem item = Name(path);
    item.nWord |= record_file::kValueFileFlag;
    return item;
}

CatalogRow& CatalogRow::Set(const std::u16string& column, CatalogItem item) {
    m_Items.emplace_back(column, std::move(item));
    return *this;
}

void WriteCatalogRows(CSqlTable& table, const std::u16string& folder,
                      const std::vector<CatalogRow>& rows) {
    if (table.m_strRecordFile.empty())
        table.m_strRecordFile = folder + CFileManager().MakeUniqueName();
    CRecordFileWriter writer;
    ASSERT_TRUE(writer.Open(table.m_strRecordFile));
    for (const CatalogRow& row : rows) {
        std::vector<CatalogItem> items(static_cast<std::size_t>(table.m_pColumns->GetItemCount()));
        for (const auto& [name, item] : row.Items()) {
            std::size_t index = 0;
            bool found = false;
            for (const CSqlColumn& column : *table.m_pColumns) {
                if (column.m_strName == name) {
                    found = true;
                    break;
                }
                ++index;
            }
            ASSERT_TRUE(found) << "no column of that name in the layout";
            items[index] = item;
        }
        for (const CatalogItem& item : items)
            writer.AddItem(item.nWord, item.bytes);
        ASSERT_TRUE(writer.CommitRow());
    }
}
