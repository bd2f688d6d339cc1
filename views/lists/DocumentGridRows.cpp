#include "DocumentGridRows.h"

#include <algorithm>
#include <array>

#include "TreePaths.h"

namespace {
// Places in a collected row, in the order of DocumentGridColumns.
enum { kDirName, kParentId, kLeafName, kDocFlags, kReadColumns };

GridCell LinkCell(std::u16string text, HTREEITEM item) {
    GridCell cell;
    cell.strValue = std::move(text);
    cell.bLink = true;
    cell.hTreeItem = item;
    return cell;
}

GridCell ItemPathCell(HTREEITEM item) {
    GridCell cell = LinkCell({}, item);
    cell.bItemPath = item != nullptr;
    return cell;
}
}  // namespace

std::u16string DocumentLinkText(const CTreeCtrl& tree, HTREEITEM item) {
    // The texts from the top level down (a sort asks this of every row): a linked item's text
    // holds no separator, as its path was split at them when it was placed.
    std::u16string path;
    for (HTREEITEM at = item; at;) {
        const HTREEITEM parent = tree.GetParentItem(at);
        path.insert(0, tree.GetItemText(at));
        if (parent) path.insert(0, 1, u'\\');
        at = parent;
    }
    return path;
}

const StringArray& DocumentGridColumns() {
    static const StringArray columns = {u"DirName", u"ParentId", u"LeafName", u"DocFlags"};
    return columns;
}

CDocumentGridRows::CDocumentGridRows(const CTreeItemPathList& index, const CTreeCtrl& tree,
                                     CGridCtrl& grid, bool folderKnown)
    : m_Index(index), m_Tree(tree), m_Grid(grid), m_bFolderKnown(folderKnown) {}

void CDocumentGridRows::Add(std::span<std::u16string> row) {
    if (row.size() < kReadColumns || !IsDocumentFlagsText(row[kDocFlags])) return;
    const auto isSiteTreeItem = [this](HTREEITEM item) {
        return item && m_Tree.GetItemData(item) == kSiteTreeItemData;
    };
    // The index holds both trees' pairs, the "SharePoint" tree's first: a "ParentId" that is
    // also some "DirName" (NULL, empty) must not find a folder of that tree.
    const HTREEITEM siteItem = m_Index.FindItemIf(row[kParentId], isSiteTreeItem);
    // A "SharePoint" folder is recorded under the "DirName" whose path placed it, so its place
    // is that path; a key that found another tree's item keeps the text it names.
    const HTREEITEM folderItem = m_Index.FindItem(row[kDirName]);
    std::array<GridCell, 3> made;
    made[0].nImage = m_Icons.GetFileIconIndex(row[kLeafName]);
    made[0].strValue = std::move(row[kLeafName]);
    if (!m_bFolderKnown)
        made[1].strValue = kFolderNotKnown;
    else if (folderItem && m_Tree.GetItemData(folderItem) == kFolderTreeItemData)
        made[1] = ItemPathCell(folderItem);
    else
        made[1] = LinkCell(ReplaceAll(u"SharePoint/" + row[kDirName], u"/", u"\\"), folderItem);
    made[2] = ItemPathCell(siteItem);
    // One cell per column of the grid, whatever their number: columns past the three stay
    // plain and empty, and a grid with fewer columns gets only those it has.
    std::vector<GridCell> cells(static_cast<std::size_t>(std::max(0, m_Grid.GetColumnCount())));
    for (std::size_t i = 0; i < cells.size() && i < made.size(); ++i)
        cells[i] = std::move(made[i]);
    m_Grid.AddRow(std::move(cells));
}

void AddDocumentGridRows(StringArray&& collected, const CTreeItemPathList& index,
                         const CTreeCtrl& tree, CGridCtrl& grid) {
    CDocumentGridRows rows(index, tree, grid);
    for (std::size_t first = 0; first + kReadColumns <= collected.size(); first += kReadColumns) {
        const std::span<std::u16string> row(&collected[first], kReadColumns);
        rows.Add(row);
        // The row's texts go as the rows are made, not to be held beside the grid's.
        for (std::u16string& text : row)
            std::u16string().swap(text);
    }
}
