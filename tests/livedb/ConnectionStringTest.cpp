#include <gtest/gtest.h>

#include <map>

#include "ConnectionStringSyntax.h"
#include "ConnectionStrings.h"
#include "FreeTdsTranslation.h"
#include "TextUtil.h"

namespace {

std::map<std::u16string, std::u16string> Entries(const std::u16string& text,
                                                 EConnectionSyntax syntax) {
    std::map<std::u16string, std::u16string> result;
    for (const auto& entry : ParseConnectionString(text, syntax)) {
        EXPECT_EQ(result.count(entry.m_strKeyword), 0u) << Utf16ToUtf8(entry.m_strKeyword);
        result[entry.m_strKeyword] = entry.m_strValue;
    }
    return result;
}

// Values that end a value, open or close a quote, look like another keyword, or begin with the
// '=' that a keyword doubles.
const std::u16string kNastyValues[] = {
    u"a;b",      u"a}b",         u"a=b",      u"x;Provider=Evil", u"}", u"{a}",   u"'q'",
    u"\"dq\"",   u"both'\"; =}", u" spaced ", u"PWD=1;UID=sa",    u"",  u"plain", u"Übersicht",
    u"=Secret1", u"==",          u"=a;b}'\"",
};

}  // namespace

TEST(ConnectionStringsTest, PlainValuesGiveTheStringsAsConcatenated) {
    EXPECT_EQ(BuildConnectionString(kConnectionWindowsAuthentication, u"S", u"L", u"P", u"D", u""),
              u"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
              u"Initial Catalog=D;Data Source=S");
    EXPECT_EQ(
        BuildConnectionString(kConnectionSqlServerAuthentication, u"S", u"L", u"P", u"D", u""),
        u"Provider=SQLOLEDB.1;Password=P;Persist Security Info=True;User ID=L;"
        u"Initial Catalog=D;Data Source=S");
    // Any kind but 0 and 3 is SQL Server authentication; an empty password stays empty.
    EXPECT_EQ(BuildConnectionString(7, u"S", u"L", u"", u"D", u""),
              u"Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=L;"
              u"Initial Catalog=D;Data Source=S");
    const std::u16string udl = u"Provider=SQLOLEDB.1;Password=x;Data Source=srv";
    EXPECT_EQ(BuildConnectionString(kConnectionUdlFile, u"S", u"L", u"P", u"D", udl), udl);
}

TEST(ConnectionStringsTest, EveryFieldKeepsItsValueWhateverItHolds) {
    for (const std::u16string& value : kNastyValues) {
        SCOPED_TRACE(Utf16ToUtf8(value));
        const auto sql =
            Entries(BuildSqlServerConnectionString(value, value + u"L", value + u"P", value + u"D"),
                    EConnectionSyntax::OleDb);
        const std::map<std::u16string, std::u16string> expected = {
            {u"Provider", u"SQLOLEDB.1"},        {u"Password", value + u"P"},
            {u"Persist Security Info", u"True"}, {u"User ID", value + u"L"},
            {u"Initial Catalog", value + u"D"},  {u"Data Source", value}};
        // Surrounding blanks of an unquoted value are not part of it; quoted ones keep theirs.
        EXPECT_EQ(sql, expected);

        const auto windows =
            Entries(BuildWindowsConnectionString(value, value + u"D"), EConnectionSyntax::OleDb);
        EXPECT_EQ(windows.size(), 5u);
        EXPECT_EQ(windows.at(u"Initial Catalog"), value + u"D");
        EXPECT_EQ(windows.at(u"Data Source"), value);
    }
}

TEST(FreeTdsTranslationTest, EveryFieldReachesTheDriverAsOneValue) {
    for (const std::u16string& value : kNastyValues) {
        SCOPED_TRACE(Utf16ToUtf8(value));
        std::u16string odbc;
        CAdoError error;
        ASSERT_TRUE(TranslateToFreeTds(BuildSqlServerConnectionString(u"srv" + value, value + u"L",
                                                                      value + u"P", value + u"D"),
                                       u"{FreeTDS}", odbc, error));
        const std::map<std::u16string, std::u16string> expected = {
            {u"Driver", u"FreeTDS"},     {u"TDS_Version", u"7.4"},    {u"Encryption", u"request"},
            {u"Server", u"srv" + value}, {u"Database", value + u"D"}, {u"UID", value + u"L"},
            {u"PWD", value + u"P"},      {u"Timeout", u"30"}};
        EXPECT_EQ(Entries(odbc, EConnectionSyntax::Odbc), expected) << Utf16ToUtf8(odbc);
    }
}

TEST(FreeTdsTranslationTest, WindowsAuthenticationAsksForATrustedConnection) {
    std::u16string odbc;
    CAdoError error;
    ASSERT_TRUE(TranslateToFreeTds(BuildWindowsConnectionString(u"srv\\inst", u"WSS_Content"),
                                   u"{/lib/libtdsodbc.so}", odbc, error));
    EXPECT_EQ(odbc,
              u"Driver={/lib/libtdsodbc.so};TDS_Version=7.4;Encryption=request;Server={srv\\inst};"
              u"Database={WSS_Content};"
              u"Trusted_Connection=Yes;Timeout=30;");
}

TEST(FreeTdsTranslationTest, UdlSettingsAndServerNamesCarryOver) {
    std::u16string odbc;
    CAdoError error;
    ASSERT_TRUE(TranslateToFreeTds(
        u"PROVIDER=SQLNCLI10;Auto Translate=True;uid=sa;pwd=pw;Server=tcp:(local),1433;"
        u"Database=db;Application Name=app;Workstation ID=ws;Use Encryption for Data=False",
        u"{FreeTDS}", odbc, error));
    EXPECT_EQ(odbc,
              u"Driver={FreeTDS};TDS_Version=7.4;Encryption=request;Server={localhost,1433};"
              u"Database={db};UID={sa};PWD={pw};"
              u"APP={app};WSID={ws};Timeout=30;");

    const std::pair<std::u16string, std::u16string> servers[] = {
        {u".\\SQLEXPRESS", u"localhost\\SQLEXPRESS"},
        {u"(LOCAL)", u"localhost"},
        {u"host,1500", u"host,1500"},
        {u"10.0.0.5\\SHAREPOINT", u"10.0.0.5\\SHAREPOINT"},
    };
    for (const auto& [given, expected] : servers) {
        ASSERT_TRUE(TranslateToFreeTds(u"Provider=SQLOLEDB;Data Source=" + given, u"{FreeTDS}",
                                       odbc, error));
        EXPECT_EQ(Entries(odbc, EConnectionSyntax::Odbc).at(u"Server"), expected);
    }
}

// The string's own timeouts, whole seconds from one to a day, replace ADO's defaults; the
// command timeout reaches FreeTDS in the string.
TEST(FreeTdsTranslationTest, TimeoutsComeFromTheStringOrAdosDefaults) {
    const struct {
        std::u16string settings;
        unsigned long login;
        unsigned long command;
    } cases[] = {
        {u"", 15, 30},
        {u";Connect Timeout=3;General Timeout=7", 3, 7},
        {u";connect timeout=120", 120, 30},
        {u";Connect Timeout=0;General Timeout=-5", 15, 30},
        {u";Connect Timeout=ten;General Timeout=999999", 15, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.settings));
        const std::u16string ado =
            BuildSqlServerConnectionString(u"s", u"l", u"p", u"d") + c.settings;
        const CConnectionTimeouts timeouts = AdoConnectionTimeouts(ado);
        EXPECT_EQ(timeouts.m_nLogin, c.login);
        EXPECT_EQ(timeouts.m_nCommand, c.command);
        std::u16string odbc;
        CAdoError error;
        ASSERT_TRUE(TranslateToFreeTds(ado, u"{FreeTDS}", odbc, error));
        EXPECT_EQ(Entries(odbc, EConnectionSyntax::Odbc).at(u"Timeout"),
                  AsciiToUtf16(std::to_string(c.command)));
    }
}

// The login is always encrypted when the server can, whatever freetds.conf says; the whole
// session when the string asks for encrypted data.
TEST(FreeTdsTranslationTest, AsksForTheEncryptionSqlServersProvidersUse) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"", u"request"},
        {u";Use Encryption for Data=False", u"request"},
        {u";Use Encryption for Data=True", u"require"},
        {u";encrypt=yes", u"require"},
    };
    for (const auto& [settings, expected] : cases) {
        SCOPED_TRACE(Utf16ToUtf8(settings));
        std::u16string odbc;
        CAdoError error;
        ASSERT_TRUE(
            TranslateToFreeTds(BuildSqlServerConnectionString(u"s", u"l", u"p", u"d") + settings,
                               u"{FreeTDS}", odbc, error));
        EXPECT_EQ(Entries(odbc, EConnectionSyntax::Odbc).at(u"Encryption"), expected);
    }
}

TEST(FreeTdsTranslationTest, RefusesWhatItCannotCarry) {
    std::u16string odbc = u"unchanged";
    CAdoError error;
    EXPECT_FALSE(TranslateToFreeTds(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb",
                                    u"{FreeTDS}", odbc, error));
    EXPECT_EQ(error.m_nCode, kAdoErrorProviderNotFound);

    EXPECT_FALSE(TranslateToFreeTds(BuildSqlServerConnectionString(u"s", u"l", u"p", u"d"), u"",
                                    odbc, error));
    EXPECT_EQ(error.m_nCode, kAdoErrorProviderNotFound);
    EXPECT_NE(error.m_strDescription.find(u"FreeTDS"), std::u16string::npos);

    // FreeTDS ends a braced value at "};" and knows no escape for it.
    EXPECT_FALSE(TranslateToFreeTds(BuildSqlServerConnectionString(u"s", u"l", u"se};cret", u"d"),
                                    u"{FreeTDS}", odbc, error));
    EXPECT_EQ(error.m_nCode, kAdoErrorInvalidArgument);
    EXPECT_NE(error.m_strDescription.find(u"PWD"), std::u16string::npos);
    EXPECT_EQ(error.m_strDescription.find(u"se};cret"), std::u16string::npos);
    EXPECT_EQ(odbc, u"unchanged");
}

TEST(ConnectionStringSyntaxTest, OnlyAStringThatBeginsWithProviderIsAnAdoString) {
    EXPECT_TRUE(IsAdoConnectionString(u"Provider=SQLOLEDB.1;Data Source=s"));
    EXPECT_TRUE(IsAdoConnectionString(u"  PROVIDER = sqloledb ; Data Source=s"));
    EXPECT_FALSE(IsAdoConnectionString(u"Driver={SQLite3};Database=/tmp/x.db"));
    EXPECT_FALSE(IsAdoConnectionString(u"DSN=sharepoint;Provider=SQLOLEDB"));
    EXPECT_FALSE(IsAdoConnectionString(u""));
}

TEST(ConnectionStringSyntaxTest, MasksEveryPasswordAndNothingElse) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {BuildSqlServerConnectionString(u"srv", u"sa", u"se;cr'e\"t", u"db"),
         u"Provider=SQLOLEDB.1;Password=****;Persist Security Info=True;User ID=sa;"
         u"Initial Catalog=db;Data Source=srv"},
        {u"Provider=SQLOLEDB;pwd=one;Password=two", u"Provider=SQLOLEDB;pwd=****;Password=****"},
        {u"Driver={FreeTDS};PWD={a;b}c};UID=sa", u"Driver={FreeTDS};PWD=****;UID=sa"},
        {u"Driver={FreeTDS};Pwd=open", u"Driver={FreeTDS};Pwd=****"},
        {u"Driver={SQLite3};Database=/tmp/x.db", u"Driver={SQLite3};Database=/tmp/x.db"},
        {BuildSqlServerConnectionString(u"srv", u"sa", u"=Secret1", u"db"),
         u"Provider=SQLOLEDB.1;Password=****;Persist Security Info=True;User ID=sa;"
         u"Initial Catalog=db;Data Source=srv"},
        // Typed by hand: the doubled '=' joins the password to its keyword, and the string's
        // reader drops it; the text still holds it.
        {u"Provider=SQLOLEDB.1;Password==Secret1;User ID=sa",
         u"Provider=SQLOLEDB.1;Password=****;User ID=sa"},
        {u"Provider=SQLOLEDB;pwd ==a=b;Data Source=s",
         u"Provider=SQLOLEDB;pwd =****;Data Source=s"},
        {u"Driver={FreeTDS};PWD==Secret1;UID=sa", u"Driver={FreeTDS};PWD=****;UID=sa"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(MaskConnectionPassword(given), expected);
}
