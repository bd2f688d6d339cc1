#pragma once

#include "DataViewer.h"

// The columns both roads read from "AllDocs" for the "Document List" grid, in this order.
const StringArray& DocumentGridColumns();

// Adds a grid row for every document among the collected rows (row-major texts of
// DocumentGridColumns), its folder cells linked to the item that the index records under the
// row's "DirName" and to the site-tree item (item data 40) that it records under its
// "ParentId". The collected texts are used up.
void AddDocumentGridRows(StringArray&& collected, const CTreeItemPathList& index,
                         const CTreeCtrl& tree, CGridCtrl& grid);
