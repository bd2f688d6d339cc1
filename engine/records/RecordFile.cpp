#include "RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "FileManager.h"
#include "TextUtil.h"

std::u16string RecordItem::ValueFilePath() const {
    std::u16string path;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        path += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    return path;
}

bool CRecordFileWriter::Open(const std::u16string& path) {
    Close();
    m_nRowsWritten = 0;
    m_bFailed = false;
    m_pFile = OpenWorkFile(path, "ab");
    if (!m_pFile) return false;
    // The rows are gathered here: a stream buffer would only split the large writes.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    m_strPath = path;
    const long length = std::fseek(m_pFile, 0, SEEK_END) == 0 ? std::ftell(m_pFile) : -1;
    if (length < 0) {
        Close();
        return false;
    }
    m_nLength = static_cast<std::uint64_t>(length);
    Grow(kBufferSize);
    return true;
}

bool CRecordFileWriter::Close() {
    bool written = !m_bFailed;
    if (m_pFile) {
        // Flush waits for the write in flight: the thread ends and the file closes after it.
        written = Flush() && written;
        m_pWriter.reset();
        if (std::fclose(m_pFile) != 0) {
            CFileManager::NoteWriteError(errno);
            written = false;
        }
    }
    m_pFile = nullptr;
    m_nSize = 0;
    m_nRowStart = 0;
    m_nRowsGathered = 0;
    return written;
}

void CRecordFileWriter::Grow(std::size_t size) {
    if (size > m_Buffer.size()) m_Buffer.resize(std::max(size, 2 * m_Buffer.size()));
}

bool CRecordFileWriter::CommitRow() {
    if (!m_pFile || m_bFailed) {
        DiscardRow();
        return false;
    }
    m_nRowStart = m_nSize;
    ++m_nRowsGathered;
    return m_nRowStart < kBufferSize || WriteBehind();
}

bool CRecordFileWriter::WriteBehind() {
    if (!FinishWrite()) return false;
    if (!m_pWriter) m_pWriter = std::make_unique<CBackgroundJob>();
    // Called after a whole row: every byte gathered goes, and the next rows start the other
    // buffer.
    m_Writing.swap(m_Buffer);
    const std::size_t size = m_nSize;
    // The writer takes no write while the result of one is unread: these rows are then lost
    // as if their write had failed.
    if (!m_pWriter->Start([this, size] {
            if (std::fwrite(m_Writing.data(), 1, size, m_pFile) == size) return true;
            m_nWriteError = errno;
            return false;
        })) {
        Fail();
        return false;
    }
    m_nWritingSize = size;
    m_nWritingRows = m_nRowsGathered;
    m_nSize = 0;
    m_nRowStart = 0;
    m_nRowsGathered = 0;
    Grow(kBufferSize);
    return true;
}

bool CRecordFileWriter::FinishWrite() {
    if (m_nWritingSize == 0) return true;
    const bool written = m_pWriter->Wait().bDone;
    const std::size_t size = m_nWritingSize;
    m_nWritingSize = 0;
    if (!written) {
        Fail();
        return false;
    }
    m_nLength += size;
    m_nRowsWritten += m_nWritingRows;
    return true;
}

bool CRecordFileWriter::Flush() {
    if (!m_pFile || m_bFailed || !FinishWrite()) return false;
    if (m_nRowStart != 0 && std::fwrite(m_Buffer.data(), 1, m_nRowStart, m_pFile) != m_nRowStart) {
        m_nWriteError = errno;
        Fail();
        return false;
    }
    m_nLength += m_nRowStart;
    m_nRowsWritten += m_nRowsGathered;
    m_nRowsGathered = 0;
    // The row being built, if any, moves to the front.
    std::memmove(m_Buffer.data(), m_Buffer.data() + m_nRowStart, m_nSize - m_nRowStart);
    m_nSize -= m_nRowStart;
    m_nRowStart = 0;
    return true;
}

void CRecordFileWriter::Fail() {
    // The rows of the failed write and those gathered after it are lost.
    m_bFailed = true;
    CFileManager::NoteWriteError(std::exchange(m_nWriteError, 0));
    std::clearerr(m_pFile);
    std::error_code error;
    std::filesystem::resize_file(PathFromText(m_strPath), m_nLength, error);
    m_nSize = 0;
    m_nRowStart = 0;
    m_nRowsGathered = 0;
}

std::vector<std::uint8_t> Utf16LeBytes(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * text.size());
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

void CRecordFileWriter::AddValueFilePath(const std::u16string& path) {
    const std::vector<std::uint8_t> bytes = Utf16LeBytes(path);
    AddItem(static_cast<std::uint16_t>(bytes.size() | record_file::kValueFileFlag), bytes);
}

bool CRecordFileReader::Open(const std::u16string& path, std::size_t columnCount) {
    m_nColumns = columnCount;
    m_nColumn = 0;
    m_bStopped = false;
    m_bEndedInsideValue = false;
    return m_File.Open(path);
}

bool CRecordFileReader::ReadRow(std::size_t columnCount, std::vector<RecordItem>& row) {
    row.resize(columnCount);
    RecordValue value;
    for (RecordItem& item : row) {
        if (!Next(value)) return false;
        item.nWord = value.nWord;
        item.bytes.assign(value.bytes.begin(), value.bytes.end());
    }
    return true;
}

bool ReadValueFile(const std::u16string& path, std::vector<std::uint8_t>& content) {
    std::ifstream in(PathFromText(path), std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
