#pragma once

#include <QIcon>
#include <QMimeType>
#include <QString>
#include <map>
#include <unordered_map>
#include <vector>

#include "FileTypeKey.h"

// The process-wide small-icon list that stands for the system's: an index per file type (by
// the file name's extension, through the desktop's icon theme) and one for a folder, all in
// one list that the report list and the "Document List" grid show by index. It answers the
// views' icon indexes (CUseShGetFileInfo) from the moment it is first asked for.
class CFileIconList {
public:
    static CFileIconList& System();
    // Makes this list the one that answers the views' icon indexes again (after a test put
    // icons of its own there).
    void InstallAsProvider();

    // The index of the icon of a file of that name; the plain file icon (index 0) when the
    // theme has none for its type.
    int FileIconIndex(const QString& fileName);
    int FolderIconIndex() const { return kFolderIndex; }
    // The icon at an index; the plain file icon for an index outside the list.
    QIcon Icon(int index) const;
    int GetCount() const { return static_cast<int>(m_Icons.size()); }

private:
    static constexpr int kPlainFileIndex = 0;
    static constexpr int kFolderIndex = 1;

    CFileIconList();
    // The index of the icon of a type, added to the list at its first use.
    int TypeIconIndex(const QMimeType& type);

    std::vector<QIcon> m_Icons;
    // Made with the list, when the window is: reading the database's patterns takes a while.
    const CFileTypeKey m_TypeKeys;
    // Index by MIME type name.
    std::map<QString, int> m_IndexByType;
    // Index by the key of names whose type follows from their extension (CFileTypeKey).
    std::unordered_map<QString, int> m_IndexByKey;
};
