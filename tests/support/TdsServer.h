#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A SQL Server stand-in for the live road's tests: tds_server.py, run by Python 3, speaks TDS to
// FreeTDS's ODBC driver and answers from a SQLite database whose tables declare SQL Server
// column types. It runs on a free port of 127.0.0.1 from Start until the object goes.
class TdsServer {
public:
    // The login and the database name the server accepts.
    static constexpr char kLogin[] = "sa";
    static constexpr char kPassword[] = "Pa55word!";
    static constexpr char kDatabaseName[] = "WSS_Content";

    TdsServer() = default;
    TdsServer(const TdsServer&) = delete;
    TdsServer& operator=(const TdsServer&) = delete;
    ~TdsServer();

    // Serves the database with the server's further options ("--silent",
    // "--drop-after-rows=AllDocs:5", "--no-encryption", "--user" and a login, ...); false, with
    // the reason in Error(), when it does not come up. It encrypts the login, or the whole
    // session, as the client asks, with a certificate it makes at start.
    bool Start(const std::filesystem::path& database, const std::vector<std::string>& options = {});
    void Stop();

    int Port() const { return m_nPort; }
    // "127.0.0.1,<port>", as a "Data Source" names it.
    std::string DataSource() const;
    const std::string& Error() const { return m_strError; }
    // Every SQL batch the server received, one a line.
    std::string ReceivedBatches() const;

    // True when Python 3 is there to run the server, and the openssl command that makes its
    // certificate.
    static bool IsAvailable();

private:
    pid_t m_nPid = -1;
    int m_nPort = 0;
    std::filesystem::path m_LogPath;
    std::string m_strError;
};
