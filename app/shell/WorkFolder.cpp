#include "WorkFolder.h"

#include <QDir>

bool IsOwnWorkFolder(const std::u16string& folder) {
    return QDir(QDir::cleanPath(QString::fromStdU16String(folder))).dirName() == kWorkFolderName;
}

QString WithTrailingSeparator(const QString& folder) {
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}
