#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BackgroundJob.h"
#include "FileSwift.h"
#include "StopCallback.h"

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
// Close. A full buffer is written behind, on a thread of its own, while the rows that follow
// are gathered in a second buffer; one write at most is in flight, and its rows count as
// written only once it is done. A row never reaches the file in part: a write that fails cuts
// the file back to its last whole row and drops the rows of that write and those gathered
// after it.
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
    // Takes the row built so far; false when the file is not open or a write failed (that
    // write may have been started by an earlier row).
    bool CommitRow();
    void DiscardRow() { m_nSize = m_nRowStart; }
    // Writes the rows gathered and waits until they are in the file; false (and the file cut
    // back to its last whole row) on failure.
    bool Flush();
    // The rows that have reached the file since Open; after Flush or Close, every row taken
    // unless a write failed.
    std::uint64_t GetRowsWritten() const { return m_nRowsWritten; }

private:
    // Makes room for at least size bytes, keeping what is gathered.
    void Grow(std::size_t size);
    // Hands the rows gathered, whole rows only, to the writer thread; false when the write
    // before them failed.
    bool WriteBehind();
    // Waits for the write in flight, if any, and counts its rows; false when it failed.
    bool FinishWrite();
    // After a failed write: cuts off whatever part of it reached the file and drops the rows
    // gathered.
    void Fail();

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
    // The system error of the write that failed, for the working folder's record of it; set
    // by the writer thread before its result is read.
    int m_nWriteError = 0;
    // The rows of the write in flight: m_nWritingSize bytes (0 when none is), m_nWritingRows
    // rows.
    std::vector<std::uint8_t> m_Writing;
    std::size_t m_nWritingSize = 0;
    std::uint64_t m_nWritingRows = 0;
    // Writes full buffers while the next rows are gathered. Started by the first full buffer,
    // so that a small file costs no thread; ended by Close.
    std::unique_ptr<CBackgroundJob> m_pWriter;
};

// One value of a row as read back: its length word, its bytes (valid until the next read) and
// its column; and where its bytes lie in the file, for a caller that reads them again later.
struct RecordValue {
    std::uint16_t nWord = 0;
    std::span<const std::uint8_t> bytes;
    std::size_t nColumn = 0;
    std::uint64_t nOffset = 0;

    bool IsNull() const { return nWord == 0; }
    bool IsValueFile() const { return (nWord & record_file::kValueFileFlag) != 0; }
};

// Reads a record file back, value by value in column order and row after row, through the
// file's in-memory window: no copy and no allocation per value. The rows end at the end of the
// file, and in the same way where the file is cut short inside a length word or a value: a
// value is given only whole, so no byte that was not read is ever used.
class CRecordFileReader {
public:
    // When the stop poll is asked: never, before every value, or after every whole row (before
    // its last value is given).
    enum class EStopPoll { kNever, kBeforeValue, kAfterRow };

    // columnCount: the values that make a row; 0 when the caller counts them (ReadRow).
    bool Open(const std::u16string& path, std::size_t columnCount = 0);
    void SetStopPoll(StopCallback callback, void* context, EStopPoll when) {
        m_pStop = callback;
        m_pStopContext = context;
        m_eStopPoll = when;
    }
    std::uint64_t GetLength() const { return m_File.GetLength(); }

    // The next value; false when the rows have ended or the stop poll answered true.
    bool Next(RecordValue& value) {
        if (m_eStopPoll == EStopPoll::kBeforeValue && Stop()) return false;
        const std::uint8_t* word = m_File.ReadView(2);
        if (!word) return false;
        value.nWord = static_cast<std::uint16_t>(word[0] | word[1] << 8);
        const std::size_t length = value.nWord & record_file::kLengthMask;
        value.nOffset = m_File.GetPosition();
        const std::uint8_t* bytes = length == 0 ? nullptr : m_File.ReadView(length);
        if (length != 0 && !bytes) {
            m_bEndedInsideValue = true;
            return false;
        }
        value.bytes = {bytes, length};
        value.nColumn = m_nColumn;
        if (++m_nColumn == m_nColumns) {
            m_nColumn = 0;
            if (m_eStopPoll == EStopPoll::kAfterRow && Stop()) return false;
        }
        return true;
    }
    // After the rows ended: whether a stop ended them; whether the file ended inside a value
    // (its length word read, not all its bytes), and the column of that value.
    bool Stopped() const { return m_bStopped; }
    bool EndedInsideValue() const { return m_bEndedInsideValue; }
    std::size_t GetColumn() const { return m_nColumn; }

    // Reads the next row of columnCount items, each copied; false when the rows have ended (no
    // whole row remains).
    bool ReadRow(std::size_t columnCount, std::vector<RecordItem>& row);

private:
    bool Stop() {
        m_bStopped = m_pStop && m_pStop(0, m_pStopContext);
        return m_bStopped;
    }

    CFileSwift m_File;
    std::size_t m_nColumns = 0;
    std::size_t m_nColumn = 0;
    StopCallback m_pStop = nullptr;
    void* m_pStopContext = nullptr;
    EStopPoll m_eStopPoll = EStopPoll::kNever;
    bool m_bStopped = false;
    bool m_bEndedInsideValue = false;
};

// The whole content of a value file; false when it cannot be read.
bool ReadValueFile(const std::u16string& path, std::vector<std::uint8_t>& content);
