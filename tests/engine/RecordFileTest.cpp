#include <gtest/gtest.h>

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
