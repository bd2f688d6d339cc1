#include "File64.h"

#include <limits>

#include "TextUtil.h"

bool CFile64::Open(const std::u16string& path) {
    Close();
    m_pFile = std::fopen(Utf16ToUtf8(path).c_str(), "rb");
    if (!m_pFile) return false;
    // Reads are whole pages or single headers at scattered offsets: a stream buffer would
    // only copy bytes that are never used.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    if (std::fseek(m_pFile, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    const long size = std::ftell(m_pFile);
    if (size < 0) {
        Close();
        return false;
    }
    m_nSize = static_cast<std::uint64_t>(size);
    m_nPosition = m_nSize;
    return true;
}

void CFile64::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_nSize = 0;
    m_nPosition = UINT64_MAX;
}

bool CFile64::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (!m_pFile || offset > m_nSize || count > m_nSize - offset) return false;
    static_assert(sizeof(long) >= 8, "64-bit file offsets need a 64-bit long");
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
    if (offset != m_nPosition && std::fseek(m_pFile, static_cast<long>(offset), SEEK_SET) != 0) {
        m_nPosition = UINT64_MAX;
        return false;
    }
    const bool read = std::fread(buffer, 1, count, m_pFile) == count;
    m_nPosition = read ? offset + count : UINT64_MAX;
    return read;
}
