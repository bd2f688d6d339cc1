#include "DataViewer.h"
#include "DocumentGridRows.h"

bool FillDocumentGrid(const CSqlDataContainer& container, CDataViewer& viewer, CTreeCtrl& tree,
                      CGridCtrl& grid) {
    const CSqlTable* allDocs = container.FindTable(u"AllDocs");
    CDocumentGridRows rows(viewer.m_PathList, tree, grid, !allDocs || HasDirNameColumn(*allDocs));
    // The rows go into the grid as they are read, none held beside it; a stopped read still
    // shows the rows read before the stop.
    return viewer.ReadTableRows(
        container, allDocs, DocumentGridColumns(), [](std::size_t) {},
        [&rows](std::span<std::u16string> row) { rows.Add(row); });
}

bool HasDirNameColumn(const CSqlTable& allDocs) {
    // A column the catalog gives no place in the records reads NULL in every row.
    for (const CSqlColumn& column : *allDocs.m_pColumns)
        if (column.m_strName == u"DirName" && column.HasRecordPlace()) return true;
    return false;
}
