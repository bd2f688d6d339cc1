#pragma once

#include <array>

#include "ListCtrl.h"

// The columns of a folder's document list: each heading with the "AllDocs" column it shows.
struct FolderContentsColumn {
    const char16_t* heading;
    const char16_t* source;
};
inline constexpr std::array<FolderContentsColumn, 6> kFolderContentsColumns = {{
    {u"File Name", u"LeafName"},
    {u"File Type", u"Type"},
    {u"Version", u"Version"},
    {u"Last Modified Time", u"TimeLastModified"},
    {u"Created Time", u"TimeCreated"},
    {u"User Name", u"SetupPathUser"},
}};
constexpr int kFolderContentsColumnWidth = 100;

// Creates the six columns, left-aligned, in order; the live road's caller does it before the
// fill, the data-file road's fill itself.
void InsertFolderContentsColumns(CListCtrl& list);
