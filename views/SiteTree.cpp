#include "DataViewer.h"
#include "SiteTreeBuilder.h"

namespace {
// Collects the wanted columns of a table (none without table or record file) into arrays.
void ReadSiteColumns(const CSqlDataContainer& container, CDataViewer& viewer,
                     const CSqlTable* table, const StringArray& wanted,
                     const std::vector<StringArray*>& columns) {
    StringArray output;
    viewer.ReadTableColumns(container, table, wanted, output, nullptr, u"", u"");
    // The splitting only lets pending messages through; its stop is looked at afterwards.
    SplitColumns(std::move(output), columns, [&viewer] { viewer.PollStop(); });
}

}  // namespace

bool BuildSiteTree(const CSqlDataContainer& container, CDataViewer& viewer, const CSqlTable* webs,
                   CTreeCtrl& tree, const CSqlTable* allLists, const CSqlTable* allDocs) {
    // A data file gives a missing value as "NULL"; the column reader beneath polls the
    // container's stop, the build the view state's.
    CSiteTreeBuilder build(viewer.m_PathList, u"NULL", [&viewer] { return viewer.PollStop(); });
    ReadSiteColumns(container, viewer, webs, {u"Id", u"ParentWebId", u"Title"},
                    {&build.m_WebId, &build.m_WebParentId, &build.m_WebTitle});
    ReadSiteColumns(container, viewer, allLists, {u"tp_WebId", u"tp_ID", u"tp_Title"},
                    {&build.m_ListWebId, &build.m_ListId, &build.m_ListTitle});
    ReadSiteColumns(container, viewer, allDocs,
                    {u"Id", u"LeafName", u"ListId", u"Type", u"ParentId"},
                    {&build.m_DocId, &build.m_DocLeafName, &build.m_DocListId, &build.m_DocType,
                     &build.m_DocParentId});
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
        .InsertChildNodes(key, parentColumn, idColumn, titleColumn, pathPrefix, tree, folderMode);
}

bool CDataViewer::InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                                    const StringArray& idColumn, const StringArray& parentColumn,
                                    const std::u16string& pathPrefix, CTreeCtrl& tree,
                                    bool folderMode) {
    return CSiteTreeBuilder(m_PathList, u"NULL", nullptr)
        .InsertChildNodes2(key, titleColumn, idColumn, parentColumn, pathPrefix, tree, folderMode);
}
