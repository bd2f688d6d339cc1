#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "FileSwift.h"

// The record file: a table's rows back to back, no header. Per row and per column, in
// column-list order, a 16-bit little-endian length word W and its bytes:
//   W = 0        NULL, absent or empty;
//   bit 15 clear W bytes of the value;
//   bit 15 set   W & 0x7FFF bytes of the UTF-16LE path of a value file holding the value.
namespace record_file {
constexpr std::uint16_t kValueFileFlag = 0x8000;
constexpr std::uint16_t kLengthMask = 0x7FFF;
}  // namespace record_file

// A value-file path as the record file holds it: UTF-16LE, no terminator.
std::vector<std::uint8_t> Utf16LeBytes(const std::u16string& text);

// One item of a row as read back.
struct RecordItem {
    std::uint16_t nWord = 0;
    std::vector<std::uint8_t> bytes;

    bool IsNull() const { return nWord == 0; }
    bool IsValueFile() const { return (nWord & record_file::kValueFileFlag) != 0; }
    // The value-file path of an item with bit 15 set.
    std::u16string ValueFilePath() const;
};

// Appends rows to a record file, which stays open for one table's extraction. Whole rows are
// gathered in a bounded buffer and written in large writes: when it fills, on Flush and on
// Close. A row never reaches the file in part: a write that fails cuts the file back to its
// last whole row and drops the rows still gathered.
class CRecordFileWriter {
public:
    // Bytes of whole rows gathered before they are written.
    static constexpr std::size_t kBufferSize = 0x80000;

    CRecordFileWriter() = default;
    CRecordFileWriter(const CRecordFileWriter&) = delete;
    CRecordFileWriter& operator=(const CRecordFileWriter&) = delete;
    ~CRecordFileWriter() { Close(); }

    // Opens for appending, creating the file when missing and keeping its content.
    bool Open(const std::u16string& path);
    // Writes the rows gathered and closes; false when a write failed since Open.
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }

    // Items of the row being built. Inline, on storage of the writer's own: it runs for every
    // column of every row.
    void AddItem(std::uint16_t word, std::span<const std::uint8_t> bytes) {
        const std::size_t end = m_nSize + 2 + bytes.size();
        if (end > m_Buffer.size()) Grow(end);
        std::uint8_t* at = m_Buffer.data() + m_nSize;
        at[0] = static_cast<std::uint8_t>(word);
        at[1] = static_cast<std::uint8_t>(word >> 8);
        if (!bytes.empty()) std::memcpy(at + 2, bytes.data(), bytes.size());
        m_nSize = end;
    }
    void AddNull() { AddItem(0, {}); }
    void AddValueFilePath(const std::u16string& path);
    // Takes the row built so far; false when the file is not open or a write failed.
    bool CommitRow();
    void DiscardRow() { m_nSize = m_nRowStart; }
    // Writes the rows gathered; false (and the file cut back to its last whole row) on failure.
    bool Flush();
    // The rows that have reached the file since Open.
    std::uint64_t GetRowsWritten() const { return m_nRowsWritten; }

private:
    // Makes room for at least size bytes, keeping what is gathered.
    void Grow(std::size_t size);

    std::FILE* m_pFile = nullptr;
    std::u16string m_strPath;
    // The file's length after its last whole row.
    std::uint64_t m_nLength = 0;
    // Whole rows, then the row being built from m_nRowStart on, up to m_nSize; the storage
    // beyond is room to grow into.
    std::vector<std::uint8_t> m_Buffer;
    std::size_t m_nSize = 0;
    std::size_t m_nRowStart = 0;
    std::uint64_t m_nRowsGathered = 0;
    std::uint64_t m_nRowsWritten = 0;
    bool m_bFailed = false;
};

// Reads a record file back row by row.
class CRecordFileReader {
public:
    bool Open(const std::u16string& path) { return m_File.Open(path); }
    // Reads the next row of columnCount items; false when the rows have ended (no whole row
    // remains).
    bool ReadRow(std::size_t columnCount, std::vector<RecordItem>& row);

private:
    CFileSwift m_File;
};

// The whole content of a value file; false when it cannot be read.
bool ReadValueFile(const std::u16string& path, std::vector<std::uint8_t>& content);
