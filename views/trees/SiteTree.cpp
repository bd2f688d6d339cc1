#include "DataViewer.h"
#include "SiteTreeBuilder.h"

bool BuildSiteTree(const CSqlDataContainer& container, CDataViewer& viewer, const CSqlTable* webs,
                   CTreeCtrl& tree, const CSqlTable* allLists, const CSqlTable* allDocs) {
    // A data file gives a missing value as "NULL"; the column reader beneath polls the
    // container's stop, the build the view state's.
    CSiteTreeBuilder build(viewer.m_PathList, u"NULL", [&viewer] { return viewer.PollStop(); });
    // The rows go straight into the build's columns; each row only lets pending messages
    // through, its stop is looked at by the build.
    const auto read = [&](const CSqlTable* table, const StringArray& wanted, auto addRow,
                          const std::function<void(std::size_t)>& reserve) {
        viewer.ReadTableRows(container, table, wanted, reserve, [&](std::span<std::u16string> row) {
            (build.*addRow)(row);
            viewer.PollStop();
        });
    };
    const auto none = [](std::size_t) {};
    read(webs, CSiteTreeBuilder::kWebColumns, &CSiteTreeBuilder::AddWebRow, none);
    read(allLists, CSiteTreeBuilder::kListColumns, &CSiteTreeBuilder::AddListRow, none);
    read(allDocs, CSiteTreeBuilder::kDocColumns, &CSiteTreeBuilder::AddDocRow,
         [&build](std::size_t rows) { build.ReserveDocRows(rows); });
    viewer.m_hSharePointActualRoot = build.Build(tree);
    build.ReleaseColumns();
    return true;
}

void CDataViewer::InsertChildNodes(const std::u16string& key, const StringArray& parentColumn,
                                   const StringArray& idColumn, const StringArray& titleColumn,
                                   const std::u16string& pathPrefix, CTreeCtrl& tree,
                                   bool folderMode) {
    // A step run on its own has no "AllLists" or "AllDocs" columns of a build to read.
    CSiteTreeBuilder(m_PathList, u"NULL", nullptr)
        .InsertChildNodes(key, CParentColumn(parentColumn), CTextColumn(idColumn),
                          CTextColumn(titleColumn), pathPrefix, tree, folderMode);
}

bool CDataViewer::InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                                    const StringArray& idColumn, const StringArray& parentColumn,
                                    const std::u16string& pathPrefix, CTreeCtrl& tree,
                                    bool folderMode) {
    return CSiteTreeBuilder(m_PathList, u"NULL", nullptr)
        .InsertChildNodes2(key, CTextColumn(titleColumn), CTextColumn(idColumn),
                           CParentColumn(parentColumn), pathPrefix, tree, folderMode);
}
