#include "GoldenFile.h"

#include <QFile>

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QByteArray ReadGolden(const QString& name) {
    return ReadFileBytes(QStringLiteral(PROJECT_ROOT "/tests/app/golden/") + name);
}
