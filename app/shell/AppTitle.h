#pragma once

#include <QString>

// The application's title: the main window's caption and every message box's.
inline QString ApplicationTitle() {
    return QStringLiteral("Plivon for SharePoint Server");
}
