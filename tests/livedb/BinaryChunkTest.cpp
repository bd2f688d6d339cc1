#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "Fixtures.h"
#include "SqliteOdbc.h"
#include "TextUtil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes that differ from their neighbours, so that a piece out of place shows.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

std::u16string HexLiteral(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::u16string text = u"X'";
    for (std::uint8_t byte : bytes) {
        text += static_cast<char16_t>(digits[byte >> 4]);
        text += static_cast<char16_t>(digits[byte & 15]);
    }
    return text + u"'";
}

// A SQLite database with binary values of several sizes, read through the SQLite ODBC driver.
class BinaryChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        ASSERT_TRUE(
            m_Database.Open(SqliteConnectionString((m_Folder.Path() / "streams.db").string())))
            << Utf16ToUtf8(m_Database.GetLastErrorString());
        Run(u"CREATE TABLE Streams (Name TEXT, Content BLOB)");
        Run(u"INSERT INTO Streams VALUES ('long', " + HexLiteral(m_Long) + u")");
        Run(u"INSERT INTO Streams VALUES ('short', " + HexLiteral(m_Short) + u")");
        Run(u"INSERT INTO Streams VALUES ('empty', X'')");
        Run(u"INSERT INTO Streams VALUES ('null', NULL)");
        ASSERT_TRUE(m_Recordset.Open(u"SELECT Name, Content FROM Streams ORDER BY rowid",
                                     m_Database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(m_Recordset.GetLastErrorString());
    }

    void Run(const std::u16string& sql) {
        CADORecordset statement(m_Database);
        ASSERT_TRUE(statement.Open(sql, m_Database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(statement.GetLastErrorString());
    }

    // The current row's "Content" read whole in pieces of pieceSize bytes; every piece but the
    // last is full, and a read after the end gives nothing again.
    Bytes ReadWhole(std::size_t pieceSize, bool& isNull) {
        Bytes content;
        Bytes piece(pieceSize);
        for (;;) {
            std::size_t got = 0;
            EXPECT_TRUE(m_Recordset.GetFieldChunk(u"Content", piece, got, isNull))
                << Utf16ToUtf8(m_Recordset.GetLastErrorString());
            if (got == 0) break;
            EXPECT_LE(got, pieceSize);
            content.insert(content.end(), piece.begin(), piece.begin() + got);
        }
        std::size_t got = 1;
        EXPECT_TRUE(m_Recordset.GetFieldChunk(u"Content", piece, got, isNull));
        EXPECT_EQ(got, 0u);
        return content;
    }

    TempFolder m_Folder;
    CADODatabase m_Database;
    CADORecordset m_Recordset{m_Database};
    const Bytes m_Long = Pattern(300000);
    const Bytes m_Short = Pattern(10);
};

}  // namespace

TEST_F(BinaryChunkTest, ValuesReadInPiecesJoinToTheStoredBytes) {
    struct Case {
        const char* name;
        Bytes expected;
        bool isNull;
    };
    const Case cases[] = {{"long", m_Long, false},
                          {"short", m_Short, false},
                          {"empty", {}, false},
                          {"null", {}, true}};
    // Pieces smaller than the driver's first fetch, of an odd size, and larger than any value.
    for (const std::size_t pieceSize : {std::size_t{3}, std::size_t{4099}, std::size_t{1} << 20}) {
        SCOPED_TRACE(pieceSize);
        ASSERT_TRUE(m_Recordset.MoveFirst());
        for (const Case& expected : cases) {
            SCOPED_TRACE(expected.name);
            ASSERT_FALSE(m_Recordset.IsEOF());
            bool isNull = !expected.isNull;
            EXPECT_EQ(ReadWhole(pieceSize, isNull), expected.expected);
            EXPECT_EQ(isNull, expected.isNull);
            m_Recordset.MoveNext();
        }
        EXPECT_TRUE(m_Recordset.IsEOF());
    }
}

TEST_F(BinaryChunkTest, ANullTestBeforeTheFirstPieceLosesNoByte) {
    // A binary value has no text; asking for one still tells NULL from a value.
    std::u16string text = u"kept";
    EXPECT_FALSE(m_Recordset.GetFieldValue(u"Content", text));
    EXPECT_EQ(text, u"kept");
    bool isNull = true;
    EXPECT_EQ(ReadWhole(1000, isNull), m_Long);
    EXPECT_FALSE(isNull);

    // The next row read in part only: the row after it is read whole all the same.
    ASSERT_TRUE(m_Recordset.MoveNext());
    Bytes piece(4);
    std::size_t got = 0;
    ASSERT_TRUE(m_Recordset.GetFieldChunk(u"Content", piece, got, isNull));
    EXPECT_EQ(got, 4u);
    ASSERT_TRUE(m_Recordset.MoveNext());
    ASSERT_TRUE(m_Recordset.MoveNext());
    EXPECT_TRUE(m_Recordset.GetFieldValue(u"Content", text));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(ReadWhole(8, isNull), Bytes{});
    EXPECT_TRUE(isNull);
}

TEST_F(BinaryChunkTest, WhatCannotBeReadInPiecesFailsAndIsRecorded) {
    EXPECT_TRUE(m_Recordset.HasField(u"content"));
    EXPECT_FALSE(m_Recordset.HasField(u"Size"));
    Bytes piece(16);
    std::size_t got = 5;
    bool isNull = true;
    // A text field, an empty buffer and a missing field.
    EXPECT_FALSE(m_Recordset.GetFieldChunk(u"Name", piece, got, isNull));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(m_Recordset.GetLastError(), 0x80070057u);
    EXPECT_FALSE(m_Recordset.GetFieldChunk(u"Content", {}, got, isNull));
    EXPECT_FALSE(m_Recordset.GetFieldChunk(u"NoSuchField", piece, got, isNull));
    EXPECT_EQ(m_Recordset.GetLastError(), 0x800A0CC1u);
    // Past the last row and on a closed recordset.
    while (!m_Recordset.IsEOF())
        m_Recordset.MoveNext();
    EXPECT_FALSE(m_Recordset.GetFieldChunk(u"Content", piece, got, isNull));
    EXPECT_EQ(m_Recordset.GetLastError(), 0x800A0BCDu);
    m_Recordset.Close();
    EXPECT_FALSE(m_Recordset.HasField(u"Content"));
    EXPECT_FALSE(m_Recordset.GetFieldChunk(u"Content", piece, got, isNull));
    EXPECT_EQ(m_Recordset.GetLastError(), 0x800A0E78u);
}
