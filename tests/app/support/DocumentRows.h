#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "GridCtrl.h"

// The three column titles of the "Document List" grid.
QStringList DocumentGridTitles();

// A "Document List" row as the row builders make it: a plain name cell and two folder links.
std::vector<GridCell> DocumentRow(const std::u16string& name, const std::u16string& folder,
                                  const std::u16string& siteFolder, HTREEITEM folderItem = nullptr,
                                  HTREEITEM siteItem = nullptr);
