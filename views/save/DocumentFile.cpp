#include "DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "DocumentNames.h"

namespace fs = std::filesystem;

namespace {

// Writes all the bytes; false with errno set.
bool WriteAll(int file, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(file, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// A time the file system cannot hold leaves the file with the time of writing.
void SetModified(int file, std::optional<std::chrono::sys_seconds> modified) {
    if (!modified) return;
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(modified->time_since_epoch().count()), 0}};
    ::futimens(file, times);
}

}  // namespace

bool CSaveDestination::MakeFolder(
    const std::vector<std::string>& folders, fs::path& folder, bool& renamed, std::string& error,
    const std::function<void(const fs::path&, const std::string&)>& beforeDisk) {
    // Every document asks for its folder: a folder made once is found by its names at once, and
    // a folder made where its names lead was not renamed on the way.
    std::string names;
    for (const std::string& name : folders)
        names.append(names.empty() ? "" : "/").append(name);
    if (const auto known = m_Known.find(names); known != m_Known.end()) {
        folder = m_Root / known->second;
        renamed = known->second != names;
        return true;
    }
    std::string made;  // below the root
    renamed = false;
    m_nError = 0;
    for (const std::string& name : folders) {
        std::string wanted = made.empty() ? name : made + '/' + name;
        const auto known = m_Known.find(wanted);
        if (known != m_Known.end()) {
            made = known->second;
            renamed = renamed || made.substr(made.rfind('/') + 1) != name;
            continue;
        }
        const fs::path parent = made.empty() ? m_Root : m_Root / made;
        if (beforeDisk) beforeDisk(parent, name);
        bool found = false;
        for (unsigned n = 1; n <= CDocumentFile::kMaxNumber && !found; ++n) {
            const std::string numbered = n == 1 ? name : name + " (" + std::to_string(n) + ")";
            const fs::path path = parent / numbered;
            std::error_code created, looked;
            const bool madeNow = fs::create_directory(path, created);
            // Made now, or exists already (as a folder and not as a link to one); anything else
            // of that name sends the folder to the next numbered name. A folder made now needs
            // no second look: with a folder per document that look is a tenth of the save.
            const fs::file_status status =
                madeNow ? fs::file_status(fs::file_type::directory) : fs::symlink_status(path, looked);
            if (fs::is_directory(status)) {
                made = made.empty() ? numbered : made + '/' + numbered;
                if (m_Known.size() >= kKnownFolders) m_Known.clear();
                m_Known.emplace(std::move(wanted), made);
                renamed = renamed || n > 1;
                found = true;
            } else if (!fs::exists(status)) {
                const std::error_code& failed = created ? created : looked;
                m_nError = failed.value();
                error = failed.message();
                return false;
            }
        }
        if (!found) {
            error = "every numbered form of the folder name is taken";
            return false;
        }
    }
    folder = made.empty() ? m_Root : m_Root / made;
    return true;
}

bool CDocumentFile::Create(const fs::path& folder, std::string& error) {
    Abandon();
    m_Folder = folder;
    m_Path.clear();
    m_nNumber = 0;
    m_nSize = 0;
    m_nWriteError = 0;
    m_nError = 0;
    if (m_eNaming == ENaming::UnnamedFile) {
        m_nFile = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (m_nFile >= 0) return true;
        // A file system (or kernel) without unnamed files: named temporary files from now on.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(errno, error);
        m_eNaming = ENaming::TemporaryLink;
    }
    if (CreateTemporary()) return true;
    return Fail(errno, error);
}

bool CDocumentFile::CreateTemporary() {
    for (unsigned n = 1; n <= kMaxNumber; ++n) {
        const fs::path temp = m_Folder / (".save-" + std::to_string(n) + ".partial");
        m_nFile = ::open(temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (m_nFile >= 0) {
            m_TempPath = temp;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool CDocumentFile::Append(std::span<const std::uint8_t> bytes) {
    if (m_nFile < 0 || m_nWriteError) return false;
    if (!WriteAll(m_nFile, bytes.data(), bytes.size())) {
        m_nWriteError = errno;
        return false;
    }
    m_nSize += bytes.size();
    return true;
}

bool CDocumentFile::CloseFile() {
    const int closed = ::close(m_nFile);
    m_nFile = -1;
    return closed == 0 || errno == EINTR;
}

bool CDocumentFile::FinishWriting(std::optional<std::chrono::sys_seconds> modified,
                                  std::string& error) {
    if (m_bWhole) return true;
    if (m_nFile < 0) {
        error = "no file is being written";
        return false;
    }
    if (m_nWriteError) {
        Abandon();
        return Fail(m_nWriteError, error);
    }
    SetModified(m_nFile, modified);
    if (!m_TempPath.empty() && !CloseFile()) {
        const int closeError = errno;
        Abandon();
        return Fail(closeError, error);
    }
    m_bWhole = true;
    return true;
}

bool CDocumentFile::Commit(const std::string& name,
                           std::optional<std::chrono::sys_seconds> modified, std::string& error) {
    for (unsigned n = 1; n <= kMaxNumber; ++n) {
        switch (CommitNumber(name, n, modified, error)) {
            case ETaken::Taken:
                return true;
            case ETaken::Exists:
                continue;
            case ETaken::Failed:
                return false;
        }
    }
    error = "every numbered form of the name is taken";
    Abandon();
    return false;
}

bool CDocumentFile::CommitIfFree(const std::string& name,
                                 std::optional<std::chrono::sys_seconds> modified,
                                 std::string& error, bool& taken) {
    const ETaken result = CommitNumber(name, 1, modified, error);
    taken = result == ETaken::Exists;
    return result == ETaken::Taken;
}

CDocumentFile::ETaken CDocumentFile::CommitNumber(const std::string& name, unsigned number,
                                                  std::optional<std::chrono::sys_seconds> modified,
                                                  std::string& error) {
    if (!FinishWriting(modified, error)) return ETaken::Failed;
    const fs::path path = m_Folder / (number == 1 ? name : NumberedFileName(name, number));
    const ETaken taken = TakeName(path, modified, error);
    if (taken == ETaken::Failed) {
        Abandon();
    } else if (taken == ETaken::Taken) {
        m_TempPath.clear();
        m_bWhole = false;
        // An unnamed file is closed once linked; a close that fails gives the name back.
        if (m_nFile >= 0 && !CloseFile()) {
            Fail(errno, error);
            std::error_code code;
            fs::remove(path, code);
            return ETaken::Failed;
        }
        m_Path = path;
        m_nNumber = number;
    }
    return taken;
}

CDocumentFile::ETaken CDocumentFile::TakeName(const fs::path& path,
                                              std::optional<std::chrono::sys_seconds> modified,
                                              std::string& error) {
    switch (m_eNaming) {
        case ENaming::UnnamedFile:
            return LinkUnnamedFile(path, modified, error);
        case ENaming::TemporaryLink:
            return LinkTemporaryFile(path, error);
        case ENaming::ExclusiveCreate:
            break;
    }
    return ClaimAndRename(path, error);
}

CDocumentFile::ETaken CDocumentFile::LinkUnnamedFile(
    const fs::path& path, std::optional<std::chrono::sys_seconds> modified, std::string& error) {
    // A link fails when the name exists. The unnamed file is linked through its entry in
    // /proc, which needs no privilege (a link from the descriptor itself does).
    const std::string self = "/proc/self/fd/" + std::to_string(m_nFile);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return ETaken::Taken;
    if (errno == EEXIST) return ETaken::Exists;
    // No /proc, or a file system that cannot link its unnamed files: the bytes go to a named
    // temporary file, and that way is taken from now on.
    if (!NameUnnamedFile(modified, error)) return ETaken::Failed;
    m_eNaming = ENaming::TemporaryLink;
    return LinkTemporaryFile(path, error);
}

bool CDocumentFile::NameUnnamedFile(std::optional<std::chrono::sys_seconds> modified,
                                    std::string& error) {
    const int unnamed = m_nFile;
    m_nFile = -1;
    bool copied = CreateTemporary();
    std::vector<std::uint8_t> buffer(copied ? 1 << 16 : 0);
    for (off_t offset = 0; copied;) {
        const ssize_t got = ::pread(unnamed, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        copied = WriteAll(m_nFile, buffer.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    if (copied) SetModified(m_nFile, modified);
    copied = copied && CloseFile();
    if (!copied) Fail(errno, error);
    ::close(unnamed);
    return copied;
}

CDocumentFile::ETaken CDocumentFile::LinkTemporaryFile(const fs::path& path, std::string& error) {
    // A second link fails when the name exists; the temporary name then goes.
    std::error_code code;
    fs::create_hard_link(m_TempPath, path, code);
    if (!code) {
        fs::remove(m_TempPath, code);
        return ETaken::Taken;
    }
    if (code == std::errc::file_exists) return ETaken::Exists;
    m_eNaming = ENaming::ExclusiveCreate;
    return ClaimAndRename(path, error);
}

CDocumentFile::ETaken CDocumentFile::ClaimAndRename(const fs::path& path, std::string& error) {
    // The name is claimed by creating it, and the whole file then replaces the empty claim.
    const int claim = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (claim < 0) {
        if (errno == EEXIST) return ETaken::Exists;
        Fail(errno, error);
        return ETaken::Failed;
    }
    ::close(claim);
    std::error_code code;
    fs::rename(m_TempPath, path, code);
    if (!code) return ETaken::Taken;
    Fail(code.value(), error);
    fs::remove(path, code);
    return ETaken::Failed;
}

bool CDocumentFile::Fail(int systemError, std::string& error) {
    m_nError = systemError;
    error = std::strerror(systemError);
    return false;
}

void CDocumentFile::Abandon() {
    if (m_nFile >= 0) ::close(m_nFile);
    m_nFile = -1;
    m_bWhole = false;
    if (!m_TempPath.empty()) {
        std::error_code code;
        fs::remove(m_TempPath, code);
        m_TempPath.clear();
    }
}
