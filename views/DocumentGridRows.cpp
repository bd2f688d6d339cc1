#include "DocumentGridRows.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "TreePaths.h"
#include "UseShGetFileInfo.h"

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
}  // namespace

const StringArray& DocumentGridColumns() {
    static const StringArray columns = {u"DirName", u"ParentId", u"LeafName", u"DocFlags"};
    return columns;
}

void AddDocumentGridRows(StringArray&& collected, const CTreeItemPathList& index,
                         const CTreeCtrl& tree, CGridCtrl& grid) {
    const CUseShGetFileInfo icons;
    const auto isSiteTreeItem = [&tree](HTREEITEM item) {
        return item && tree.GetItemData(item) == kSiteTreeItemData;
    };
    // The documents of a folder share its site-tree path: each folder's is made once.
    std::unordered_map<HTREEITEM, std::u16string> sitePaths;
    for (std::size_t first = 0; first + kReadColumns <= collected.size(); first += kReadColumns) {
        std::u16string* row = &collected[first];
        if (IsDocumentFlagsText(row[kDocFlags])) {
            // The index holds both trees' pairs, the "SharePoint" tree's first: a "ParentId"
            // that is also some "DirName" (NULL, empty) must not find a folder of that tree.
            const HTREEITEM siteItem = index.FindItemIf(row[kParentId], isSiteTreeItem);
            auto [sitePath, added] = sitePaths.try_emplace(siteItem);
            if (added) sitePath->second = ReplaceAll(GetTreeItemPath(tree, siteItem), u"/", u"\\");
            std::array<GridCell, 3> made;
            made[0].nImage = icons.GetFileIconIndex(row[kLeafName]);
            made[0].strValue = std::move(row[kLeafName]);
            made[1] = LinkCell(ReplaceAll(u"SharePoint/" + row[kDirName], u"/", u"\\"),
                               index.FindItem(row[kDirName]));
            made[2] = LinkCell(sitePath->second, siteItem);
            // One cell per column of the grid, whatever their number: columns past the three
            // stay plain and empty, and a grid with fewer columns gets only those it has.
            std::vector<GridCell> cells(
                static_cast<std::size_t>(std::max(0, grid.GetColumnCount())));
            for (std::size_t i = 0; i < cells.size() && i < made.size(); ++i)
                cells[i] = std::move(made[i]);
            grid.AddRow(std::move(cells));
        }
        // The row's texts go as the rows are made, not to be held beside the grid's.
        for (std::size_t i = 0; i < kReadColumns; ++i)
            std::u16string().swap(row[i]);
    }
}
