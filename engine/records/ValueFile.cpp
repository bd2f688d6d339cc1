#include "ValueFile.h"

#include <cerrno>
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
    m_pFile = OpenWorkFile(m_strPath, "wb");
    if (!m_pFile) {
        m_strPath.clear();
        return false;
    }
    // The content is gathered here: a stream buffer would only split the large writes.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    return true;
}

bool CValueFile::Append(std::span<const std::uint8_t> bytes) {
    if (!m_pFile || m_bFailed) return false;
    m_Buffer.insert(m_Buffer.end(), bytes.begin(), bytes.end());
    m_nSize += bytes.size();
    return m_Buffer.size() < kBufferSize || Flush();
}

bool CValueFile::Flush() {
    if (!m_bFailed && !m_Buffer.empty() &&
        std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_pFile) != m_Buffer.size()) {
        CFileManager::NoteWriteError(errno);
        m_bFailed = true;
    }
    m_Buffer.clear();
    return !m_bFailed;
}

bool CValueFile::Finish() {
    if (!m_pFile) return false;
    const bool written = Flush();
    const bool closed = std::fclose(m_pFile) == 0;
    if (!closed) CFileManager::NoteWriteError(errno);
    m_pFile = nullptr;
    m_bKept = written && closed;
    return m_bKept;
}
