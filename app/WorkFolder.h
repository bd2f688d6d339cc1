#pragma once

#include <string>

// True for the program's own working folder ("TorTempData"), the only folder the main window
// ever empties or deletes, so that no folder the user keeps anything else in is touched.
bool IsOwnWorkFolder(const std::u16string& folder);
