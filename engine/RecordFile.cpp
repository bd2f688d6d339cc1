#include "RecordFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "TextUtil.h"

std::u16string RecordItem::ValueFilePath() const {
    std::u16string path;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        path += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    return path;
}

bool CRecordFileWriter::Open(const std::u16string& path) {
    Close();
    m_pFile = std::fopen(Utf16ToUtf8(path).c_str(), "ab");
    if (!m_pFile) return false;
    m_strPath = path;
    const long length = std::fseek(m_pFile, 0, SEEK_END) == 0 ? std::ftell(m_pFile) : -1;
    if (length < 0) {
        Close();
        return false;
    }
    m_nLength = static_cast<std::uint64_t>(length);
    return true;
}

void CRecordFileWriter::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_Row.clear();
}

void CRecordFileWriter::AddItem(std::uint16_t word, std::span<const std::uint8_t> bytes) {
    m_Row.push_back(static_cast<std::uint8_t>(word));
    m_Row.push_back(static_cast<std::uint8_t>(word >> 8));
    m_Row.insert(m_Row.end(), bytes.begin(), bytes.end());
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

bool CRecordFileWriter::CommitRow() {
    const bool written =
        m_pFile &&
        (m_Row.empty() || std::fwrite(m_Row.data(), 1, m_Row.size(), m_pFile) == m_Row.size()) &&
        std::fflush(m_pFile) == 0;
    if (written) {
        m_nLength += m_Row.size();
    } else if (m_pFile) {
        // Cut off whatever part of the row reached the file.
        std::clearerr(m_pFile);
        std::error_code error;
        std::filesystem::resize_file(PathFromText(m_strPath), m_nLength, error);
    }
    m_Row.clear();
    return written;
}

bool CRecordFileReader::ReadRow(std::size_t columnCount, std::vector<RecordItem>& row) {
    row.resize(columnCount);
    for (RecordItem& item : row) {
        std::uint8_t word[2];
        if (m_File.Read(word, 2) != 2) return false;
        item.nWord = static_cast<std::uint16_t>(word[0] | word[1] << 8);
        item.bytes.resize(item.nWord & record_file::kLengthMask);
        if (!item.bytes.empty() &&
            m_File.Read(item.bytes.data(), item.bytes.size()) != item.bytes.size())
            return false;
    }
    return true;
}

bool ReadValueFile(const std::u16string& path, std::vector<std::uint8_t>& content) {
    std::ifstream in(PathFromText(path), std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
