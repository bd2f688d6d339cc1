#pragma once

#include <span>

#include "DataViewer.h"
#include "UseShGetFileInfo.h"

// The columns both roads read from "AllDocs" for the "Document List" grid, in this order.
const StringArray& DocumentGridColumns();

// The text of a folder link that shows its item's place: the texts of the item and its parents
// from the top level down ("SharePoint" for a folder of that tree), joined by backslashes;
// empty for no item.
std::u16string DocumentLinkText(const CTreeCtrl& tree, HTREEITEM item);

// Adds a grid row for every document among the rows it is given (texts of DocumentGridColumns,
// in that order), its folder cells linked to the item that the index records under the row's
// "DirName" and to the site-tree item (item data 40) that it records under its "ParentId".
// Both link cells show their item's place rather than holding a text of their own, unless the
// "DirName" names no folder of the "SharePoint" tree.
class CDocumentGridRows {
public:
    // folderKnown: whether the rows' table has a "DirName" column; without one no row's folder is
    // known, and none is made up.
    CDocumentGridRows(const CTreeItemPathList& index, const CTreeCtrl& tree, CGridCtrl& grid,
                      bool folderKnown = true);
    // Takes one row; its texts are used up.
    void Add(std::span<std::u16string> row);

private:
    const CTreeItemPathList& m_Index;
    const CTreeCtrl& m_Tree;
    CGridCtrl& m_Grid;
    const CUseShGetFileInfo m_Icons;
    bool m_bFolderKnown;
};

// The same over collected rows (row-major), each row's texts going as its grid row is made.
void AddDocumentGridRows(StringArray&& collected, const CTreeItemPathList& index,
                         const CTreeCtrl& tree, CGridCtrl& grid);
