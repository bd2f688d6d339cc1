#pragma once

#include <span>
#include <unordered_map>

#include "DataViewer.h"
#include "UseShGetFileInfo.h"

// The columns both roads read from "AllDocs" for the "Document List" grid, in this order.
const StringArray& DocumentGridColumns();

// Adds a grid row for every document among the rows it is given (texts of DocumentGridColumns,
// in that order), its folder cells linked to the item that the index records under the row's
// "DirName" and to the site-tree item (item data 40) that it records under its "ParentId".
class CDocumentGridRows {
public:
    CDocumentGridRows(const CTreeItemPathList& index, const CTreeCtrl& tree, CGridCtrl& grid);
    // Takes one row; its texts are used up.
    void Add(std::span<std::u16string> row);

private:
    const CTreeItemPathList& m_Index;
    const CTreeCtrl& m_Tree;
    CGridCtrl& m_Grid;
    const CUseShGetFileInfo m_Icons;
    // The documents of a folder share its site-tree path: each folder's is made once while it
    // is among the last few thousand met, so that a folder per document holds no path per row.
    static constexpr std::size_t kSitePaths = 4096;
    std::unordered_map<HTREEITEM, std::u16string> m_SitePaths;
};

// The same over collected rows (row-major), each row's texts going as its grid row is made.
void AddDocumentGridRows(StringArray&& collected, const CTreeItemPathList& index,
                         const CTreeCtrl& tree, CGridCtrl& grid);
