/*
 * Fills the "Document List" grid: the viewer reads the four grid columns of "AllDocs" into one
 * row-major list, and AddDocumentGridRows turns that list into rows; returns whether the read
 * finished.
 */
#include "DataViewer.h"
#include "DocumentGridRows.h"

bool FillDocumentGrid(const CSqlDataContainer& container, CDataViewer& viewer, CTreeCtrl& tree,
                      CGridCtrl& grid) {
    const auto* allDocs =
        dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(u"AllDocs"));
    StringArray collected;
    // A stopped read still shows the rows collected before the stop.
    const bool complete = viewer.ReadTableColumns(container, allDocs, DocumentGridColumns(),
                                                  collected, nullptr, u"", u"");
    AddDocumentGridRows(std::move(collected), viewer.m_PathList, tree, grid);
    return complete;
}
