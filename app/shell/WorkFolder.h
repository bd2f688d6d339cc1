#pragma once

#include <QString>
#include <string>

// The name of the program's own working folder, made inside the folder the user chooses.
inline const QString kWorkFolderName = QStringLiteral("TorTempData");

// True for the program's own working folder ("TorTempData"), the only folder the main window
// ever empties or deletes, so that no folder the user keeps anything else in is touched.
bool IsOwnWorkFolder(const std::u16string& folder);

// The folder with one separator at its end.
QString WithTrailingSeparator(const QString& folder);
