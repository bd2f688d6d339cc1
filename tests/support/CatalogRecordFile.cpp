#include "CatalogRecordFile.h"

#include <gtest/gtest.h>

#include "FileManager.h"

std::vector<std::uint8_t> LittleEndian(std::int64_t value, std::size_t width) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    return bytes;
}

CatalogItem Null() {
    return {};
}
CatalogItem U8(std::uint8_t value) {
    return Raw(LittleEndian(value, 1));
}
CatalogItem I16(std::int16_t value) {
    return Raw(LittleEndian(value, 2));
}
CatalogItem I32(std::int32_t value) {
    return Raw(LittleEndian(value, 4));
}
CatalogItem I64(std::int64_t value) {
    return Raw(LittleEndian(value, 8));
}

CatalogItem Name(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return Raw(std::move(bytes));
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

CatalogRowsBuilder& CatalogRowsBuilder::Row() {
    m_Rows.emplace_back(m_nColumns);
    return *this;
}

CatalogRowsBuilder& CatalogRowsBuilder::Set(std::size_t column, CatalogItem item) {
    m_Rows.back().at(column) = std::move(item);
    return *this;
}

void CatalogRowsBuilder::Write(const std::u16string& path) const {
    CRecordFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    for (const auto& row : m_Rows) {
        for (const CatalogItem& item : row)
            writer.AddItem(item.nWord, item.bytes);
        ASSERT_TRUE(writer.CommitRow());
    }
}

CatalogRow& CatalogRow::Set(const std::u16string& column, CatalogItem item) {
    m_Items.emplace_back(column, std::move(item));
    return *this;
}

void WriteCatalogRows(CSqlTable& table, const std::u16string& folder,
                      const std::vector<CatalogRow>& rows) {
    if (table.m_strRecordFile.empty())
        table.m_strRecordFile = folder + CFileManager().MakeUniqueName();
    CatalogRowsBuilder builder(static_cast<std::size_t>(table.m_pColumns->GetItemCount()));
    for (const CatalogRow& row : rows) {
        builder.Row();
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
            builder.Set(index, item);
        }
    }
    builder.Write(table.m_strRecordFile);
}
