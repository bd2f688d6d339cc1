#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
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
    // be made. beforeDisk, where given, is called with the folder and the name before a name is
    // looked for on disk in it, which a folder made before needs not.
    bool MakeFolder(const std::vector<std::string>& folders, std::filesystem::path& folder,
                    bool& renamed, std::string& error,
                    const std::function<void(const std::filesystem::path&, const std::string&)>&
                        beforeDisk = {});
    // The system error behind the last MakeFolder that failed, 0 when it was none.
    int GetError() const { return m_nError; }

private:
    // Folders remembered at most: documents come folder by folder, and a folder per document
    // would otherwise hold a text pair per document until the save ends.
    static constexpr std::size_t kKnownFolders = 4096;

    std::filesystem::path m_Root;
    // Folders lately made or found to be folders (below the root, names joined with "/", which
    // names never hold), by the path their names lead to, so that a folder is looked at on disk
    // once while its documents come. A folder asked for again after it was forgotten is looked
    // for on disk again, where it stands in its numbered form.
    std::unordered_map<std::string, std::string> m_Known;
    int m_nError = 0;
};

// One file written into a folder of the destination. The content goes to a file without a
// name, or with a temporary one, beside its final place; only when it is whole does it take its
// name, the first free one of "name", "name (2)", "name (3)" and so on. A name is taken by an
// operation that fails when it exists (a link, or an exclusive create where the file system has
// no links), so no existing file is ever overwritten, and a stop or a failure leaves no partial
// file behind.
class CDocumentFile {
public:
    // How a whole file takes its name, from the cheapest to the most widely available.
    enum class ENaming {
        // Written as an unnamed file (O_TMPFILE), which vanishes when closed unless linked to
        // its name: one create, the writes, one link and one close a file.
        UnnamedFile,
        // Written under a temporary name, then linked to its name and the temporary name removed.
        TemporaryLink,
        // For a file system without links (FAT, exFAT): the name is claimed by an exclusive
        // create and the whole temporary file renamed over the empty claim.
        ExclusiveCreate,
    };

    CDocumentFile() = default;
    CDocumentFile(const CDocumentFile&) = delete;
    CDocumentFile& operator=(const CDocumentFile&) = delete;
    // Drops the file of an unfinished write.
    ~CDocumentFile() { Abandon(); }

    // Starts a new file in folder; false with the reason.
    bool Create(const std::filesystem::path& folder, std::string& error);
    bool Append(std::span<const std::uint8_t> bytes);
    // Gives the file the modification time (when there is one), moves it to the first free form
    // of the name and closes it; false with the reason, and then the file is gone.
    bool Commit(const std::string& name, std::optional<std::chrono::sys_seconds> modified,
                std::string& error);
    // As Commit, but for the name itself only: when a file or folder has it, false with taken
    // set, and the file stays whole for a Commit that numbers it.
    bool CommitIfFree(const std::string& name, std::optional<std::chrono::sys_seconds> modified,
                      std::string& error, bool& taken);
    // Drops the file being written.
    void Abandon();

    // The way to try first. A file system that lacks it moves the file to the next way at the
    // first try, and a save carries that on to its next files.
    void UseNaming(ENaming naming) { m_eNaming = naming; }
    ENaming GetNaming() const { return m_eNaming; }

    // After a Commit: the path written and the number its name took (1: the name itself).
    const std::filesystem::path& GetPath() const { return m_Path; }
    unsigned GetNumber() const { return m_nNumber; }
    std::uint64_t GetSize() const { return m_nSize; }
    // The system error behind the last failure since Create, 0 when it was none (a name that
    // every numbered form of is taken).
    int GetError() const { return m_nError; }

    // The most numbered names tried before a save gives up on a name.
    static constexpr unsigned kMaxNumber = 9999;

private:
    enum class ETaken { Taken, Exists, Failed };
    // Gives the whole file the number-th form of the name; Exists keeps it for another form,
    // Failed drops it.
    ETaken CommitNumber(const std::string& name, unsigned number,
                        std::optional<std::chrono::sys_seconds> modified, std::string& error);
    // Ends the writing once, before the first name is tried: the time set and a named temporary
    // file closed (a close can report a failed write); false with the reason, the file gone.
    bool FinishWriting(std::optional<std::chrono::sys_seconds> modified, std::string& error);
    // Opens a new file under a temporary name in the folder; false with errno set.
    bool CreateTemporary();
    // Copies the unnamed file's bytes and time to a new file under a temporary name (closed),
    // for when the unnamed file cannot be linked; false with the reason.
    bool NameUnnamedFile(std::optional<std::chrono::sys_seconds> modified, std::string& error);
    // Gives the whole file that name unless a file or folder has it, each way falling back on
    // the next where the file system lacks it.
    ETaken TakeName(const std::filesystem::path& path,
                    std::optional<std::chrono::sys_seconds> modified, std::string& error);
    ETaken LinkUnnamedFile(const std::filesystem::path& path,
                           std::optional<std::chrono::sys_seconds> modified, std::string& error);
    ETaken LinkTemporaryFile(const std::filesystem::path& path, std::string& error);
    ETaken ClaimAndRename(const std::filesystem::path& path, std::string& error);
    // Closes the file; false with errno set when the close reports a failed write.
    bool CloseFile();
    // Keeps the system error and gives its words as the reason; false.
    bool Fail(int systemError, std::string& error);

    int m_nFile = -1;
    std::filesystem::path m_Folder;
    // The temporary name, empty while the file has none.
    std::filesystem::path m_TempPath;
    std::filesystem::path m_Path;
    unsigned m_nNumber = 0;
    std::uint64_t m_nSize = 0;
    int m_nWriteError = 0;
    int m_nError = 0;
    // The writing has ended and the file waits for its name.
    bool m_bWhole = false;
    ENaming m_eNaming = ENaming::UnnamedFile;
};
