#include "ValueFile.h"

#include <filesystem>
#include <system_error>

#include "FileManager.h"
#include "TextUtil.h"

CValueFile::~CValueFile() {
    if (m_pFile) std::fclose(m_pFile);
    if (!m_bKept && !m_strPath.empty()) {
        std::error_code error;
        std::filesystem::remove(PathFromText(m_strPath), error);
    }
}

bool CValueFile::Create() {
    m_strPath = CFileManager().GetWorkFilePath(u"");
    m_pFile = std::fopen(Utf16ToUtf8(m_strPath).c_str(), "wb");
    if (!m_pFile) m_strPath.clear();
    return m_pFile != nullptr;
}

bool CValueFile::Append(std::span<const std::uint8_t> bytes) {
    if (!m_pFile || m_bFailed) return false;
    if (bytes.empty()) return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size()) m_bFailed = true;
    m_nSize += bytes.size();
    return !m_bFailed;
}

bool CValueFile::Finish() {
    if (!m_pFile) return false;
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    m_bKept = closed && !m_bFailed;
    return m_bKept;
}
