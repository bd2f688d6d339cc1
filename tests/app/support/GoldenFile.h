#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file, or empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// The bytes of a golden file under tests/app/golden.
QByteArray ReadGolden(const QString& name);
