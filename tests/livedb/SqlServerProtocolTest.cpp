#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "ConnectionStrings.h"
#include "Fixtures.h"
#include "FreeTdsTranslation.h"
#include "OdbcHandles.h"
#include "SqliteOdbc.h"
#include "TdsLive.h"
#include "TextUtil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 509);
    return bytes;
}

// A table of every column type the live road meets in a content database, served by the TDS
// server and read through FreeTDS's ODBC driver with the SQL login page's string.
class SqlServerProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        REQUIRE_TDS_SERVER();
        const auto path = m_Folder.Path() / "content.db";
        {
            CADODatabase sqlite;
            ASSERT_TRUE(sqlite.Open(SqliteConnectionString(path.string())));
            // SQLite takes a type name with "(max)" in brackets and keeps it as written.
            Run(sqlite,
                u"CREATE TABLE Types (Id uniqueidentifier, Small smallint, Tiny tinyint, Number "
                u"int, Big bigint, Flag bit, Stamp datetime, Name nvarchar(64), Latin "
                u"varchar(20), Note [nvarchar(max)], Blob [varbinary(max)], Body ntext, Picture "
                u"image)");
            Run(sqlite,
                u"INSERT INTO Types VALUES ('b1a2c3d4-0001-4000-8000-00000000000a', -300, "
                u"200, 70000, 5000000000, 1, '2008-05-06 07:08:09.497', 'Übersicht', "
                u"'café', '" +
                    m_strLongText + u"', " +
                    SqlBlobLiteral(std::string(m_Blob.begin(), m_Blob.end())) + u", 'ntext', " +
                    SqlBlobLiteral(std::string(m_Picture.begin(), m_Picture.end())) + u")");
            Run(sqlite,
                u"INSERT INTO Types VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                u"NULL, NULL, NULL, NULL, NULL, NULL)");
            Run(sqlite, u"CREATE TABLE Many (Number int, Name nvarchar(200))");
            Run(sqlite,
                u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                u"INSERT INTO Many SELECT i, printf('%0200d', i) FROM n");
        }
        ASSERT_TRUE(m_Server.Start(path)) << m_Server.Error();
        ASSERT_TRUE(m_Database.Open(TdsAdoString(m_Server)))
            << Utf16ToUtf8(m_Database.GetLastErrorString());
        // The SQLite driver keeps 8 bits of a character: a text beyond Latin-1 goes through the
        // server.
        Run(m_Database, u"UPDATE Types SET Body = 'ntext €' WHERE Tiny = 200");
    }

    static void Run(CADODatabase& database, const std::u16string& sql) {
        CADORecordset statement(database);
        ASSERT_TRUE(statement.Open(sql, database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(statement.GetLastErrorString());
    }

    std::u16string Text(CADORecordset& recordset, const std::u16string& field) {
        std::u16string text = u"unread";
        EXPECT_TRUE(recordset.GetFieldValue(field, text)) << Utf16ToUtf8(field);
        return text;
    }

    // A binary field read whole in pieces of 64 KiB.
    Bytes Chunks(CADORecordset& recordset, const std::u16string& field, bool& isNull) {
        Bytes whole;
        std::vector<std::uint8_t> piece(65536);
        std::size_t got = 0;
        do {
            EXPECT_TRUE(recordset.GetFieldChunk(field, piece, got, isNull))
                << Utf16ToUtf8(recordset.GetLastErrorString());
            whole.insert(whole.end(), piece.begin(), piece.begin() + got);
        } while (got > 0);
        return whole;
    }

    TempFolder m_Folder;
    TdsServer m_Server;
    CADODatabase m_Database;
    std::u16string m_strLongText = std::u16string(12000, u'x') + u"é";
    Bytes m_Blob = Pattern(1536 * 1024 + 77);
    Bytes m_Picture = Pattern(70000);
};

}  // namespace

// Every type reads as ADO gave it: identifiers in braces, small integers and bits as text,
// dates to the second, character types whatever their width, and long binary values whole in
// pieces, NULL as the empty text.
TEST_F(SqlServerProtocolTest, EveryContentDatabaseTypeReadsAsAdoGaveIt) {
    CADORecordset recordset(m_Database);
    ASSERT_TRUE(recordset.Open(u"Types", m_Database.GetConnection(), CADORecordset::openTable))
        << Utf16ToUtf8(recordset.GetLastErrorString());
    ASSERT_FALSE(recordset.IsEOF());
    EXPECT_EQ(Text(recordset, u"Id"), u"{B1A2C3D4-0001-4000-8000-00000000000A}");
    EXPECT_EQ(Text(recordset, u"Small"), u"-300");
    EXPECT_EQ(Text(recordset, u"Tiny"), u"200");
    EXPECT_EQ(Text(recordset, u"Number"), u"70000");
    std::int32_t number = 0;
    EXPECT_TRUE(recordset.GetFieldValue(u"Number", number));
    EXPECT_EQ(number, 70000);
    std::u16string big = u"kept";
    EXPECT_FALSE(recordset.GetFieldValue(u"Big", big));
    EXPECT_EQ(big, u"kept");
    EXPECT_EQ(Text(recordset, u"Flag"), u"T");
    EXPECT_EQ(Text(recordset, u"Stamp"), u"2008-05-06 07:08:09");
    EXPECT_EQ(Text(recordset, u"Name"), u"Übersicht");
    EXPECT_EQ(Text(recordset, u"Latin"), u"café");
    EXPECT_EQ(Text(recordset, u"Note"), m_strLongText);
    EXPECT_EQ(Text(recordset, u"Body"), u"ntext €");
    bool isNull = true;
    EXPECT_EQ(Chunks(recordset, u"Blob", isNull), m_Blob);
    EXPECT_FALSE(isNull);
    EXPECT_EQ(Chunks(recordset, u"Picture", isNull), m_Picture);
    EXPECT_FALSE(isNull);

    ASSERT_TRUE(recordset.MoveNext());
    ASSERT_FALSE(recordset.IsEOF());
    for (const char16_t* field : {u"Id", u"Small", u"Tiny", u"Number", u"Flag", u"Stamp", u"Name",
                                  u"Latin", u"Note", u"Body"})
        EXPECT_EQ(Text(recordset, field), u"") << Utf16ToUtf8(field);
    EXPECT_TRUE(recordset.GetFieldValue(u"Number", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(Chunks(recordset, u"Blob", isNull).empty());
    EXPECT_TRUE(isNull);
    EXPECT_TRUE(Chunks(recordset, u"Picture", isNull).empty());
    EXPECT_TRUE(isNull);
    ASSERT_TRUE(recordset.MoveNext());
    EXPECT_TRUE(recordset.IsEOF());
}

// The ADO string reaches the server in both forms the program builds, and as the ODBC string
// that names FreeTDS itself.
TEST_F(SqlServerProtocolTest, TheLoginPagesStringAndAUdlLineOpenTheDatabase) {
    const std::u16string server = Utf8ToUtf16(m_Server.DataSource());
    std::u16string description;
    EXPECT_TRUE(TestConnection(server, u"sa", u"Pa55word!", u"WSS_Content",
                               kConnectionSqlServerAuthentication, description))
        << Utf16ToUtf8(description);
    EXPECT_TRUE(TestConnectionString(
        u"Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=Pa55word!;"
        u"Initial Catalog=WSS_Content;Data Source=" +
            server,
        description))
        << Utf16ToUtf8(description);
    EXPECT_TRUE(TestConnectionString(u"Driver={FreeTDS};Server=127.0.0.1;Port=" +
                                         Utf8ToUtf16(std::to_string(m_Server.Port())) +
                                         u";UID=sa;PWD=Pa55word!;Database=WSS_Content;",
                                     description))
        << Utf16ToUtf8(description);
}

// A fresh machine may have FreeTDS's library without a driver entry for it: the library found
// in the driver folders opens the database as well.
TEST_F(SqlServerProtocolTest, FreeTdsIsFoundByItsLibraryWhenNotRegistered) {
    const std::u16string byLibrary = FindOdbcDriver({u"No Such Driver"}, {"libtdsodbc.so"});
    ASSERT_FALSE(byLibrary.empty());
    EXPECT_NE(byLibrary.find(u"/odbc/libtdsodbc.so}"), std::u16string::npos)
        << Utf16ToUtf8(byLibrary);
    std::u16string description;
    EXPECT_TRUE(TestConnectionString(u"Driver=" + byLibrary + u";Server=127.0.0.1;Port=" +
                                         Utf8ToUtf16(std::to_string(m_Server.Port())) +
                                         u";TDS_Version=7.4;UID=sa;PWD=Pa55word!;"
                                         u"Database=WSS_Content;",
                                     description))
        << Utf16ToUtf8(description);
}

// A wrong password or database gives SQL Server's own words and never the password.
TEST_F(SqlServerProtocolTest, AFailedLoginGivesTheServersMessageWithoutThePassword) {
    CADODatabase database;
    EXPECT_FALSE(database.Open(TdsAdoString(m_Server, "wr0ng-Secret")));
    EXPECT_NE(database.GetLastErrorDescription().find(u"Login failed for user 'sa'."),
              std::u16string::npos)
        << Utf16ToUtf8(database.GetLastErrorDescription());
    EXPECT_NE(database.GetLastError(), 0u);
    for (const std::u16string& text :
         {database.GetLastErrorDescription(), database.GetLastErrorString()})
        EXPECT_EQ(text.find(u"wr0ng-Secret"), std::u16string::npos) << Utf16ToUtf8(text);

    std::u16string description;
    EXPECT_FALSE(TestConnection(Utf8ToUtf16(m_Server.DataSource()), u"sa", u"Pa55word!",
                                u"Other_Content", kConnectionSqlServerAuthentication, description));
    EXPECT_NE(description.find(u"Cannot open database \"Other_Content\""), std::u16string::npos)
        << Utf16ToUtf8(description);
}

// A statement the server refuses fails with its message; the connection goes on serving.
TEST_F(SqlServerProtocolTest, AServerErrorFailsTheOpenAndTheConnectionGoesOn) {
    CADORecordset recordset(m_Database);
    EXPECT_FALSE(
        recordset.Open(u"NoSuchTable", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_NE(recordset.GetLastErrorString().find(u"Invalid object name 'NoSuchTable'."),
              std::u16string::npos)
        << Utf16ToUtf8(recordset.GetLastErrorString());
    ASSERT_TRUE(recordset.Open(u"Types", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_EQ(Text(recordset, u"Tiny"), u"200");
}

// A stored value that its declared type cannot hold ends the rows with the server's error.
TEST_F(SqlServerProtocolTest, AValueItsTypeCannotHoldFailsTheRead) {
    Run(m_Database, u"CREATE TABLE Odd (Id uniqueidentifier)");
    Run(m_Database, u"INSERT INTO Odd VALUES ('not an identifier')");
    CADORecordset recordset(m_Database);
    EXPECT_FALSE(recordset.Open(u"Odd", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_NE(recordset.GetLastErrorString().find(u"Error converting a value"),
              std::u16string::npos)
        << Utf16ToUtf8(recordset.GetLastErrorString());
    EXPECT_FALSE(m_Database.GetConnection()->IsLost());
    ASSERT_TRUE(recordset.Open(u"Types", m_Database.GetConnection(), CADORecordset::openTable));
}

// Closing a recordset in the middle of a long result cancels it on the server (an attention),
// and the next statement on the connection reads its own rows from the start.
TEST_F(SqlServerProtocolTest, ClosingInTheMiddleOfTheRowsCancelsTheRest) {
    CADORecordset recordset(m_Database);
    ASSERT_TRUE(recordset.Open(u"Many", m_Database.GetConnection(), CADORecordset::openTable));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(recordset.MoveNext());
    EXPECT_EQ(Text(recordset, u"Number"), u"4");
    recordset.Close();
    EXPECT_NE(m_Server.ReceivedBatches().find("attention"), std::string::npos);

    ASSERT_TRUE(recordset.Open(u"SELECT COUNT(*) AS Rows FROM Many", m_Database.GetConnection(),
                               CADORecordset::openQuery));
    EXPECT_EQ(Text(recordset, u"Rows"), u"20000");
    ASSERT_TRUE(recordset.Open(u"Many", m_Database.GetConnection(), CADORecordset::openTable));
    int rows = 0;
    for (; !recordset.IsEOF(); recordset.MoveNext())
        ++rows;
    EXPECT_EQ(rows, 20000);
}

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A server that takes the connection and then says nothing more.
class SilentServerTest : public ::testing::Test {
protected:
    void Start(const char* option) {
        REQUIRE_TDS_SERVER();
        ASSERT_TRUE(m_Server.Start(m_Folder.Path() / "empty.db", {option})) << m_Server.Error();
    }

    TempFolder m_Folder;
    TdsServer m_Server;
};

}  // namespace

// The login gives up at the string's login timeout with the driver's words.
TEST_F(SilentServerTest, ALoginNeverAnsweredEndsAtTheLoginTimeout) {
    Start("--silent");
    CADODatabase database;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(database.Open(TdsAdoString(m_Server) + u";Connect Timeout=2"));
    EXPECT_LT(SecondsSince(start), 15.0);
    EXPECT_FALSE(database.GetLastErrorDescription().empty());
    EXPECT_FALSE(database.IsOpen());
}

// A statement never answered gives up at the string's command timeout, and the connection is
// left able to close.
TEST_F(SilentServerTest, AStatementNeverAnsweredEndsAtTheCommandTimeout) {
    Start("--silent-after-login");
    CADODatabase database;
    ASSERT_TRUE(database.Open(TdsAdoString(m_Server) + u";General Timeout=2"))
        << Utf16ToUtf8(database.GetLastErrorString());
    CADORecordset recordset(database);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(recordset.Open(u"AllDocs", database.GetConnection(), CADORecordset::openTable));
    EXPECT_LT(SecondsSince(start), 15.0);
    EXPECT_NE(recordset.GetLastErrorString().find(u"Description = "), std::u16string::npos);
    database.Close();
    EXPECT_FALSE(database.IsOpen());
}

// The server closes the connection in the middle of the rows: the walk ends early, and the
// connection says it is gone, with the driver's words, until the next open.
TEST_F(SqlServerProtocolTest, AConnectionClosedInTheRowsEndsTheWalkAndIsMarkedLost) {
    TdsServer dropping;
    ASSERT_TRUE(dropping.Start(m_Folder.Path() / "content.db", {"--drop-after-rows", "Many:100"}))
        << dropping.Error();
    CADODatabase database;
    ASSERT_TRUE(database.Open(BuildSqlServerConnectionString(Utf8ToUtf16(dropping.DataSource()),
                                                             u"sa", u"Pa55word!", u"WSS_Content")));
    CADORecordset recordset(database);
    ASSERT_TRUE(recordset.Open(u"Many", database.GetConnection(), CADORecordset::openTable));
    int rows = 0;
    for (; !recordset.IsEOF(); recordset.MoveNext())
        ++rows;
    EXPECT_LT(rows, 20000);
    EXPECT_TRUE(database.GetConnection()->IsLost());
    EXPECT_FALSE(database.GetConnection()->GetLostReason().empty());
    EXPECT_FALSE(m_Database.GetConnection()->IsLost());

    ASSERT_TRUE(database.Open(TdsAdoString(m_Server)));
    EXPECT_FALSE(database.GetConnection()->IsLost());
}

namespace {

// The first column of a query's rows as the driver gives a timestamp, to the millisecond,
// read with FreeTDS's ODBC calls alone.
std::vector<std::string> Timestamps(const TdsServer& server, const std::u16string& sql) {
    std::vector<std::string> stamps;
    COdbcHandle environment = AllocateOdbcEnvironment();
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!environment ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment.Get(), &handle))) {
        ADD_FAILURE() << "no ODBC connection handle";
        return stamps;
    }
    COdbcHandle connection(SQL_HANDLE_DBC, handle);
    std::u16string odbcString;
    CAdoError error;
    EXPECT_TRUE(TranslateToFreeTds(TdsAdoString(server), FindFreeTdsDriver(), odbcString, error));
    std::vector<SQLWCHAR> text = ToSqlText(odbcString);
    if (!SQL_SUCCEEDED(SQLDriverConnectW(connection.Get(), nullptr, text.data(), SQL_NTS, nullptr,
                                         0, nullptr, SQL_DRIVER_NOPROMPT))) {
        ADD_FAILURE() << Utf16ToUtf8(OdbcDiagnostics(connection).m_strDescription);
        return stamps;
    }
    {
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.Get(), &handle)));
        COdbcHandle statement(SQL_HANDLE_STMT, handle);
        std::vector<SQLWCHAR> query = ToSqlText(sql);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(statement.Get(), query.data(), SQL_NTS)))
            << Utf16ToUtf8(OdbcDiagnostics(statement).m_strDescription);
        while (SQL_SUCCEEDED(SQLFetch(statement.Get()))) {
            SQL_TIMESTAMP_STRUCT stamp{};
            SQLLEN indicator = 0;
            EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(statement.Get(), 1, SQL_C_TYPE_TIMESTAMP, &stamp,
                                                 sizeof stamp, &indicator)));
            char formatted[64];
            std::snprintf(formatted, sizeof formatted, "%04d-%02u-%02u %02u:%02u:%02u.%03u",
                          stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute,
                          stamp.second, (stamp.fraction + 500'000) / 1'000'000);
            stamps.push_back(indicator == SQL_NULL_DATA ? "NULL" : formatted);
        }
    }
    SQLDisconnect(connection.Get());
    return stamps;
}

}  // namespace

// A datetime goes out in SQL Server's 1/300 s ticks, rounded as SQL Server rounds: halves up,
// and the last half tick of a day is the next day's midnight.
TEST_F(SqlServerProtocolTest, DatesAreRoundedToTicksAsSqlServerRoundsThem) {
    const struct {
        const char* stored;
        const char* sent;
    } cases[] = {
        {"2008-05-06 23:59:59.999", "2008-05-07 00:00:00.000"},
        {"1999-12-31 23:59:59.999", "2000-01-01 00:00:00.000"},
        {"2008-05-06 10:00:00.995", "2008-05-06 10:00:00.997"},
        {"2008-05-06 10:00:00.994", "2008-05-06 10:00:00.993"},
        {"2008-05-06 10:00:00.998", "2008-05-06 10:00:00.997"},
        {"2008-05-06 10:00:00.001", "2008-05-06 10:00:00.000"},
        {"2008-05-06 10:00:00.002", "2008-05-06 10:00:00.003"},
        {"2008-05-06 10:00:00.005", "2008-05-06 10:00:00.007"},
        {"2008-05-06 10:00:00.009", "2008-05-06 10:00:00.010"},
        {"2008-05-06 10:00:00.499", "2008-05-06 10:00:00.500"},
        {"1753-01-01 00:00:00.000", "1753-01-01 00:00:00.000"},
        {"9999-12-31 23:59:59.997", "9999-12-31 23:59:59.997"},
    };
    Run(m_Database, u"CREATE TABLE Dates (Position int, Stamp datetime)");
    std::vector<std::string> expected;
    int position = 0;
    for (const auto& c : cases) {
        Run(m_Database, u"INSERT INTO Dates VALUES (" + AsciiToUtf16(std::to_string(position++)) +
                            u", '" + AsciiToUtf16(c.stored) + u"')");
        expected.push_back(c.sent);
    }
    EXPECT_EQ(Timestamps(m_Server, u"SELECT Stamp FROM Dates ORDER BY Position"), expected);

    // The program's text, to the second as ADO's wrapper gave it, follows the carry.
    CADORecordset recordset(m_Database);
    ASSERT_TRUE(recordset.Open(u"Dates", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_EQ(Text(recordset, u"Stamp"), u"2008-05-07 00:00:00");
}

// Each statement of a batch has its own answer, so that settings may come before the query.
TEST_F(SqlServerProtocolTest, ABatchOfStatementsAnswersWithItsQuery) {
    const struct {
        const char16_t* batch;
        const char16_t* field;
        std::u16string value;
    } cases[] = {
        {u"SET NOCOUNT ON; SELECT COUNT(*) AS N FROM Many", u"N", u"20000"},
        {u"SET ANSI_NULLS ON; SET QUOTED_IDENTIFIER ON; SELECT Tiny FROM Types WHERE Tiny = 200",
         u"Tiny", u"200"},
        {u"SELECT 'a;b' AS T;", u"T", u"a;b"},
        {u"SET NOCOUNT ON;\nSELECT [Number] FROM [Many] WHERE [Number] = 7 -- ; the end", u"Number",
         u"7"},
        // The session's text size holds for the statements after it.
        {u"SET TEXTSIZE 100; SELECT Note FROM Types WHERE Tiny = 200", u"Note",
         std::u16string(50, u'x')},
    };
    CADORecordset recordset(m_Database);
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.batch));
        ASSERT_TRUE(recordset.Open(c.batch, m_Database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(recordset.GetLastErrorString());
        ASSERT_FALSE(recordset.IsEOF());
        EXPECT_EQ(Text(recordset, c.field), c.value);
        EXPECT_TRUE(recordset.MoveNext());
        EXPECT_TRUE(recordset.IsEOF());
    }
}

// Uniqueidentifier values compare by value, as SQL Server compares them, whatever the letter case
// and braces of the stored text and of the literal: =, <> and IN lists of several literals,
// with the column or the literal on the left.
TEST_F(SqlServerProtocolTest, IdentifiersCompareByValueInEveryForm) {
    Run(m_Database, u"CREATE TABLE Guids (Id uniqueidentifier, Other uniqueidentifier)");
    Run(m_Database,
        u"INSERT INTO Guids VALUES ('0a0b0c0d-0000-4000-8000-0000000000a1', NULL), "
        u"('{0A0B0C0D-0000-4000-8000-0000000000B2}', '{0a0b0c0d-0000-4000-8000-0000000000c3}')");
    const struct {
        const char16_t* where;
        const char16_t* count;
    } cases[] = {
        {u"Id = '0A0B0C0D-0000-4000-8000-0000000000A1'", u"1"},
        {u"'{0a0b0c0d-0000-4000-8000-0000000000b2}' = Id", u"1"},
        {u"Id <> '{0A0B0C0D-0000-4000-8000-0000000000A1}'", u"1"},
        {u"Id IN ('0A0B0C0D-0000-4000-8000-0000000000A1', '0a0b0c0d-0000-4000-8000-0000000000b2')",
         u"2"},
        {u"Id IN ('{0A0B0C0D-0000-4000-8000-0000000000A1}', "
         u"'{0A0B0C0D-0000-4000-8000-0000000000B2}', '0A0B0C0D-0000-4000-8000-0000000000FF')",
         u"2"},
        {u"Id NOT IN ('{0a0b0c0d-0000-4000-8000-0000000000a1}', "
         u"'0A0B0C0D-0000-4000-8000-0000000000C3')",
         u"1"},
        {u"'0A0B0C0D-0000-4000-8000-0000000000C3' IN (Id, Other)", u"1"},
    };
    CADORecordset recordset(m_Database);
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.where));
        ASSERT_TRUE(
            recordset.Open(u"SELECT COUNT(*) AS N FROM Guids WHERE " + std::u16string(c.where),
                           m_Database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(recordset.GetLastErrorString());
        ASSERT_FALSE(recordset.IsEOF());
        EXPECT_EQ(Text(recordset, u"N"), c.count);
    }
}

// Names with a closing bracket reach the server quoted, "]" doubled inside the brackets.
TEST_F(SqlServerProtocolTest, ANameWithAClosingBracketIsQuoted) {
    Run(m_Database, u"CREATE TABLE [We]]ird] ([Col]]x] int, [Na[me] nvarchar(20))");
    Run(m_Database, u"INSERT INTO [We]]ird] VALUES (7, 'seven')");
    CADORecordset recordset(m_Database);
    ASSERT_TRUE(recordset.Open(u"We]ird", m_Database.GetConnection(), CADORecordset::openTable))
        << Utf16ToUtf8(recordset.GetLastErrorString());
    EXPECT_EQ(Text(recordset, u"Col]x"), u"7");
    EXPECT_EQ(Text(recordset, u"Na[me"), u"seven");
    EXPECT_NE(m_Server.ReceivedBatches().find("SELECT * FROM [We]]ird]"), std::string::npos)
        << m_Server.ReceivedBatches();
}

// A walk that ends in a failure says so, with the driver's words, where a walk to the end of the
// rows does not: the server's error in the middle of the rows, rows that stop coming until the
// command timeout, a connection closed in the rows or in a value, and a table that cannot be
// opened. It tells the server's answer from a failure on the client's side (the command
// timeout, the end of the connection). The connection serves the next open unless it is gone.
TEST_F(SqlServerProtocolTest, AWalkThatEndsInAFailureSaysSoWithTheDriversWords) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char16_t* table;
        bool readBlob;
        int rows;  // rows walked before the failure; -1: more than none, fewer than all
        std::vector<const char16_t*> words;
        bool lost;
        CADORecordset::EFailureCause cause;
    };
    using enum CADORecordset::EFailureCause;
    const Case cases[] = {
        {"a deadlock in the rows",
         {"--error-after-rows", "Many:100"},
         u"Many",
         false,
         100,
         {u"deadlock victim", u"1205"},
         false,
         ServerAnswer},
        // The server's own time-out: its answer.
        {"a lock time-out in the rows",
         {"--error-after-rows", "Many:250:1222"},
         u"Many",
         false,
         250,
         {u"Lock request time out period exceeded.", u"1222"},
         false,
         ServerAnswer},
        {"rows that stop past the command timeout",
         {"--stall-after-rows", "Many:100"},
         u"Many",
         false,
         -1,
         {u"HYT00"},
         false,
         TimedOut},
        {"a connection closed in the rows",
         {"--drop-after-rows", "Many:100"},
         u"Many",
         false,
         -1,
         {},
         true,
         ConnectionEnded},
        {"a connection closed in a value",
         {"--drop-in-value", "Blob:100000"},
         u"Types",
         true,
         0,
         {},
         true,
         ConnectionEnded},
        {"a table that cannot be opened",
         {},
         u"Missing",
         false,
         0,
         {u"Invalid object name"},
         false,
         ServerAnswer},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TdsServer failing;
        ASSERT_TRUE(failing.Start(m_Folder.Path() / "content.db", test.options)) << failing.Error();
        CADODatabase database;
        ASSERT_TRUE(database.Open(TdsAdoString(failing) + u";General Timeout=2"))
            << Utf16ToUtf8(database.GetLastErrorString());
        CADORecordset recordset(database);
        int rows = 0;
        if (recordset.Open(test.table, database.GetConnection(), CADORecordset::openTable)) {
            EXPECT_FALSE(recordset.HasFailed());
            for (; !recordset.IsEOF(); recordset.MoveNext()) {
                if (test.readBlob) {
                    bool isNull = false;
                    std::vector<std::uint8_t> piece(65536);
                    std::size_t got = 0;
                    while (recordset.GetFieldChunk(u"Blob", piece, got, isNull) && got > 0) {
                    }
                    if (recordset.HasFailed()) break;
                }
                ++rows;
            }
        }
        EXPECT_TRUE(recordset.HasFailed());
        EXPECT_TRUE(recordset.IsEOF());
        if (test.rows >= 0) {
            EXPECT_EQ(rows, test.rows);
        } else {
            EXPECT_GE(rows, 100);
            EXPECT_LT(rows, 20000);
        }
        const std::u16string failure = recordset.GetFailureText();
        EXPECT_FALSE(failure.empty());
        for (const char16_t* word : test.words)
            EXPECT_NE(failure.find(word), std::u16string::npos) << Utf16ToUtf8(failure);
        EXPECT_EQ(failure.find(Utf8ToUtf16(TdsServer::kPassword)), std::u16string::npos);
        EXPECT_EQ(database.GetConnection()->IsLost(), test.lost) << Utf16ToUtf8(failure);
        EXPECT_EQ(recordset.GetFailureCause(), test.cause) << Utf16ToUtf8(failure);

        if (test.lost) {
            ASSERT_TRUE(database.Open());
        }
        ASSERT_TRUE(recordset.Open(u"SELECT Number FROM Types", database.GetConnection(),
                                   CADORecordset::openQuery))
            << Utf16ToUtf8(recordset.GetLastErrorString());
        rows = 0;
        for (; !recordset.IsEOF(); recordset.MoveNext())
            ++rows;
        EXPECT_EQ(rows, 2);
        EXPECT_FALSE(recordset.HasFailed());
        EXPECT_TRUE(recordset.GetFailureText().empty());
    }
}

// The test server's error in a value counts the bytes of each statement on its own, as a server
// that fails a statement on what that statement reads: the same read of a long value fails the
// same way each time, and only the statement asked for fails.
TEST_F(SqlServerProtocolTest, AnErrorInAValueCountsTheBytesOfItsOwnStatement) {
    const std::string size = std::to_string(m_Blob.size());
    const std::string less = std::to_string(m_Blob.size() - 1);
    struct Case {
        std::string option;
        std::vector<bool> whole;  // of three reads in a row
    };
    const Case cases[] = {
        {"Blob:" + size, {true, true, true}},
        {"Blob:" + less, {false, true, true}},
        {"Blob:" + less + ":2", {true, false, true}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.option);
        TdsServer failing;
        ASSERT_TRUE(
            failing.Start(m_Folder.Path() / "content.db", {"--error-in-value", test.option}))
            << failing.Error();
        CADODatabase database;
        ASSERT_TRUE(database.Open(TdsAdoString(failing)))
            << Utf16ToUtf8(database.GetLastErrorString());
        for (std::size_t read = 0; read < test.whole.size(); ++read) {
            SCOPED_TRACE(read);
            CADORecordset recordset(database);
            std::size_t bytes = 0;
            if (recordset.Open(u"SELECT Blob FROM Types", database.GetConnection(),
                               CADORecordset::openQuery))
                for (; !recordset.IsEOF(); recordset.MoveNext()) {
                    bool isNull = false;
                    bytes += Chunks(recordset, u"Blob", isNull).size();
                }
            EXPECT_EQ(!recordset.HasFailed(), test.whole[read])
                << Utf16ToUtf8(recordset.GetFailureText());
            if (test.whole[read]) EXPECT_EQ(bytes, m_Blob.size());
        }
    }
}
