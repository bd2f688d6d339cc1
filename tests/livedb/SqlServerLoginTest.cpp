#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ADODatabase.h"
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
                                              Utf8ToUtf16(given.login),
                                              Utf8ToUtf16(given.password),
                                              Utf8ToUtf16(given.database));
    }

    TempFolder m_Folder;
    TdsServer m_Server;
};

// Values that the string's syntax could take for its own: a leading '=' (which a keyword
// doubles), ';', braces and quotes.
const CLoginCase kAwkwardLogins[] = {
    {"=sa", "=Secret1", "=WSS_Content"},
    {"==", "==", "=="},
    {"sa;x", "Pa;ss=word", "WSS;Content"},
    {"sa}", "}Secret{", "{WSS}"},
    {"o'neil", "it's \"quoted\"", "Db'\"x"},
    {" sa ", " spaced ", "Übersicht"},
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
    for (const std::string& wrong : {"=Wr0ngSecret", "Wr0ng;Secret", "Wr0ng}Secret", "'Wr0ng\""}) {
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
        for (const std::u16string& text : {database.GetLastErrorDescription(),
                                            database.GetLastErrorString(), description})
            EXPECT_EQ(text.find(u"Wr0ng"), std::u16string::npos) << Utf16ToUtf8(text);
    }
}
