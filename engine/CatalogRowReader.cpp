#include "CatalogRowReader.h"

CCatalogRowReader::CCatalogRowReader(const CSqlDataContainer& container, const CSqlTable& table)
    : m_Container(container),
      m_Table(table),
      m_nColumns(static_cast<std::size_t>(table.m_pColumns->GetItemCount())) {}

bool CCatalogRowReader::Open() {
    if (m_Container.PollStop()) {
        m_bStopped = true;
        return false;
    }
    return !m_Table.m_strRecordFile.empty() && m_File.Open(m_Table.m_strRecordFile);
}

bool CCatalogRowReader::Next() {
    if (m_Container.PollStop()) {
        m_bStopped = true;
        return false;
    }
    // A row cut short at the end of the file ends the rows like the end itself.
    return m_nColumns != 0 && m_File.ReadRow(m_nColumns, m_Row);
}

std::uint64_t CCatalogRowReader::Unsigned(std::size_t column, std::size_t width) const {
    const RecordItem& item = m_Row[column];
    if (item.IsValueFile()) return 0;
    std::uint64_t value = 0;
    const std::size_t count = item.bytes.size() < width ? item.bytes.size() : width;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t{item.bytes[i]} << (8 * i);
    return value;
}

std::u16string CCatalogRowReader::Name(std::size_t column) const {
    const RecordItem& item = m_Row[column];
    std::u16string name;
    if (item.IsValueFile()) return name;
    for (std::size_t i = 0; i + 1 < item.bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(item.bytes[i] | item.bytes[i + 1] << 8);
        if (c == 0) break;
        name += c;
    }
    return name;
}

std::u16string CCatalogRowReader::NarrowText(std::size_t column) const {
    const RecordItem& item = m_Row[column];
    if (item.IsValueFile()) return {};
    return WidenNarrowText(item.bytes.data(), item.bytes.size());
}

std::u16string WidenNarrowText(const std::uint8_t* bytes, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count && bytes[i] != 0; ++i)
        text += static_cast<char16_t>(bytes[i]);
    return text;
}
