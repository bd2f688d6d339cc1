#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where a document is written below the destination folder, from its "DirName" and "LeafName".
// Both come from the database and are untrusted: each folder name and the file name is made safe
// on its own, so that no name can climb out of the destination, name a drive or an absolute
// path, or hold a separator, NUL or another character that file systems refuse. An empty
// "DirName" is the destination itself.
struct CDocumentName {
    std::vector<std::string> folders;  // UTF-8 folder names below the destination, in order
    std::string leaf;                  // UTF-8 file name
    bool bChanged = false;             // the safe names differ from the database's
    bool bNoName = false;              // the database gives no file name: leaf is made up
};

// The file name of a document the database gives no name.
inline constexpr char kMadeUpFileName[] = "Unnamed document";

// The longest folder or file name written, in UTF-8 bytes: below the usual limit of 255, with
// room for a number added to a taken name.
constexpr std::size_t kMaxNameBytes = 240;

CDocumentName SafeDocumentName(const std::u16string& dirName, const std::u16string& leafName);

// The name given to the number-th file of a taken name: "Report (2).pdf" for number 2.
std::string NumberedFileName(const std::string& leaf, unsigned number);

// Whether a file named first and one named second, written after it into the same folder, may
// contend for one name: the same name, letter case aside (some file systems ignore it), or
// second being a numbered form that first may be given when its own name is taken.
bool NamesMayMeet(const std::string& first, const std::string& second);

// Whether a folder made under a name and a file named leaf in the same folder may contend for
// one name, with the numbers either may be given and letter case aside.
bool FolderMayMeetFile(std::string_view folder, std::string_view leaf);
