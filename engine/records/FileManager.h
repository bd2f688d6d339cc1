#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Names and places the engine's work files (record files and value files) in the working
// folder's "MERVALSQL" sub-folder.
class CFileManager {
public:
    virtual ~CFileManager() = default;

    // Answers the working folder's path, ending in a separator. The user interface installs it,
    // in place of the window message by which the engine asks the main window.
    using WorkFolderProvider = std::function<std::u16string()>;
    static void SetWorkFolderProvider(WorkFolderProvider provider);

    // A new GUID printed as "%X-%X-%X-%X%X-%X%X%X%X%X%X" (no leading zeros).
    std::u16string MakeUniqueName();
    // The full path of a work file of that name (a new unique one when empty); creates the
    // sub-folder when missing, never the file itself. The folder is looked for once, not once
    // per file: a parse makes a work file for every large value. Open work files with
    // OpenWorkFile, which makes the folder again should it have gone since.
    std::u16string GetWorkFilePath(std::u16string name);
    // The working folder, as the provider answers it (empty without one).
    std::u16string GetWorkFolder() const;

    // The system error of the first work file that could not be written because the working
    // folder's file system is full (see IsDiskFullError) since the last ForgetWorkFolderFull,
    // 0 for none. The writers of work files note every failure, from any thread: rows lost so
    // are no damage in the data file.
    static void NoteWriteError(int error);
    static int GetWorkFolderFullError();
    static void ForgetWorkFolderFull();
};

// Opens a work file with an fopen mode; when that fails because its folder has gone (the
// window empties the working folder between loads), makes the folder and tries once more.
std::FILE* OpenWorkFile(const std::u16string& path, const char* mode);

// Creates every folder along the path; false (and nothing created) when the path is empty or
// holds no separator. Failures of single steps (an existing folder, the root) are ignored.
bool CreateFolderPath(const std::u16string& path);
// Deletes a folder with everything inside; false when the folder itself could not be removed
// (it is not a folder, or something in it could not be deleted).
bool DeleteFolderTree(const std::u16string& path);
// The separator followed by the text.
std::u16string PrefixBackslash(const std::u16string& text);
