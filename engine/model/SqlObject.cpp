#include "SqlObject.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

CSqlObject* CSqlObject::Search(unsigned long id) {
    for (CSqlObject* object = this; object; object = object->m_pNext)
        if (object->m_nObjId == static_cast<std::int32_t>(id)) return object;
    return nullptr;
}

CSqlTable::CSqlTable() : m_pColumns(new CSqlList<CSqlColumn>) {}

CSqlTable::~CSqlTable() {
    delete m_pColumns;
    if (!m_strRecordFile.empty()) {
        // A file held open elsewhere stays until the working folder is emptied.
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(m_strRecordFile), error);
    }
}

void CSqlTable::AddDamagedValueRow(std::uint64_t row) {
    if (m_DamagedValueRows.size() < kDamagedValueRowsKept &&
        (m_DamagedValueRows.empty() || m_DamagedValueRows.back() < row))
        m_DamagedValueRows.push_back(row);
}

bool CSqlTable::HasDamagedValue(std::uint64_t row) const {
    if (m_DamagedValueRows.size() == kDamagedValueRowsKept && row > m_DamagedValueRows.back())
        return true;
    return std::binary_search(m_DamagedValueRows.begin(), m_DamagedValueRows.end(), row);
}

bool IsNonEmptyText(const std::u16string& text) {
    return !text.empty();
}
