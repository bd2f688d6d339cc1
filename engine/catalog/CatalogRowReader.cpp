#include "CatalogRowReader.h"

#include <filesystem>
#include <system_error>

#include "TextUtil.h"

CCatalogRowReader::CCatalogRowReader(const CSqlDataContainer& container, const CSqlTable& table,
                                     const std::vector<RecordAddress>* addresses)
    : m_Container(container),
      m_Table(table),
      m_nColumns(static_cast<std::size_t>(table.m_pColumns->GetItemCount())),
      m_pAddresses(addresses) {}

std::optional<RecordAddress> CCatalogRowReader::Address() const {
    if (!m_pAddresses || m_nRowsRead == 0 || m_nRowsRead > m_pAddresses->size())
        return std::nullopt;
    return (*m_pAddresses)[m_nRowsRead - 1];
}

CCatalogRowReader::~CCatalogRowReader() {
    RemoveValueFiles();
}

bool CCatalogRowReader::Open() {
    if (m_Container.PollStop()) {
        m_bStopped = true;
        return false;
    }
    return !m_Table.m_strRecordFile.empty() && m_File.Open(m_Table.m_strRecordFile);
}

bool CCatalogRowReader::Next() {
    m_Row.clear();
    if (m_Container.PollStop()) {
        m_bStopped = true;
        return false;
    }
    if (m_nColumns == 0 || !m_File.ReadRow(m_nColumns, m_Row)) {
        // A row cut short was never applied: its value files are not this reader's to remove.
        m_Row.clear();
        return false;
    }
    for (const RecordItem& item : m_Row)
        if (item.IsValueFile()) m_ValueFiles.insert(item.ValueFilePath());
    ++m_nRowsRead;
    return true;
}

void CCatalogRowReader::RemoveValueFiles() {
    for (const std::u16string& path : m_ValueFiles) {
        std::error_code error;
        std::filesystem::remove(PathFromText(path), error);
    }
    m_ValueFiles.clear();
}

std::u16string CCatalogRowReader::Name(std::size_t column) const {
    const RecordItem& item = m_Row[column];
    return item.IsValueFile() ? std::u16string() : TakeUnicodeText(item.bytes);
}

std::u16string CCatalogRowReader::NarrowText(std::size_t column) const {
    const RecordItem& item = m_Row[column];
    return item.IsValueFile() ? std::u16string() : TakeAnsiText(item.bytes);
}
