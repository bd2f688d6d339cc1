#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The destination folder of a save. Creates the folders documents go into, one name at a time,
// and never passes through a link: a link left below the destination cannot lead a document out
// of it. A folder name taken by a file (or a link) takes the first free numbered form,
// "name (2)", "name (3)" and so on, for every document of that folder.
class CSaveDestination {
public:
    explicit CSaveDestination(std::filesystem::path root) : m_Root(std::move(root)) {}

    const std::filesystem::path& GetRoot() const { return m_Root; }
    // The folder below the root that the names lead to, made where missing, and whether a
    // numbered name stands in for a taken one on the way; false with the reason when it cannot
    // be made.
    bool MakeFolder(const std::vector<std::string>& folders, std::filesystem::path& folder,
                    bool& renamed, std::string& error);

private:
    std::filesystem::path m_Root;
    // Folders already made or found to be folders, by the path their names lead to, so that
    // each is looked at once and keeps its numbered form.
    std::map<std::filesystem::path, std::filesystem::path> m_Known;
};

// One file written into a folder of the destination. The content goes to a temporary file
// beside its final place; only when it is whole does it take its name, the first free one of
// "name", "name (2)", "name (3)" and so on. A name is taken by an operation that fails when it
// exists (a link, or an exclusive create where the file system has no links), so no existing
// file is ever overwritten, and a stop or a failure leaves no partial file behind.
class CDocumentFile {
public:
    CDocumentFile() = default;
    CDocumentFile(const CDocumentFile&) = delete;
    CDocumentFile& operator=(const CDocumentFile&) = delete;
    // Removes the temporary file of an unfinished write.
    ~CDocumentFile() { Abandon(); }

    // Starts a new temporary file in folder; false with the reason.
    bool Create(const std::filesystem::path& folder, std::string& error);
    bool Append(std::span<const std::uint8_t> bytes);
    // Closes the file, gives it the modification time (when there is one) and moves it to the
    // first free form of the name; false with the reason, and then the file is gone.
    bool Commit(const std::string& name, std::optional<std::chrono::sys_seconds> modified,
                std::string& error);
    // Drops the file being written.
    void Abandon();

    // Whether names are taken by a link; a file system without links turns it off at the first
    // try, and a save carries that on to its next files.
    void UseLinks(bool useLinks) { m_bLinks = useLinks; }
    bool UsesLinks() const { return m_bLinks; }

    // After a Commit: the path written and the number its name took (1: the name itself).
    const std::filesystem::path& GetPath() const { return m_Path; }
    unsigned GetNumber() const { return m_nNumber; }
    std::uint64_t GetSize() const { return m_nSize; }

    // The most numbered names tried before a save gives up on a name.
    static constexpr unsigned kMaxNumber = 9999;

private:
    enum class ETaken { Taken, Exists, Failed };
    // Gives the whole temporary file that name unless a file or folder has it.
    ETaken TakeName(const std::filesystem::path& path, std::string& error);

    std::FILE* m_pFile = nullptr;
    std::filesystem::path m_Folder;
    std::filesystem::path m_TempPath;
    std::filesystem::path m_Path;
    unsigned m_nNumber = 0;
    std::uint64_t m_nSize = 0;
    int m_nWriteError = 0;
    bool m_bLinks = true;
};
