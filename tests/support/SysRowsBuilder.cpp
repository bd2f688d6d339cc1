#include "SysRowsBuilder.h"

std::vector<std::uint8_t> LittleEndian(std::int64_t value, std::size_t width) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    return bytes;
}

SysRowsBuilder& SysRowsBuilder::Row() {
    m_Rows.emplace_back(m_nColumns);
    return *this;
}

SysRowsBuilder& SysRowsBuilder::Bytes(std::size_t column, std::vector<std::uint8_t> bytes) {
    m_Rows.back().at(column).bytes = std::move(bytes);
    return *this;
}

SysRowsBuilder& SysRowsBuilder::Int(std::size_t column, std::int64_t value, std::size_t width) {
    return Bytes(column, LittleEndian(value, width));
}

SysRowsBuilder& SysRowsBuilder::Unicode(std::size_t column, const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return Bytes(column, std::move(bytes));
}

SysRowsBuilder& SysRowsBuilder::Ansi(std::size_t column, const std::string& text) {
    return Bytes(column, std::vector<std::uint8_t>(text.begin(), text.end()));
}

SysRowsBuilder& SysRowsBuilder::ValueFile(std::size_t column, const std::u16string& path) {
    Item& item = m_Rows.back().at(column);
    item.bValueFile = true;
    item.strPath = path;
    return *this;
}

void SysRowsBuilder::Write(const std::u16string& path) const {
    CRecordFileWriter writer;
    if (!writer.Open(path)) return;
    for (const auto& row : m_Rows) {
        for (const Item& item : row) {
            if (item.bValueFile)
                writer.AddValueFilePath(item.strPath);
            else
                writer.AddItem(static_cast<std::uint16_t>(item.bytes.size()), item.bytes);
        }
        writer.CommitRow();
    }
}
