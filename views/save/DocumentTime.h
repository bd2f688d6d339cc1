#pragma once

#include <chrono>
#include <optional>
#include <string>

// A document's "TimeLastModified" as a point in time (SharePoint keeps it in UTC), from the text
// either road reads: "YYYY-MM-DD hh:mm:ss" from a live server, "MM/DD/YYYY  hh:mm:ss" from a data
// file. None for any other text or an impossible date.
std::optional<std::chrono::sys_seconds> ParseDocumentTime(const std::u16string& text);
