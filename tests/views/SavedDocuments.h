#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentSaver.h"

// The documents of the SharePoint sample as its definition writes them, and checks of what a
// save left in its destination.
struct SampleDocumentDef {
    std::string dirName;
    std::string leafName;
    std::uint64_t size;
    int versions;  // the newest stream's version number
};

// Every document of the sample that the document rule accepts, the recycled one included.
const std::vector<SampleDocumentDef>& SampleDocuments();
// The content of the newest version of a sample document.
std::string SampleDocumentContent(const SampleDocumentDef& document);
// Every sample document's modification time lies in this minute (UTC).
std::chrono::sys_seconds SampleModifiedMinute();

// The content of a file, whole.
std::string FileContent(const std::filesystem::path& path);
// Every regular file below a folder, as paths relative to it with "/", sorted.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

// Checks that every file below the destination but the summary is a whole sample document
// under its own path, that no temporary file is left, and that the summary counts them.
void ExpectOnlyWholeSampleDocuments(const std::filesystem::path& destination,
                                    const CDocumentSaver& saver);
