#include "FreeTdsTranslation.h"

#include <optional>

#include "ConnectionStringSyntax.h"
#include "TextUtil.h"

namespace {

constexpr std::u16string_view kSource = u"ADODB.Connection";

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsSqlServerProvider(std::u16string_view provider) {
    return StartsWithNoCase(provider, u"SQLOLEDB") || StartsWithNoCase(provider, u"SQLNCLI") ||
           StartsWithNoCase(provider, u"MSOLEDBSQL");
}

// FreeTDS reads "host", "host\instance" and "host,port" itself; what it does not know are the
// Windows names of the local machine and the protocol prefix.
std::u16string FreeTdsServer(std::u16string server) {
    if (StartsWithNoCase(server, u"tcp:")) server.erase(0, 4);
    const std::size_t hostEnd = std::min(server.find(u'\\'), server.find(u','));
    const std::u16string host = server.substr(0, hostEnd);
    if (host == u"." || EqualsNoCase(host, u"(local)"))
        server.replace(0, host.size(), u"localhost");
    return server;
}

bool IsTrue(std::u16string_view value) {
    return EqualsNoCase(value, u"SSPI") || EqualsNoCase(value, u"true") ||
           EqualsNoCase(value, u"yes");
}

// A whole number of seconds from 1 to a day; anything else keeps the default.
unsigned long Seconds(const std::optional<std::u16string>& value, unsigned long fallback) {
    if (!value || value->empty() || value->size() > 5) return fallback;
    unsigned long seconds = 0;
    for (const char16_t c : *value) {
        if (c < u'0' || c > u'9') return fallback;
        seconds = seconds * 10 + (c - u'0');
    }
    return seconds >= 1 && seconds <= 86400 ? seconds : fallback;
}

}  // namespace

const std::u16string_view kTrustedConnectionAdvice =
    u"Windows Authentication needs a Kerberos ticket on this computer (from kinit), and none was "
    u"found or accepted. Choose SQL Server Authentication instead: with a SQL Server login, or "
    u"with your Windows account as DOMAIN\\user and its password.";

bool AsksForTrustedConnection(const std::u16string& connectionString) {
    const auto entries = ParseConnectionString(
        connectionString, IsAdoConnectionString(connectionString) ? EConnectionSyntax::OleDb
                                                                  : EConnectionSyntax::Odbc);
    const auto integrated =
        FindConnectionValue(entries, {u"Integrated Security", u"Trusted_Connection"});
    return integrated && IsTrue(*integrated);
}

CConnectionTimeouts AdoConnectionTimeouts(const std::u16string& adoString) {
    const auto entries = ParseConnectionString(adoString, EConnectionSyntax::OleDb);
    CConnectionTimeouts timeouts;
    timeouts.m_nLogin =
        Seconds(FindConnectionValue(entries, {u"Connect Timeout"}), timeouts.m_nLogin);
    timeouts.m_nCommand =
        Seconds(FindConnectionValue(entries, {u"General Timeout"}), timeouts.m_nCommand);
    return timeouts;
}

bool TranslateToFreeTds(const std::u16string& adoString, const std::u16string& driver,
                        std::u16string& odbcString, CAdoError& error) {
    const auto entries = ParseConnectionString(adoString, EConnectionSyntax::OleDb);
    const auto provider = FindConnectionValue(entries, {u"Provider"});
    if (!provider || !IsSqlServerProvider(*provider)) {
        error = MakeAdoError(kAdoErrorProviderNotFound, kSource);
        return false;
    }
    if (driver.empty()) {
        error = MakeAdoError(kAdoErrorProviderNotFound, kSource);
        error.m_strDescription += u" (the FreeTDS ODBC driver is not installed)";
        return false;
    }

    // A fixed TDS 7 version: with "auto" FreeTDS falls back, after a login timeout, to the
    // Sybase login, which carries the password in clear text (and then never ends its wait).
    // A SQL Server of an older TDS 7 version answers a 7.4 login with its own.
    std::u16string result = u"Driver=" + driver + u";TDS_Version=7.4;";
    // As SQL Server's own providers do, the login travels inside TLS whenever the server can
    // encrypt, whatever freetds.conf says, and the whole session when the string asks for it.
    const auto encryptData = FindConnectionValue(entries, {u"Use Encryption for Data", u"Encrypt"});
    result += encryptData && IsTrue(*encryptData) ? u"Encryption=require;" : u"Encryption=request;";
    auto add = [&](std::u16string_view keyword, const std::u16string& value) {
        const std::optional<std::u16string> quoted = QuoteFreeTdsValue(value);
        if (!quoted) {
            error = MakeAdoError(kAdoErrorInvalidArgument, kSource);
            error.m_strDescription = u"The " + std::u16string(keyword) +
                                     u" value holds \"};\", which the FreeTDS driver cannot take.";
            return false;
        }
        // FreeTDS takes a braced value at the very end with its closing brace: always end in ';'.
        result += std::u16string(keyword) + u"=" + *quoted + u";";
        return true;
    };

    if (const auto server = FindConnectionValue(
            entries, {u"Data Source", u"Server", u"Address", u"Addr", u"Network Address"}))
        if (!add(u"Server", FreeTdsServer(*server))) return false;
    if (const auto database = FindConnectionValue(entries, {u"Initial Catalog", u"Database"}))
        if (!add(u"Database", *database)) return false;
    const auto integrated =
        FindConnectionValue(entries, {u"Integrated Security", u"Trusted_Connection"});
    if (integrated && IsTrue(*integrated)) {
        result += u"Trusted_Connection=Yes;";
    } else {
        if (const auto login = FindConnectionValue(entries, {u"User ID", u"UID"}))
            if (!add(u"UID", *login)) return false;
        if (const auto password = FindConnectionValue(entries, {u"Password", u"PWD"}))
            if (!add(u"PWD", *password)) return false;
    }
    if (const auto application = FindConnectionValue(entries, {u"Application Name"}))
        if (!add(u"APP", *application)) return false;
    if (const auto workstation = FindConnectionValue(entries, {u"Workstation ID"}))
        if (!add(u"WSID", *workstation)) return false;
    result += u"Timeout=" +
              AsciiToUtf16(std::to_string(AdoConnectionTimeouts(adoString).m_nCommand)) + u";";
    odbcString = std::move(result);
    return true;
}
