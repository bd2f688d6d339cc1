#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "ConnectionStringSyntax.h"
#include "ConnectionStrings.h"
#include "Fixtures.h"
#include "TdsLive.h"
#include "TextUtil.h"

namespace {

// The login page's fields for one server, and the server that accepts just them.
struct CLoginCase {
    std::string login;
    std::string password;
    std::string database;
};

class SqlServerLoginTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_TDS_SERVER(); }

    void Start(const CLoginCase& accepted) {
        ASSERT_TRUE(m_Server.Start(m_Folder.Path() / "empty.db",
                                   {"--user", accepted.login, "--password", accepted.password,
                                    "--database-name", accepted.database}))
            << m_Server.Error();
    }

    std::u16string ConnectionString(const CLoginCase& given) const {
        return BuildSqlServerConnectionString(Utf8ToUtf16(m_Server.DataSource()),
                                              Utf8ToUtf16(given.login), Utf8ToUtf16(given.password),
                                              Utf8ToUtf16(given.database));
    }

    TempFolder m_Folder;
    TdsServer m_Server;
};

// Values that the string's syntax could take for its own: a leading '=' (which a keyword
// doubles), ';', braces and quotes.
const CLoginCase kAwkwardLogins[] = {
    {"=sa", "=Secret1", "=WSS_Content"},     {"==", "==", "=="},
    {"sa;x", "Pa;ss=word", "WSS;Content"},   {"sa}", "}Secret{", "{WSS}"},
    {"o'neil", "it's \"quoted\"", "Db'\"x"}, {" sa ", " spaced ", "Übersicht"},
};

}  // namespace

// Every login, password and database name reaches the server as typed, through the string the
// login page builds and its translation for FreeTDS.
TEST_F(SqlServerLoginTest, AwkwardNamesAndPasswordsReachTheServerUnchanged) {
    for (const CLoginCase& c : kAwkwardLogins) {
        SCOPED_TRACE(c.login + " / " + c.database);
        Start(c);
        CADODatabase database;
        EXPECT_TRUE(database.Open(ConnectionString(c)))
            << Utf16ToUtf8(database.GetLastErrorString());
        EXPECT_NE(m_Server.ReceivedBatches().find("login: " + c.login + " to " + c.database),
                  std::string::npos)
            << m_Server.ReceivedBatches();
        std::u16string description;
        EXPECT_TRUE(TestConnection(Utf8ToUtf16(m_Server.DataSource()), Utf8ToUtf16(c.login),
                                   Utf8ToUtf16(c.password), Utf8ToUtf16(c.database),
                                   kConnectionSqlServerAuthentication, description))
            << Utf16ToUtf8(description);
    }
}

// A wrong password of any form fails the login, and no error text holds it.
TEST_F(SqlServerLoginTest, AWrongPasswordIsNeverShown) {
    const CLoginCase accepted{"sa", "Pa55word!", "WSS_Content"};
    Start(accepted);
    for (const char* wrong : {"=Wr0ngSecret", "Wr0ng;Secret", "Wr0ng}Secret", "'Wr0ng\""}) {
        SCOPED_TRACE(wrong);
        CADODatabase database;
        EXPECT_FALSE(database.Open(ConnectionString({"sa", wrong, "WSS_Content"})));
        EXPECT_NE(database.GetLastErrorDescription().find(u"Login failed for user 'sa'."),
                  std::u16string::npos)
            << Utf16ToUtf8(database.GetLastErrorDescription());
        std::u16string description;
        EXPECT_FALSE(TestConnection(Utf8ToUtf16(m_Server.DataSource()), u"sa", Utf8ToUtf16(wrong),
                                    u"WSS_Content", kConnectionSqlServerAuthentication,
                                    description));
        for (const std::u16string& text :
             {database.GetLastErrorDescription(), database.GetLastErrorString(), description})
            EXPECT_EQ(text.find(u"Wr0ng"), std::u16string::npos) << Utf16ToUtf8(text);
    }
}

// The login travels inside TLS as with SQL Server: the login alone, or the whole session when
// the string asks for encrypted data; in clear only to a server that cannot encrypt.
TEST_F(SqlServerLoginTest, TheLoginIsEncryptedAsWithSqlServer) {
    const struct {
        std::vector<std::string> options;
        std::u16string settings;
        std::string password;
        bool opens;
        const char* logged;
    } cases[] = {
        {{}, u"", "Pa55word!", true, "login encrypted"},
        {{}, u"", "=Wr0ng;Secret", false, "login encrypted"},
        {{}, u";Use Encryption for Data=True", "Pa55word!", true, "all encrypted"},
        {{}, u";Use Encryption for Data=True", "Wr0ng", false, "all encrypted"},
        {{"--no-encryption"}, u"", "Pa55word!", true, "in clear"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.logged) + (c.opens ? ", good password" : ", wrong password"));
        ASSERT_TRUE(m_Server.Start(m_Folder.Path() / "empty.db", c.options)) << m_Server.Error();
        CADODatabase database;
        EXPECT_EQ(database.Open(ConnectionString({"sa", c.password, "WSS_Content"}) + c.settings),
                  c.opens)
            << Utf16ToUtf8(database.GetLastErrorString());
        EXPECT_NE(m_Server.ReceivedBatches().find(std::string("login: sa to WSS_Content, TDS "
                                                              "74000004, ODBC client, ") +
                                                  c.logged),
                  std::string::npos)
            << m_Server.ReceivedBatches();
        if (c.opens) {
            // The session goes on, in clear or inside TLS as agreed.
            CADORecordset recordset(database);
            ASSERT_TRUE(recordset.Open(u"SELECT 1 AS One", database.GetConnection(),
                                       CADORecordset::openQuery))
                << Utf16ToUtf8(recordset.GetLastErrorString());
            std::u16string one;
            EXPECT_TRUE(recordset.GetFieldValue(u"One", one));
            EXPECT_EQ(one, u"1");
        } else {
            EXPECT_NE(database.GetLastErrorDescription().find(u"Login failed for user 'sa'."),
                      std::u16string::npos)
                << Utf16ToUtf8(database.GetLastErrorDescription());
            for (const std::u16string& text :
                 {database.GetLastErrorDescription(), database.GetLastErrorString()})
                EXPECT_EQ(text.find(u"Wr0ng"), std::u16string::npos) << Utf16ToUtf8(text);
        }
    }
}

// A trusted connection that fails before the server answers says what Windows authentication
// needs on this platform and what to choose instead; a failure of another kind does not.
TEST_F(SqlServerLoginTest, AFailedWindowsLoginSaysWhatItNeedsHere) {
    Start({"sa", "Pa55word!", "WSS_Content"});
    const std::u16string server = Utf8ToUtf16(m_Server.DataSource());
    const struct {
        std::u16string connection;
        bool advised;
    } cases[] = {
        {BuildWindowsConnectionString(server, u"WSS_Content"), true},
        {u"Driver=" + FindFreeTdsDriver() + u";Server=127.0.0.1;Port=" +
             AsciiToUtf16(std::to_string(m_Server.Port())) +
             u";TDS_Version=7.4;Trusted_Connection=Yes;Database=WSS_Content;",
         true},
        // Nothing listens there: the server was never reached.
        {BuildWindowsConnectionString(u"127.0.0.1,1", u"WSS_Content"), false},
        {ConnectionString({"sa", "Wr0ng", "WSS_Content"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(MaskConnectionPassword(c.connection)));
        CADODatabase database;
        EXPECT_FALSE(database.Open(c.connection));
        const std::u16string description = database.GetLastErrorDescription();
        EXPECT_EQ(
            description.find(u"needs a Kerberos ticket on this computer") != std::u16string::npos,
            c.advised)
            << Utf16ToUtf8(description);
        EXPECT_EQ(
            description.find(u"Choose SQL Server Authentication instead") != std::u16string::npos,
            c.advised);
        // The driver's own words stay first.
        EXPECT_FALSE(description.starts_with(u"Windows Authentication"))
            << Utf16ToUtf8(description);
    }
    std::u16string description;
    EXPECT_FALSE(TestConnection(server, u"", u"", u"WSS_Content", kConnectionWindowsAuthentication,
                                description));
    EXPECT_NE(description.find(u"DOMAIN\\user"), std::u16string::npos) << Utf16ToUtf8(description);
}
