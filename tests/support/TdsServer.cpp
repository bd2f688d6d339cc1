#include "TdsServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// The server needs a moment to start Python; a loaded machine needs more.
constexpr int kStartTimeoutMs = 20000;

// Reads the server's first line from the pipe, waiting at most the start timeout.
std::string ReadFirstLine(int fd) {
    std::string line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left)) <= 0) break;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line.substr(0, line.find('\n'));
}

// True when the program is in one of the folders of PATH.
bool IsOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

TdsServer::~TdsServer() {
    Stop();
}

bool TdsServer::IsAvailable() {
    return std::string(TDS_PYTHON).size() > 0 && access(TDS_PYTHON, X_OK) == 0 &&
           IsOnPath("openssl");
}

bool TdsServer::Start(const std::filesystem::path& database,
                      const std::vector<std::string>& options) {
    Stop();
    if (!IsAvailable()) {
        m_strError =
            "no Python 3 or openssl for the TDS server (install python3 and openssl: "
            "scripts/install-deps.sh)";
        return false;
    }
    m_LogPath = database;
    m_LogPath += ".batches.log";
    std::vector<std::string> arguments{TDS_PYTHON,        TDS_SERVER_SCRIPT, "--database",
                                       database.string(), "--user",          kLogin,
                                       "--password",      kPassword,         "--database-name",
                                       kDatabaseName,     "--log",           m_LogPath.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_strError = "no pipe for the TDS server";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const int spawned = posix_spawn(&m_nPid, TDS_PYTHON, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        m_nPid = -1;
        m_strError = "the TDS server could not be started";
        return false;
    }
    const std::string line = ReadFirstLine(pipeFds[0]);
    close(pipeFds[0]);
    if (line.rfind("PORT ", 0) != 0) {
        Stop();
        m_strError = "the TDS server did not come up: \"" + line + "\"";
        return false;
    }
    m_nPort = std::stoi(line.substr(5));
    return true;
}

void TdsServer::Stop() {
    if (m_nPid <= 0) return;
    kill(m_nPid, SIGTERM);
    int status = 0;
    waitpid(m_nPid, &status, 0);
    m_nPid = -1;
    m_nPort = 0;
}

std::string TdsServer::DataSource() const {
    return "127.0.0.1," + std::to_string(m_nPort);
}

std::string TdsServer::ReceivedBatches() const {
    std::ifstream log(m_LogPath);
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}
