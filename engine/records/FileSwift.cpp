#include "FileSwift.h"

#include <algorithm>
#include <cstring>

bool CFileSwift::Open(const std::u16string& path) {
    Close();
    if (!m_File.Open(path)) return false;
    m_nFileLength = m_File.GetSize();
    m_nWindowSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_nFileLength, kMaxWindow));
    m_bReload = true;
    SetPosition(0, 0);
    return true;
}

void CFileSwift::Close() {
    m_File.Close();
    m_Window.clear();
    m_nWindowSize = 0;
    m_nWindowStart = 0;
    m_nPosInWindow = 0;
    m_nFileLength = 0;
    m_bReload = true;
}

bool CFileSwift::FillBuffer(std::size_t n) {
    m_Window.resize(n);
    if (n == 0 || m_File.ReadAt(m_nWindowStart, m_Window.data(), n)) return true;
    m_Window.clear();
    return false;
}

std::size_t CFileSwift::Read(void* buffer, std::size_t count) {
    if (count > m_nWindowSize) {
        // Larger than any window: read it directly and move past it.
        const std::uint64_t position = GetPosition();
        if (position + count > m_nFileLength || !m_File.ReadAt(position, buffer, count)) return 0;
        m_nWindowStart = position + count;
        m_nPosInWindow = 0;
        m_bReload = true;
        return count;
    }
    const std::uint8_t* bytes = ReadView(count);
    if (!bytes) return 0;
    std::memcpy(buffer, bytes, count);
    return count;
}

const std::uint8_t* CFileSwift::ReadView(std::size_t count) {
    const std::uint64_t position = GetPosition();
    if (count == 0 || count > m_nWindowSize || position + count > m_nFileLength) return nullptr;
    if (m_bReload || m_nPosInWindow + count >= m_nWindowSize) {
        m_nWindowStart = position;
        m_nPosInWindow = 0;
        m_bReload = false;
        if (!FillBuffer(std::min<std::uint64_t>(m_nWindowSize, m_nFileLength - m_nWindowStart))) {
            m_bReload = true;
            return nullptr;
        }
    }
    if (m_nPosInWindow + count > m_Window.size()) return nullptr;
    const std::uint8_t* bytes = m_Window.data() + m_nPosInWindow;
    m_nPosInWindow += count;
    return bytes;
}

std::int64_t CFileSwift::SetPosition(std::uint64_t position, std::uint64_t extra) {
    const std::uint64_t target = position + extra;
    if (target > m_nFileLength) return -1;
    if (target < m_nWindowStart || target >= m_nWindowStart + m_nWindowSize) {
        m_nWindowStart = target;
        m_bReload = true;
    }
    if (m_bReload) {
        m_bReload =
            !FillBuffer(std::min<std::uint64_t>(m_nWindowSize, m_nFileLength - m_nWindowStart));
    }
    m_nPosInWindow = target - m_nWindowStart;
    return static_cast<std::int64_t>(m_nPosInWindow);
}

std::size_t CFileSwift::ReadAt(void* buffer, std::size_t count, std::uint64_t position) {
    if (SetPosition(position, 0) < 0) return 0;
    return Read(buffer, count);
}
