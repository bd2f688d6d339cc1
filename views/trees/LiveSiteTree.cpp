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
        const StringArray& wanted;
        void (CSiteTreeBuilder::*addRow)(std::span<std::u16string>);
        StringArray output;
    };
    Table tables[] = {
        {u"Webs", CSiteTreeBuilder::kWebColumns, &CSiteTreeBuilder::AddWebRow, {}},
        {u"AllLists", CSiteTreeBuilder::kListColumns, &CSiteTreeBuilder::AddListRow, {}},
        {u"AllDocs", CSiteTreeBuilder::kDocColumns, &CSiteTreeBuilder::AddDocRow, {}},
    };
    int position = 0;
    for (Table& table : tables) {
        // The rows read before a failure are built: the failure is named with the load's end.
        if (!recordset->Open(table.name, recordset->GetConnection(), CADORecordset::openTable) ||
            !ReadRecordsetColumns(*recordset, table.wanted, table.output))
            NoteFailure(*recordset);
        recordset->Close();
        progress(++position);
        if (PollStop()) return false;
    }
    // The splitting into the build's columns only lets pending messages through; its stop is
    // looked at afterwards. Each output goes as it is split, not to be held twice.
    const auto split = [this, &build](Table& table) {
        const std::size_t width = table.wanted.size();
        for (std::size_t at = 0; at + width <= table.output.size(); at += width) {
            (build.*table.addRow)(std::span(table.output).subspan(at, width));
            PollStop();
        }
        StringArray().swap(table.output);
    };
    split(tables[0]);
    split(tables[1]);
    progress(++position);
    if (PollStop()) return false;
    split(tables[2]);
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
    CSiteTreeBuilder(m_PathList, u"", [this] { return PollStop(); })
        .InsertChildNodes(key, CParentColumn(parentColumn), CTextColumn(idColumn),
                          CTextColumn(titleColumn), pathPrefix, tree, folderMode);
}

bool CLiveDataViewer::InsertChildNodes2(const std::u16string& key, const StringArray& titleColumn,
                                        const StringArray& idColumn,
                                        const StringArray& parentColumn,
                                        const std::u16string& pathPrefix, CTreeCtrl& tree,
                                        bool folderMode) {
    return CSiteTreeBuilder(m_PathList, u"", [this] { return PollStop(); })
        .InsertChildNodes2(key, CTextColumn(titleColumn), CTextColumn(idColumn),
                           CParentColumn(parentColumn), pathPrefix, tree, folderMode);
}
