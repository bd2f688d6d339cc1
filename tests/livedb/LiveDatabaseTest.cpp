#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "ConnectionStrings.h"
#include "Fixtures.h"
#include "OdbcDriverLocator.h"
#include "SqliteOdbc.h"
#include "TextUtil.h"

namespace {

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A SQLite database with the three SharePoint tables, reached through the SQLite ODBC driver.
class LiveDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        m_strConnection = SqliteConnectionString((m_Folder.Path() / "content.db").string());
        ASSERT_TRUE(m_Database.Open(m_strConnection))
            << Utf16ToUtf8(m_Database.GetLastErrorString());
        Run(u"CREATE TABLE AllDocs (Id VARCHAR(38), DirName NVARCHAR(256), LeafName "
            u"NVARCHAR(128), DocFlags INTEGER, Size INTEGER, IsCurrent BIT, Level TINYINT, "
            u"TimeCreated DATETIME, Version BIGINT)");
        Run(u"INSERT INTO AllDocs VALUES ('{A1}', 'sites/hr', 'Übersicht.docx', 320, 100000, 1, "
            u"200, '2009-03-04 05:06:07', 5000000000)");
        Run(u"INSERT INTO AllDocs VALUES (NULL, 'sites/hr', 'b.txt', NULL, 7, 0, 1, NULL, 1)");
        Run(u"INSERT INTO AllDocs VALUES ('{A3}', 'sites', 'c', 0, 0, 0, 0, "
            u"'1999-12-31 23:59:59', 2)");
        Run(u"CREATE TABLE Webs (Id VARCHAR(38), FullUrl NVARCHAR(256))");
        Run(u"CREATE TABLE AllLists (tp_ID VARCHAR(38), tp_Title NVARCHAR(255))");
    }

    void Run(const std::u16string& sql) {
        CADORecordset statement(m_Database);
        ASSERT_TRUE(statement.Open(sql, m_Database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(statement.GetLastErrorString());
    }

    std::vector<std::u16string> LeafNames(CADORecordset& recordset) {
        std::vector<std::u16string> names;
        EXPECT_TRUE(recordset.MoveFirst());
        while (!recordset.IsEOF()) {
            std::u16string name;
            EXPECT_TRUE(recordset.GetFieldValue(u"LeafName", name));
            names.push_back(name);
            if (!recordset.MoveNext()) break;
        }
        return names;
    }

    TempFolder m_Folder;
    std::u16string m_strConnection;
    CADODatabase m_Database;
};

}  // namespace

TEST_F(LiveDatabaseTest, OpensReopensAndReopensWithThePreviousString) {
    EXPECT_TRUE(m_Database.IsOpen());
    EXPECT_TRUE(m_Database.Open(m_strConnection));
    EXPECT_TRUE(m_Database.Open());
    EXPECT_TRUE(m_Database.IsOpen());
    EXPECT_EQ(m_Database.GetConnectionString(), m_strConnection);
    EXPECT_EQ(m_Database.GetLastError(), 0u);
    m_Database.Close();
    EXPECT_FALSE(m_Database.IsOpen());
    m_Database.Close();  // closing twice is harmless
    std::u16string description = u"untouched";
    EXPECT_TRUE(TestConnectionString(m_strConnection, description));
    EXPECT_EQ(description, u"untouched");
}

TEST_F(LiveDatabaseTest, AMissingDriverFailsWithTheDriverManagersDescription) {
    CADODatabase database;
    EXPECT_FALSE(database.Open(u"Driver={No Such Driver};PWD=secret;Database=x"));
    EXPECT_FALSE(database.IsOpen());
    EXPECT_NE(database.GetLastError(), 0u);
    EXPECT_FALSE(database.GetLastErrorDescription().empty());
    const std::u16string report = database.GetLastErrorString();
    EXPECT_TRUE(StartsWith(report, u"Connection String = Driver={No Such Driver};PWD=****;"))
        << Utf16ToUtf8(report);
    EXPECT_NE(report.find(u"CADODataBase Error\n\tCode = 80004005\n\tCode meaning = "),
              std::u16string::npos);
    EXPECT_EQ(report.find(u"secret"), std::u16string::npos);

    std::u16string description;
    EXPECT_FALSE(TestConnectionString(u"Driver={No Such Driver}", description));
    EXPECT_FALSE(description.empty());
}

TEST(LiveServerTest, AnUnreachableServerFailsWithFreeTdsDescription) {
    if (FindFreeTdsDriver().empty())
        GTEST_SKIP() << "FreeTDS ODBC driver not found (install tdsodbc: scripts/install-deps.sh)";
    // Port 1 on the loopback address: nothing listens, the connection is refused at once.
    const std::u16string password = u"p;w}d=x'\"";
    CADODatabase database;
    EXPECT_FALSE(database.Open(
        BuildSqlServerConnectionString(u"127.0.0.1,1", u"sa", password, u"WSS_Content")));
    EXPECT_EQ(database.GetLastError(), 0x80004005u);
    const std::u16string description = database.GetLastErrorDescription();
    EXPECT_NE(description.find(u"FreeTDS"), std::u16string::npos) << Utf16ToUtf8(description);
    const std::u16string report = database.GetLastErrorString();
    EXPECT_TRUE(StartsWith(report, u"Connection String = Provider=SQLOLEDB.1;Password=****;"))
        << Utf16ToUtf8(report);
    EXPECT_EQ(report.find(u"p;w}d"), std::u16string::npos);

    std::u16string shown;
    EXPECT_FALSE(TestConnection(u"127.0.0.1,1", u"sa", password, u"WSS_Content",
                                kConnectionSqlServerAuthentication, shown));
    EXPECT_EQ(shown, description);
}

TEST_F(LiveDatabaseTest, ReadsATableByNameRowByRow) {
    CADORecordset recordset(m_Database);
    ASSERT_TRUE(recordset.Open(u"  AllDocs", m_Database.GetConnection(), CADORecordset::openTable))
        << Utf16ToUtf8(recordset.GetLastErrorString());
    EXPECT_TRUE(recordset.IsOpen());
    EXPECT_EQ(recordset.GetSource(), u"AllDocs");
    ASSERT_FALSE(recordset.IsEOF());

    std::u16string text;
    std::int32_t number = -1;
    EXPECT_TRUE(recordset.GetFieldValue(u"LeafName", text));
    EXPECT_EQ(text, u"Übersicht.docx");
    EXPECT_TRUE(recordset.GetFieldValue(u"docflags", number));  // names match in any case
    EXPECT_EQ(number, 320);
    EXPECT_TRUE(recordset.GetFieldValue(u"Size", number));
    EXPECT_EQ(number, 100000);
    EXPECT_TRUE(recordset.GetFieldValue(u"Size", text));
    EXPECT_EQ(text, u"100000");
    EXPECT_TRUE(recordset.GetFieldValue(u"IsCurrent", text));
    EXPECT_EQ(text, u"T");
    EXPECT_TRUE(recordset.GetFieldValue(u"Level", text));
    EXPECT_EQ(text, u"200");
    EXPECT_TRUE(recordset.GetFieldValue(u"Level", number));
    EXPECT_EQ(number, 200);
    EXPECT_TRUE(recordset.GetFieldValue(u"TimeCreated", text));
    EXPECT_EQ(text, u"2009-03-04 05:06:07");
    EXPECT_TRUE(recordset.GetFieldValue(u"TimeCreated", text, u"%d.%m.%Y"));
    EXPECT_EQ(text, u"04.03.2009");
    // A 64-bit integer has no text; its integer read holds only when it fits.
    text = u"kept";
    EXPECT_FALSE(recordset.GetFieldValue(u"Version", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_FALSE(recordset.GetFieldValue(u"Version", number));
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(recordset.GetFieldValue(u"LeafName", number));  // not an integer
    EXPECT_EQ(number, 0);

    ASSERT_TRUE(recordset.MoveNext());
    ASSERT_FALSE(recordset.IsEOF());
    text = u"x";
    EXPECT_TRUE(recordset.GetFieldValue(u"Id", text));
    EXPECT_EQ(text, u"");
    EXPECT_TRUE(recordset.GetFieldValue(u"TimeCreated", text));
    EXPECT_EQ(text, u"");
    number = -1;
    EXPECT_TRUE(recordset.GetFieldValue(u"DocFlags", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(recordset.GetFieldValue(u"IsCurrent", text));
    EXPECT_EQ(text, u"F");
    EXPECT_TRUE(recordset.GetFieldValue(u"Version", number));
    EXPECT_EQ(number, 1);

    ASSERT_TRUE(recordset.MoveNext());
    EXPECT_TRUE(recordset.GetFieldValue(u"LeafName", text));
    EXPECT_EQ(text, u"c");
    EXPECT_TRUE(recordset.MoveNext());
    EXPECT_TRUE(recordset.IsEOF());

    // Past the end there is no row: moving or reading fails and is recorded.
    EXPECT_FALSE(recordset.MoveNext());
    EXPECT_TRUE(
        StartsWith(recordset.GetLastErrorString(), u"Query = AllDocs\nCADORecordset Error"));
    EXPECT_FALSE(recordset.GetFieldValue(u"LeafName", text));
    EXPECT_TRUE(recordset.IsEOF());

    // Back to the first row.
    EXPECT_EQ(LeafNames(recordset),
              (std::vector<std::u16string>{u"Übersicht.docx", u"b.txt", u"c"}));
}

TEST_F(LiveDatabaseTest, MissingTablesAndFieldsFailWithTheQueryInTheReport) {
    CADORecordset recordset(m_Database);
    EXPECT_FALSE(
        recordset.Open(u"NoSuchTable", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_FALSE(recordset.IsOpen());
    EXPECT_TRUE(recordset.IsEOF());
    EXPECT_NE(recordset.GetLastError(), 0u);
    EXPECT_TRUE(StartsWith(recordset.GetLastErrorString(), u"Query = NoSuchTable\n"))
        << Utf16ToUtf8(recordset.GetLastErrorString());

    ASSERT_TRUE(recordset.Open(u"AllDocs", m_Database.GetConnection(), CADORecordset::openTable));
    std::u16string text = u"kept";
    EXPECT_FALSE(recordset.GetFieldValue(u"NoSuchField", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(recordset.GetLastError(), 0x800A0CC1u);
    EXPECT_TRUE(StartsWith(recordset.GetLastErrorString(), u"Query = AllDocs\n"));

    // Any option but the four opens nothing.
    EXPECT_FALSE(recordset.Open(u"AllDocs", m_Database.GetConnection(), 4));
    EXPECT_FALSE(recordset.IsOpen());
}

TEST_F(LiveDatabaseTest, ATableNameIsNeverRunAsSql) {
    CADORecordset recordset(m_Database);
    EXPECT_FALSE(recordset.Open(u"Webs; DROP TABLE AllLists", m_Database.GetConnection(),
                                CADORecordset::openTable));
    EXPECT_FALSE(
        recordset.Open(u"AllDocs WHERE 1=0", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_TRUE(recordset.Open(u"AllLists", m_Database.GetConnection(), CADORecordset::openTable));

    // A name holding the quote itself is still one name.
    Run(u"CREATE TABLE \"odd\"\"name\" (LeafName TEXT)");
    Run(u"INSERT INTO \"odd\"\"name\" VALUES ('inside')");
    ASSERT_TRUE(recordset.Open(u"odd\"name", m_Database.GetConnection(), CADORecordset::openTable))
        << Utf16ToUtf8(recordset.GetLastErrorString());
    EXPECT_EQ(LeafNames(recordset), std::vector<std::u16string>{u"inside"});
}

TEST_F(LiveDatabaseTest, AnEmptyTableEndsAtOnce) {
    CADORecordset recordset(m_Database);
    ASSERT_TRUE(recordset.Open(u"Webs", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_TRUE(recordset.IsOpen());
    EXPECT_TRUE(recordset.IsEOF());
    EXPECT_TRUE(recordset.MoveFirst());
    EXPECT_TRUE(recordset.IsEOF());
    std::u16string text;
    EXPECT_FALSE(recordset.GetFieldValue(u"FullUrl", text));
    EXPECT_FALSE(recordset.MoveNext());
}

TEST_F(LiveDatabaseTest, ClosingInTheMiddleOfAWalkAndOpeningAgainStartsOver) {
    CADORecordset recordset(m_Database);
    ASSERT_TRUE(recordset.Open(u"AllDocs", m_Database.GetConnection(), CADORecordset::openTable));
    ASSERT_TRUE(recordset.MoveNext());
    recordset.Close();
    EXPECT_FALSE(recordset.IsOpen());
    EXPECT_TRUE(recordset.IsEOF());
    std::u16string text;
    EXPECT_FALSE(recordset.GetFieldValue(u"LeafName", text));
    EXPECT_EQ(recordset.GetLastError(), 0x800A0E78u);
    EXPECT_FALSE(recordset.MoveNext());
    recordset.Close();

    // An empty source reopens the previous one.
    ASSERT_TRUE(recordset.Open(u"", m_Database.GetConnection(), CADORecordset::openTable));
    EXPECT_EQ(LeafNames(recordset),
              (std::vector<std::u16string>{u"Übersicht.docx", u"b.txt", u"c"}));
}

TEST_F(LiveDatabaseTest, ARecordsetOutlivesItsClosedDatabase) {
    auto database = std::make_unique<CADODatabase>();
    ASSERT_TRUE(database->Open(m_strConnection));
    CADORecordset recordset(*database);
    ASSERT_TRUE(recordset.Open(u"AllDocs", database->GetConnection(), CADORecordset::openTable));

    // Closing the connection ends the walk.
    database->Close();
    EXPECT_FALSE(recordset.IsOpen());
    EXPECT_TRUE(recordset.IsEOF());
    EXPECT_FALSE(recordset.MoveNext());

    // The same connection opened again serves the recordset again.
    ASSERT_TRUE(database->Open());
    ASSERT_TRUE(recordset.Open(u"AllDocs", database->GetConnection(), CADORecordset::openTable));
    database.reset();
    EXPECT_FALSE(recordset.IsOpen());
    EXPECT_FALSE(recordset.Open(u"AllDocs", recordset.GetConnection(), CADORecordset::openTable));
    EXPECT_EQ(recordset.GetLastError(), 0x800A0E78u);
}

TEST_F(LiveDatabaseTest, AStoredProcedureTheDriverCannotRunFails) {
    CADORecordset recordset(m_Database);
    EXPECT_FALSE(
        recordset.Open(u"proc_GetDocs", m_Database.GetConnection(), CADORecordset::openStoredProc));
    EXPECT_TRUE(StartsWith(recordset.GetLastErrorString(), u"Query = proc_GetDocs\n"));
}

TEST(OdbcDriverLocatorTest, FallsBackToTheLibraryAndElseGivesNothing) {
    REQUIRE_SQLITE_ODBC();
    EXPECT_EQ(FindOdbcDriver({u"No Such Driver"}, {"no-such-driver.so"}), u"");
    const std::u16string byLibrary = FindOdbcDriver({u"No Such Driver"}, {"libsqlite3odbc.so"});
    if (byLibrary.empty())
        GTEST_SKIP() << "the SQLite driver is registered but not in a usual folder";
    EXPECT_TRUE(StartsWith(byLibrary, u"{/")) << Utf16ToUtf8(byLibrary);
    TempFolder folder;
    CADODatabase database;
    EXPECT_TRUE(database.Open(u"Driver=" + byLibrary + u";Database=" +
                              TextFromPath(folder.Path() / "by-library.db")))
        << Utf16ToUtf8(database.GetLastErrorString());
}
