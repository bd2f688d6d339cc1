#pragma once

#include <string>
#include <vector>

#include "TreeCtrl.h"

// One cell of a "Document List" grid row: a text value, an image (column 0) and, for a link
// cell, the tree item the link selects (null when the link has none).
struct GridCell {
    std::u16string strValue;
    int nImage = -1;
    bool bLink = false;
    HTREEITEM hTreeItem = nullptr;
    // The link shows its item's place in the tree (DocumentLinkText) instead of strValue: with
    // a folder per document, a path kept per row would hold every folder's path twice over.
    bool bItemPath = false;
};

// The "Document List" grid, as the document rows use it. The user interface implements it
// over its grid widget; the tests implement it in memory.
class CGridCtrl {
public:
    virtual ~CGridCtrl() = default;
    virtual int GetColumnCount() const = 0;
    // Adds a row (one cell per column) at the end and lays the grid out again.
    virtual void AddRow(std::vector<GridCell> cells) = 0;
};
