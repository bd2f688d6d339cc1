#include "DocumentFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "DocumentNames.h"

namespace fs = std::filesystem;

namespace {

// Creates a file that must not exist yet ("x": fails with EEXIST when it does).
std::FILE* CreateExclusive(const fs::path& path) {
    return std::fopen(path.c_str(), "wbx");
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

}  // namespace

bool CSaveDestination::MakeFolder(const std::vector<std::string>& folders, fs::path& folder,
                                  bool& renamed, std::string& error) {
    folder = m_Root;
    renamed = false;
    for (const std::string& name : folders) {
        const fs::path wanted = folder / name;
        const auto known = m_Known.find(wanted);
        if (known != m_Known.end()) {
            folder = known->second;
            renamed = renamed || folder.filename() != name;
            continue;
        }
        bool made = false;
        for (unsigned n = 1; n <= CDocumentFile::kMaxNumber && !made; ++n) {
            const fs::path path =
                n == 1 ? wanted : folder / (name + " (" + std::to_string(n) + ")");
            std::error_code created, looked;
            const bool madeNow = fs::create_directory(path, created);
            const fs::file_status status = fs::symlink_status(path, looked);
            // Exists already (as a folder and not as a link to one) or is made now; anything
            // else of that name sends the folder to the next numbered name.
            if (madeNow || fs::is_directory(status)) {
                m_Known.emplace(wanted, path);
                renamed = renamed || n > 1;
                folder = path;
                made = true;
            } else if (!fs::exists(status)) {
                error = created ? created.message() : looked.message();
                return false;
            }
        }
        if (!made) {
            error = "every numbered form of the folder name is taken";
            return false;
        }
    }
    return true;
}

bool CDocumentFile::Create(const fs::path& folder, std::string& error) {
    Abandon();
    m_Folder = folder;
    m_Path.clear();
    m_nNumber = 0;
    m_nSize = 0;
    m_nWriteError = 0;
    for (unsigned n = 1; n <= kMaxNumber; ++n) {
        const fs::path temp = folder / (".save-" + std::to_string(n) + ".partial");
        m_pFile = CreateExclusive(temp);
        if (m_pFile) {
            m_TempPath = temp;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = ErrnoText(errno);
    return false;
}

bool CDocumentFile::Append(std::span<const std::uint8_t> bytes) {
    if (!m_pFile || m_nWriteError) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size()) {
        m_nWriteError = errno ? errno : EIO;
        return false;
    }
    m_nSize += bytes.size();
    return true;
}

bool CDocumentFile::Commit(const std::string& name,
                           std::optional<std::chrono::sys_seconds> modified, std::string& error) {
    if (!m_pFile) {
        error = "no file is being written";
        return false;
    }
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    if (m_nWriteError || !closed) {
        error = ErrnoText(m_nWriteError ? m_nWriteError : errno);
        Abandon();
        return false;
    }
    std::error_code code;
    // A time the file system cannot hold leaves the file with the time of writing.
    if (modified)
        fs::last_write_time(m_TempPath, std::chrono::file_clock::from_sys(*modified), code);
    for (unsigned n = 1; n <= kMaxNumber; ++n) {
        const fs::path path = m_Folder / (n == 1 ? name : NumberedFileName(name, n));
        switch (TakeName(path, error)) {
            case ETaken::Taken:
                m_Path = path;
                m_nNumber = n;
                m_TempPath.clear();
                return true;
            case ETaken::Exists:
                continue;
            case ETaken::Failed:
                Abandon();
                return false;
        }
    }
    error = "every numbered form of the name is taken";
    Abandon();
    return false;
}

CDocumentFile::ETaken CDocumentFile::TakeName(const fs::path& path, std::string& error) {
    // A second link fails when the name exists; the temporary name then goes.
    std::error_code code;
    if (m_bLinks) {
        fs::create_hard_link(m_TempPath, path, code);
        if (!code) {
            fs::remove(m_TempPath, code);
            return ETaken::Taken;
        }
        if (code == std::errc::file_exists) return ETaken::Exists;
        m_bLinks = false;
    }
    // A file system without links (FAT, exFAT): the name is claimed by creating it, and the
    // whole file then replaces the empty claim.
    std::FILE* claim = CreateExclusive(path);
    if (!claim) {
        if (errno == EEXIST) return ETaken::Exists;
        error = ErrnoText(errno);
        return ETaken::Failed;
    }
    std::fclose(claim);
    fs::rename(m_TempPath, path, code);
    if (!code) return ETaken::Taken;
    error = code.message();
    fs::remove(path, code);
    return ETaken::Failed;
}

void CDocumentFile::Abandon() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    if (!m_TempPath.empty()) {
        std::error_code code;
        fs::remove(m_TempPath, code);
        m_TempPath.clear();
    }
}
