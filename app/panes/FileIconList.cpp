/*
 * Builds one shared list of small icons, with the plain file icon at index 0 and the folder icon
 * at 1, and gives the icon index for a file name. A name goes first through its extension key,
 * then through the MIME type found by its extension, then through the theme icon of that type.
 * Each step's answer is cached, so later names with the same key or type skip the database.
 */
#include "FileIconList.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

#include "FileTypeKey.h"
#include "UseShGetFileInfo.h"

CFileIconList& CFileIconList::System() {
    // A function-local static, built on the first call; its constructor also installs it as the
    // views' provider.
    static CFileIconList list;
    return list;
}

CFileIconList::CFileIconList() {
    const QFileIconProvider provider;
    m_Icons.push_back(provider.icon(QFileIconProvider::File));
    m_Icons.push_back(provider.icon(QFileIconProvider::Folder));
    InstallAsProvider();
}

void CFileIconList::InstallAsProvider() {
    CUseShGetFileInfo::SetProvider({[this](const std::u16string& name) {
                                        return FileIconIndex(QString::fromStdU16String(name));
                                    },
                                    [this] { return FolderIconIndex(); }});
}

int CFileIconList::FileIconIndex(const QString& fileName) {
    static const QMimeDatabase mimeTypes;
    const std::optional<QString> key = m_TypeKeys.KeyOf(fileName);
    if (key) {
        const auto known = m_IndexByKey.find(*key);
        if (known != m_IndexByKey.end()) return known->second;
    }
    const int index =
        TypeIconIndex(mimeTypes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension));
    // Only a name with a key is cached by key; a name that KeyOf answers with none goes to the
    // database on every call.
    if (key) m_IndexByKey.emplace(*key, index);
    return index;
}

int CFileIconList::TypeIconIndex(const QMimeType& type) {
    const auto found = m_IndexByType.find(type.name());
    if (found != m_IndexByType.end()) return found->second;
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    int index = kPlainFileIndex;
    if (!icon.isNull()) {
        index = GetCount();
        m_Icons.push_back(icon);
    }
    m_IndexByType.emplace(type.name(), index);
    return index;
}

QIcon CFileIconList::Icon(int index) const {
    if (index < 0 || index >= GetCount()) return m_Icons[kPlainFileIndex];
    return m_Icons[index];
}
