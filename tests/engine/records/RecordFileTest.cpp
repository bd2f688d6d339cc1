#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "File64.h"
#include "FileManager.h"
#include "Fixtures.h"
#include "RecordFile.h"
#include "TextUtil.h"

TEST(RecordFileTest, RowsWrittenReadBackItemByItem) {
    TempFolder folder;
    const std::u16string path = TextFromPath(folder.Path() / "rows");
    {
        CRecordFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        const std::uint8_t bytes[] = {1, 2, 3};
        writer.AddItem(3, bytes);
        writer.AddNull();
        writer.AddValueFilePath(u"/tmp/MERVALSQL/A-B");
        ASSERT_TRUE(writer.CommitRow());
        writer.AddNull();
        writer.AddNull();
        writer.AddNull();
        ASSERT_TRUE(writer.CommitRow());
        writer.AddItem(3, bytes);
        writer.DiscardRow();
    }
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<RecordItem> row;
    ASSERT_TRUE(reader.ReadRow(3, row));
    EXPECT_EQ(row[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(row[1].IsNull());
    EXPECT_TRUE(row[2].IsValueFile());
    EXPECT_EQ(row[2].ValueFilePath(), u"/tmp/MERVALSQL/A-B");
    ASSERT_TRUE(reader.ReadRow(3, row));
    EXPECT_TRUE(row[0].IsNull() && row[1].IsNull() && row[2].IsNull());
    EXPECT_FALSE(reader.ReadRow(3, row));
}

TEST(RecordFileTest, ReopeningAppendsAfterTheRowsAlreadyThere) {
    TempFolder folder;
    const std::u16string path = TextFromPath(folder.Path() / "rows");
    for (int i = 0; i < 2; ++i) {
        CRecordFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        const std::uint8_t byte = static_cast<std::uint8_t>(i);
        writer.AddItem(1, {&byte, 1});
        ASSERT_TRUE(writer.CommitRow());
    }
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<RecordItem> row;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(reader.ReadRow(1, row));
        EXPECT_EQ(row[0].bytes[0], i);
    }
    EXPECT_FALSE(reader.ReadRow(1, row));
}

TEST(RecordFileTest, WriterThatCannotOpenWritesNothing) {
    CRecordFileWriter writer;
    EXPECT_FALSE(writer.Open(u"/no/such/folder/rows"));
    writer.AddNull();
    EXPECT_FALSE(writer.CommitRow());
}

namespace {
std::vector<std::uint8_t> RowBytes(std::size_t size, std::size_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i);
    return bytes;
}
}  // namespace

TEST(RecordFileTest, RowsBeyondTheBufferReachTheFileWholeAndInOrder) {
    TempFolder folder;
    const std::u16string path = TextFromPath(folder.Path() / "rows");
    // Rows of every size up to the largest an item allows, one of them longer than the buffer.
    std::vector<std::vector<std::vector<std::uint8_t>>> rows;
    for (std::size_t r = 0; r < 400; ++r)
        rows.push_back({RowBytes(r * 97 % 0x7FFF, r), RowBytes(r % 5, r + 1)});
    rows.push_back(std::vector<std::vector<std::uint8_t>>(40, RowBytes(0x7FFF, 3)));
    for (std::size_t r = 0; r < 100; ++r)
        rows.push_back({RowBytes(r, r), {}});
    const std::size_t columns = 40;
    {
        CRecordFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        for (auto& row : rows) {
            row.resize(columns);
            for (const auto& item : row)
                writer.AddItem(static_cast<std::uint16_t>(item.size()), item);
            ASSERT_TRUE(writer.CommitRow());
        }
        // A row begun is not written by Flush, and a discarded one never.
        writer.AddItem(3, RowBytes(3, 9));
        ASSERT_TRUE(writer.Flush());
        EXPECT_EQ(writer.GetRowsWritten(), rows.size());
        writer.DiscardRow();
        EXPECT_TRUE(writer.Close());
    }
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<RecordItem> read;
    for (const auto& row : rows) {
        ASSERT_TRUE(reader.ReadRow(columns, read));
        for (std::size_t c = 0; c < columns; ++c)
            ASSERT_EQ(read[c].bytes, row[c]);
    }
    EXPECT_FALSE(reader.ReadRow(1, read));
}

TEST(RecordFileTest, AWriteThatFailsPartWayLeavesOnlyWholeRows) {
    TempFolder folder;
    const std::u16string path = TextFromPath(folder.Path() / "rows");
    const std::vector<std::uint8_t> bytes = RowBytes(998, 1);  // 1000 bytes a row
    const std::size_t rowsThatFit = 2500;
    std::uint64_t rowsWritten = 0;
    std::size_t rowsCommitted = 0;
    {
        const FileSizeLimit limit(rowsThatFit * 1000 + 500);
        CRecordFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        for (; rowsCommitted < 2 * rowsThatFit; ++rowsCommitted) {
            writer.AddItem(static_cast<std::uint16_t>(bytes.size()), bytes);
            if (!writer.CommitRow()) break;
        }
        EXPECT_LT(rowsCommitted, 2 * rowsThatFit);
        // Once a write has failed nothing more is taken.
        writer.AddNull();
        EXPECT_FALSE(writer.CommitRow());
        EXPECT_FALSE(writer.Close());
        rowsWritten = writer.GetRowsWritten();
    }
    EXPECT_GT(rowsWritten, 0u);
    EXPECT_LT(rowsWritten, rowsThatFit);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "rows"), rowsWritten * 1000);
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<RecordItem> row;
    std::uint64_t rowsRead = 0;
    while (reader.ReadRow(1, row)) {
        ASSERT_EQ(row[0].bytes, bytes);
        ++rowsRead;
    }
    EXPECT_EQ(rowsRead, rowsWritten);
}

// A full buffer is written while the rows after it are gathered: its failure shows at the next
// full buffer or, as here, at Close, and no row of it or after it counts as written.
TEST(RecordFileTest, AWriteBehindThatFailsIsReportedByCloseAndCountsNoRow) {
    TempFolder folder;
    const std::u16string path = TextFromPath(folder.Path() / "rows");
    const std::vector<std::uint8_t> bytes = RowBytes(998, 2);  // 1000 bytes a row
    {
        const FileSizeLimit limit(100 * 1000 + 500);
        CRecordFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        for (std::size_t r = 0; r < CRecordFileWriter::kBufferSize / 1000 + 10; ++r) {
            writer.AddItem(static_cast<std::uint16_t>(bytes.size()), bytes);
            ASSERT_TRUE(writer.CommitRow());
        }
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(writer.GetRowsWritten(), 0u);
    }
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "rows"), 0u);
}

// A write that fails for want of room marks the working folder full, whichever write it is
// (one behind the gathering, or the last at Close): the parse then says so rather than call
// the rows lost damage. /dev/full answers every write as a full disk does. A file too large
// for the process's limit fails that file alone and marks nothing.
TEST(RecordFileTest, AWriteThatFindsNoRoomMarksTheWorkingFolderFull) {
    struct Case {
        const char* name;
        bool full;  // else a file-size limit
        std::size_t rows;
        int error;
    };
    const Case cases[] = {
        {"a full disk, the last write", true, 10, ENOSPC},
        {"a full disk, a write behind", true, CRecordFileWriter::kBufferSize / 1000 + 10, ENOSPC},
        {"a file-size limit", false, CRecordFileWriter::kBufferSize / 1000 + 10, 0},
    };
    const std::vector<std::uint8_t> bytes = RowBytes(998, 3);  // 1000 bytes a row
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        CFileManager::ForgetWorkFolderFull();
        {
            const FileSizeLimit limit(c.full ? RLIM_INFINITY : 100 * 1000 + 500);
            CRecordFileWriter writer;
            ASSERT_TRUE(writer.Open(c.full ? u"/dev/full" : TextFromPath(folder.Path() / "rows")));
            for (std::size_t r = 0; r < c.rows; ++r) {
                writer.AddItem(static_cast<std::uint16_t>(bytes.size()), bytes);
                writer.CommitRow();
            }
            EXPECT_FALSE(writer.Close());
        }
        EXPECT_EQ(CFileManager::GetWorkFolderFullError(), c.error);
    }
    CFileManager::ForgetWorkFolderFull();
}

namespace {
// Two rows of three values: 3 bytes, NULL, a value-file path ("AB": 4 bytes); 2 + 3, 2, 2 + 4
// bytes each, 13 a row.
std::u16string WriteThreeColumnRows(const TempFolder& folder) {
    const std::u16string path = TextFromPath(folder.Path() / "rows");
    CRecordFileWriter writer;
    EXPECT_TRUE(writer.Open(path));
    for (std::uint8_t r = 0; r < 2; ++r) {
        const std::uint8_t bytes[] = {r, 2, 3};
        writer.AddItem(3, bytes);
        writer.AddNull();
        writer.AddValueFilePath(u"AB");
        EXPECT_TRUE(writer.CommitRow());
    }
    EXPECT_TRUE(writer.Close());
    return path;
}
constexpr std::uint64_t kThreeColumnRowBytes = 13;

struct StopAfter {
    int nPolls = 0;
    int nAnswerTrueAt = 0;  // the poll that answers true; 0 for none
    static bool Poll(int, void* context) {
        auto& stop = *static_cast<StopAfter*>(context);
        return ++stop.nPolls == stop.nAnswerTrueAt;
    }
};
}  // namespace

TEST(RecordFileReaderTest, ValuesComeByColumnWithTheirBytesAndWhereTheyLie) {
    TempFolder folder;
    const std::u16string path = WriteThreeColumnRows(folder);
    CRecordFileReader reader;
    ASSERT_TRUE(reader.Open(path, 3));
    EXPECT_EQ(reader.GetLength(), 2 * kThreeColumnRowBytes);
    CFile64 file;
    ASSERT_TRUE(file.Open(path));
    RecordValue value;
    for (std::uint8_t r = 0; r < 2; ++r) {
        const std::uint64_t row = r * kThreeColumnRowBytes;
        ASSERT_TRUE(reader.Next(value));
        EXPECT_EQ(value.nColumn, 0u);
        EXPECT_EQ(value.nWord, 3);
        EXPECT_EQ(std::vector<std::uint8_t>(value.bytes.begin(), value.bytes.end()),
                  (std::vector<std::uint8_t>{r, 2, 3}));
        EXPECT_EQ(value.nOffset, row + 2);
        std::uint8_t first = 0xFF;
        ASSERT_TRUE(file.ReadAt(value.nOffset, &first, 1));
        EXPECT_EQ(first, r);
        ASSERT_TRUE(reader.Next(value));
        EXPECT_EQ(value.nColumn, 1u);
        EXPECT_TRUE(value.IsNull());
        EXPECT_TRUE(value.bytes.empty());
        ASSERT_TRUE(reader.Next(value));
        EXPECT_EQ(value.nColumn, 2u);
        EXPECT_TRUE(value.IsValueFile());
        EXPECT_EQ(value.bytes.size(), 4u);
        EXPECT_EQ(value.nOffset, row + 9);
    }
    EXPECT_FALSE(reader.Next(value));
    EXPECT_FALSE(reader.Stopped());
    EXPECT_FALSE(reader.EndedInsideValue());
    EXPECT_EQ(reader.GetColumn(), 0u);
}

// Wherever the file is cut, the values before the cut come whole and the rows end there.
TEST(RecordFileReaderTest, AFileCutShortEndsTheRowsAtTheValueItCuts) {
    struct Case {
        std::uint64_t length;  // of the file after the cut
        std::size_t values;    // the values given
        bool insideValue;
        std::size_t column;  // of the value after the last one given
    };
    const Case cases[] = {
        {kThreeColumnRowBytes, 3, false, 0},         // at a row's end
        {kThreeColumnRowBytes + 1, 3, false, 0},     // inside a length word
        {kThreeColumnRowBytes + 2, 3, true, 0},      // a length word, none of its bytes
        {kThreeColumnRowBytes + 4, 3, true, 0},      // inside a value
        {kThreeColumnRowBytes + 5, 4, false, 1},     // after a whole value
        {kThreeColumnRowBytes + 9, 5, true, 2},      // inside a value-file path
        {2 * kThreeColumnRowBytes - 1, 5, true, 2},  // a byte short of the end
        {1, 0, false, 0},                            // no whole length word at all
        {0, 0, false, 0},                            // empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TempFolder folder;
        const std::u16string path = WriteThreeColumnRows(folder);
        std::filesystem::resize_file(folder.Path() / "rows", c.length);
        CRecordFileReader reader;
        ASSERT_TRUE(reader.Open(path, 3));
        RecordValue value;
        std::size_t values = 0;
        while (reader.Next(value)) {
            EXPECT_EQ(value.nColumn, values % 3);
            ++values;
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(reader.EndedInsideValue(), c.insideValue);
        EXPECT_EQ(reader.GetColumn(), c.column);
        EXPECT_FALSE(reader.Stopped());
        // A row of copied items is whole or not given at all.
        CRecordFileReader rows;
        ASSERT_TRUE(rows.Open(path));
        std::vector<RecordItem> row;
        std::size_t wholeRows = 0;
        while (rows.ReadRow(3, row))
            ++wholeRows;
        EXPECT_EQ(wholeRows, c.values / 3);
    }
}

TEST(RecordFileReaderTest, TheStopPollIsAskedBeforeEveryValueOrAfterEveryRow) {
    struct Case {
        CRecordFileReader::EStopPoll when;
        int answerTrueAt;
        std::size_t values;  // given before the rows end
        int polls;
        bool stopped;
    };
    using Poll = CRecordFileReader::EStopPoll;
    const Case cases[] = {
        {Poll::kNever, 1, 6, 0, false},
        {Poll::kBeforeValue, 0, 6, 7, false},  // once more before the end is found
        {Poll::kBeforeValue, 5, 4, 5, true},
        {Poll::kAfterRow, 0, 6, 2, false},
        {Poll::kAfterRow, 1, 2, 1, true},  // the first row's last value is not given
        {Poll::kAfterRow, 2, 5, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerTrueAt);
        TempFolder folder;
        const std::u16string path = WriteThreeColumnRows(folder);
        StopAfter stop{0, c.answerTrueAt};
        CRecordFileReader reader;
        reader.SetStopPoll(&StopAfter::Poll, &stop, c.when);
        ASSERT_TRUE(reader.Open(path, 3));
        RecordValue value;
        std::size_t values = 0;
        while (reader.Next(value))
            ++values;
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(stop.nPolls, c.polls);
        EXPECT_EQ(reader.Stopped(), c.stopped);
    }
}
