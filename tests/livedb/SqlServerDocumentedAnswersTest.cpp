#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "Fixtures.h"
#include "SqliteOdbc.h"
#include "TdsLive.h"
#include "TextUtil.h"

namespace {

constexpr char kSql2000[] = "8.00.2039";
constexpr char kSql2008[] = "10.0.1600";
constexpr std::size_t kPictureLength = 70000;

// The TDS server playing a SQL Server version, asked what SQL Server documents an answer for:
// each answer here is SQL Server's, so that the live road's tests prove the program against it.
class SqlServerDocumentedAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        REQUIRE_TDS_SERVER();
        m_Path = m_Folder.Path() / "content.db";
        CADODatabase sqlite;
        ASSERT_TRUE(sqlite.Open(SqliteConnectionString(m_Path.string())));
        Run(sqlite,
            u"CREATE TABLE Docs (Id uniqueidentifier, Tiny tinyint, Number int, Blob "
            u"[varbinary(max)], Picture image)");
        Run(sqlite,
            u"INSERT INTO Docs VALUES ('b1a2c3d4-0001-4000-8000-00000000000a', 1, 10, "
            u"zeroblob(20000), zeroblob(" +
                Utf8ToUtf16(std::to_string(kPictureLength)) + u"))");
        Run(sqlite,
            u"INSERT INTO Docs VALUES ('b1a2c3d4-0001-4000-8000-00000000000b', 2, 20, "
            u"NULL, NULL)");
    }

    // Starts the server playing the version and connects to it.
    void Connect(const char* version, CADODatabase& database) {
        if (!m_Server.Port()) {
            ASSERT_TRUE(m_Server.Start(m_Path, {"--product-version", version})) << m_Server.Error();
        }
        ASSERT_TRUE(database.Open(TdsAdoString(m_Server)))
            << Utf16ToUtf8(database.GetLastErrorString());
    }

    static void Run(CADODatabase& database, const std::u16string& sql) {
        CADORecordset statement(database);
        ASSERT_TRUE(statement.Open(sql, database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(statement.GetLastErrorString());
    }

    // The server's words when the statement fails; empty when it succeeds.
    static std::u16string Failure(CADODatabase& database, const std::u16string& sql) {
        CADORecordset statement(database);
        return statement.Open(sql, database.GetConnection(), CADORecordset::openQuery)
                   ? std::u16string()
                   : statement.GetFailureText();
    }

    TempFolder m_Folder;
    std::filesystem::path m_Path;
    TdsServer m_Server;
};

}  // namespace

// Playing SQL Server 2000 the server acknowledges the login with TDS 7.1, whatever newer
// version FreeTDS asks (the program asks 7.4), and the session then goes on in TDS 7.1.
TEST_F(SqlServerDocumentedAnswersTest, SqlServer2000AcknowledgesTheLoginWithTds71) {
    for (const auto& [version, ack] :
         {std::pair{kSql2000, "TDS 71000001"}, std::pair{kSql2008, "TDS 74000004"}}) {
        SCOPED_TRACE(version);
        m_Server.Stop();
        CADODatabase database;
        Connect(version, database);
        CADORecordset recordset(database);
        ASSERT_TRUE(recordset.Open(u"SELECT Number FROM Docs WHERE Tiny = 2",
                                   database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(recordset.GetLastErrorString());
        std::int32_t number = 0;
        EXPECT_TRUE(recordset.GetFieldValue(u"Number", number));
        EXPECT_EQ(number, 20);
        const std::string log = m_Server.ReceivedBatches();
        EXPECT_NE(log.find("TDS 74000004"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("login acknowledged with ") + ack), std::string::npos)
            << log;
    }
}

// A query each, with the answer SQL Server documents for it at the version played: an error
// number, or a value of the documented type (an int reads as a 32-bit integer, a bigint has no
// text).
TEST_F(SqlServerDocumentedAnswersTest, EachQueryHasTheAnswerSqlServerDocuments) {
    enum class EAnswer { Error, Int, BigInt, Bytes };
    struct Case {
        const char* version;
        const char16_t* sql;
        EAnswer answer;
        std::int64_t value;  // the error number, the integer, or the count of bytes
        // The answer's column: READTEXT names it after the column read.
        const char16_t* field = u"V";
    };
    const Case cases[] = {
        // SUBSTRING of an image is varbinary, at most 8,000 bytes, on SQL Server 2000.
        {kSql2000, u"SELECT SUBSTRING(Picture, 1, 70000) AS V FROM Docs WHERE Tiny = 1",
         EAnswer::Bytes, 8000},
        {kSql2000, u"SELECT CHECKSUM(Picture) AS V FROM Docs", EAnswer::Error, 8116},
        {kSql2008, u"SELECT CHECKSUM(Picture) AS V FROM Docs", EAnswer::Error, 8116},
        {kSql2008, u"SELECT CHECKSUM(d.[Picture]) AS V FROM [Docs] d", EAnswer::Error, 8116},
        {kSql2008,
         u"SELECT CHECKSUM(CAST(Picture AS varbinary(max))) AS V FROM Docs WHERE Tiny = 1",
         EAnswer::Int, 0},
        {kSql2000, u"SELECT CAST(Picture AS varbinary(max)) AS V FROM Docs", EAnswer::Error, 170},
        // A text that is no uniqueidentifier compared with one.
        {kSql2000, u"SELECT Number AS V FROM Docs WHERE Id = 'b1a2c3d4'", EAnswer::Error, 8169},
        {kSql2008, u"SELECT Number AS V FROM Docs WHERE Id IN ('x', 'y')", EAnswer::Error, 8169},
        {kSql2008, u"SELECT Number AS V FROM Docs WHERE 'abc' <> Id", EAnswer::Error, 8169},
        // DATALENGTH is int, but bigint for a (max) type; CHECKSUM and COUNT are int.
        {kSql2000, u"SELECT DATALENGTH(Picture) AS V FROM Docs WHERE Tiny = 1", EAnswer::Int,
         kPictureLength},
        {kSql2008, u"SELECT DATALENGTH(Picture) AS V FROM Docs WHERE Tiny = 1", EAnswer::Int,
         kPictureLength},
        {kSql2008, u"SELECT DATALENGTH(Blob) AS V FROM Docs WHERE Tiny = 1", EAnswer::BigInt, 0},
        {kSql2008, u"SELECT CAST(DATALENGTH(Blob) AS int) AS V FROM Docs WHERE Tiny = 1",
         EAnswer::Int, 20000},
        {kSql2008, u"SELECT COUNT(*) AS V FROM Docs", EAnswer::Int, 2},
        // The session's transactions.
        {kSql2000, u"SELECT @@TRANCOUNT AS V", EAnswer::Int, 0},
        {kSql2008, u"BEGIN TRANSACTION; SELECT @@TRANCOUNT AS V", EAnswer::Int, 1},
        {kSql2008, u"ROLLBACK; SELECT @@TRANCOUNT AS V", EAnswer::Int, 0},
        {kSql2000, u"COMMIT", EAnswer::Error, 3902},
        {kSql2008, u"COMMIT TRANSACTION", EAnswer::Error, 3902},
        {kSql2008, u"ROLLBACK", EAnswer::Error, 3903},
        {kSql2000, u"IF @@TRANCOUNT > 0 ROLLBACK; SELECT @@TRANCOUNT AS V", EAnswer::Int, 0},
        // FreeTDS's end of a transaction on TDS 7.1: the next one begins at once.
        {kSql2000, u"BEGIN TRANSACTION; IF @@TRANCOUNT > 0 ROLLBACK BEGIN TRANSACTION",
         EAnswer::Error, 0},
        {kSql2000, u"SELECT @@TRANCOUNT AS V", EAnswer::Int, 1},
        {kSql2000, u"IF @@TRANCOUNT > 0 COMMIT; SELECT @@TRANCOUNT AS V", EAnswer::Int, 0},
        // A piece of an image through its text pointer, at most @@TEXTSIZE bytes.
        {kSql2000,
         u"SET NOCOUNT ON; SET TEXTSIZE 2147483647; DECLARE @p varbinary(16), @n int; SELECT @p = "
         u"TEXTPTR(d.[Picture]), @n = DATALENGTH(d.[Picture]) FROM [Docs] d WHERE d.[Tiny] = 1; "
         u"IF @n = 70000 READTEXT [Docs].[Picture] @p 8000 60000 ELSE SELECT @n AS V",
         EAnswer::Bytes, 60000, u"Picture"},
        {kSql2008,
         u"SET NOCOUNT ON; SET TEXTSIZE 1000; DECLARE @p varbinary(16); SELECT @p = "
         u"TEXTPTR(Picture) FROM Docs "
         u"WHERE Tiny = 1; READTEXT Docs.Picture @p 0 60000; SET TEXTSIZE 2147483647",
         EAnswer::Bytes, 1000, u"Picture"},
        {kSql2000,
         u"SET NOCOUNT ON; DECLARE @p varbinary(16); SELECT @p = TEXTPTR(Picture) FROM Docs "
         u"WHERE Tiny = 1; "
         u"READTEXT Docs.Picture @p 60000 20000",
         EAnswer::Error, 7124},
        {kSql2000,
         u"SET NOCOUNT ON; DECLARE @p varbinary(16); SELECT @p = TEXTPTR(Picture) FROM Docs "
         u"WHERE Tiny = 2; "
         u"READTEXT Docs.Picture @p 0 10",
         EAnswer::Error, 7133},
    };
    const char* playing = nullptr;
    CADODatabase database;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.version) + ": " + Utf16ToUtf8(test.sql));
        if (!playing || std::string(playing) != test.version) {
            m_Server.Stop();
            database.Close();
            Connect(test.version, database);
            playing = test.version;
        }
        CADORecordset recordset(database);
        const bool opened =
            recordset.Open(test.sql, database.GetConnection(), CADORecordset::openQuery);
        const std::u16string failure = recordset.GetFailureText();
        if (test.answer == EAnswer::Error) {
            EXPECT_EQ(opened, test.value == 0) << Utf16ToUtf8(failure);
            if (test.value) {
                EXPECT_NE(failure.find(u"native error " + Utf8ToUtf16(std::to_string(test.value))),
                          std::u16string::npos)
                    << Utf16ToUtf8(failure);
            }
            continue;
        }
        ASSERT_TRUE(opened) << Utf16ToUtf8(failure);
        ASSERT_FALSE(recordset.IsEOF());
        std::int32_t number = -1;
        std::u16string text = u"kept";
        switch (test.answer) {
            case EAnswer::Int:
                EXPECT_TRUE(recordset.GetFieldValue(u"V", number));
                if (test.value) {
                    EXPECT_EQ(number, test.value);
                }
                break;
            case EAnswer::BigInt:
                EXPECT_FALSE(recordset.GetFieldValue(u"V", text));
                EXPECT_EQ(text, u"kept");
                break;
            default: {
                std::vector<std::uint8_t> piece(1 << 16);
                std::int64_t bytes = 0;
                std::size_t got = 0;
                bool isNull = true;
                do {
                    ASSERT_TRUE(recordset.GetFieldChunk(test.field, piece, got, isNull));
                    bytes += static_cast<std::int64_t>(got);
                } while (got > 0);
                EXPECT_EQ(bytes, test.value);
            }
        }
    }
}

// At REPEATABLE READ another connection's update of a row the transaction read waits until the
// transaction ends (here it gives up at its lock time-out, error 1222, as SQL Server does); a
// row the transaction did not read is updated at once.
TEST_F(SqlServerDocumentedAnswersTest, RepeatableReadHoldsTheRowsItReadUntilItEnds) {
    for (const char* version : {kSql2000, kSql2008}) {
        SCOPED_TRACE(version);
        m_Server.Stop();
        CADODatabase reader, writer;
        Connect(version, reader);
        Connect(version, writer);
        const auto update = [&](int tiny) {
            return Failure(writer,
                           u"SET LOCK_TIMEOUT 300; UPDATE Docs SET Number = Number + 1 "
                           u"WHERE Tiny = " +
                               Utf8ToUtf16(std::to_string(tiny)));
        };
        CAdoError error;
        ASSERT_TRUE(reader.GetConnection()->BeginRepeatableRead(error));
        {
            CADORecordset read(reader);
            ASSERT_TRUE(read.Open(u"SELECT Number FROM Docs WHERE Tiny = 1", reader.GetConnection(),
                                  CADORecordset::openQuery));
        }
        const std::u16string blocked = update(1);
        EXPECT_NE(blocked.find(u"native error 1222"), std::u16string::npos) << Utf16ToUtf8(blocked);
        EXPECT_EQ(update(2), u"");
        reader.GetConnection()->EndTransaction();
        EXPECT_EQ(update(1), u"");
    }
}
