#include "LiveDataViewer.h"
#include "SiteTreeBuilder.h"

namespace {
// The live road's progress: the reading of the three tables, the splitting, the build.
constexpr int kSiteTreeSteps = 5;
}  // namespace

bool CLiveDataViewer::BuildSiteTree(CADORecordset* recordset, CTreeCtrl& tree) {
    if (m_pProgress) {
        m_pProgress->SetPos(0);
        m_pProgress->SetRange(kSiteTreeSteps);
    }
    const auto progress = [this](int position) {
        if (m_pProgress) m_pProgress->SetPos(position);
    };
    if (!recordset) return false;

    // A live server gives a missing value as the empty text.
    CSiteTreeBuilder build(m_PathList, u"", [this] { return PollStop(); });
    struct Table {
        const char16_t* name;
        StringArray wanted;
        std::vector<StringArray*> columns;
        StringArray output;
    };
    Table tables[] = {
        {u"Webs",
         {u"Id", u"ParentWebId", u"Title"},
         {&build.m_WebId, &build.m_WebParentId, &build.m_WebTitle},
         {}},
        {u"AllLists",
         {u"tp_WebId", u"tp_ID", u"tp_Title"},
         {&build.m_ListWebId, &build.m_ListId, &build.m_ListTitle},
         {}},
        {u"AllDocs",
         {u"Id", u"LeafName", u"ListId", u"Type", u"ParentId"},
         {&build.m_DocId, &build.m_DocLeafName, &build.m_DocListId, &build.m_DocType,
          &build.m_DocParentId},
         {}},
    };
    int position = 0;
    for (Table& table : tables) {
        if (recordset->Open(table.name, recordset->GetConnection(), CADORecordset::openTable)) {
            ReadRecordsetColumns(*recordset, table.wanted, table.output);
            recordset->Close();
        }
        progress(++position);
        if (PollStop()) return false;
    }
    // The splitting only lets pending messages through; its stop is looked at afterwards.
    const auto letMessagesThrough = [this] { PollStop(); };
    SplitColumns(std::move(tables[0].output), tables[0].columns, letMessagesThrough);
    SplitColumns(std::move(tables[1].output), tables[1].columns, letMessagesThrough);
    progress(++position);
    if (PollStop()) return false;
    SplitColumns(std::move(tables[2].output), tables[2].columns, letMessagesThrough);
    progress(++position);
    if (PollStop()) return false;

    m_hSharePointActualRoot = build.Build(tree);
    build.ReleaseColumns();
    return true;
}

void CLiveDataViewer::InsertChildNodes(const std::u16string& key, const StringArray& parentColumn,
                                       const StringArray& idColumn, const StringArray& titleColumn,
                                       const std::u16string& pathPrefix, CTreeCtrl& tree,
                                       bool folderMode) {
    // A step run on its own has no "AllLists" or "AllDocs" columns of a build to read.
    CSiteTreeBuilder(m_PathList, u"", [this] {
        return PollStop();
    }).InsertChildNodes(key, parentColumn, idColumn, titleColumn, pathPrefix, tree, folderMode);
}

bool CLiveDataViewer::InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                                        const StringArray& idColumn,
                                        const StringArray& parentColumn,
                                        const std::u16string& pathPrefix, CTreeCtrl& tree,
                                        bool folderMode) {
    return CSiteTreeBuilder(m_PathList, u"", [this] { return PollStop(); })
        .InsertChildNodes2(key, titleColumn, idColumn, parentColumn, pathPrefix, tree, folderMode);
}
