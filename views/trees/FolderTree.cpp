#include "DataViewer.h"
#include "RecordValueText.h"
#include "TreePaths.h"

namespace {
// The first column named exactly name, and its position in the table's column list; none when
// the table has no such column.
const CSqlColumn* FindColumn(const CSqlTable& table, const std::u16string& name,
                             std::size_t& position) {
    position = 0;
    for (const CSqlColumn& column : *table.m_pColumns) {
        if (column.m_strName == name) return &column;
        ++position;
    }
    return nullptr;
}
}  // namespace

bool CDataViewer::BuildDirNameTree(const CSqlTable* allDocs, CTreeCtrl& tree) {
    if (!allDocs) return false;
    // The root stands even when nothing below can be read.
    m_hSharePointRoot = tree.InsertItem(u"SharePoint", kDatabaseImage, kDatabaseImage, TVI_ROOT);
    if (m_hSharePointRoot) tree.SetItemData(m_hSharePointRoot, kPlainItemData);

    std::size_t dirNamePosition = 0;
    const CSqlColumn* dirName = FindColumn(*allDocs, u"DirName", dirNamePosition);
    if (!dirName) return false;
    CRecordFileReader rows;
    if (!OpenTableRecords(rows, *allDocs)) return false;
    // A poll after every row lets the window's events through while the tree grows.
    rows.SetStopPoll(m_pStopCallback, m_pStopContext, CRecordFileReader::EStopPoll::kAfterRow);

    // Every value is read (the rows lie back to back); only "DirName" is rendered. A file cut
    // short inside a value ends the rows: no byte that was not read is used.
    CTreeChildLookup children(tree, [this] { PollStop(); });
    const CTreeItemPathList::CPausing pausing(m_PathList, [this] { PollStop(); });
    RecordValue value;
    std::u16string path;  // one buffer for every row's path
    while (rows.Next(value)) {
        if (value.nColumn != dirNamePosition) continue;
        const std::u16string text = OneLine(ColumnValueText(value, *dirName));
        path.assign(u"SharePoint\\").append(text).push_back(u'\\');
        const HTREEITEM folder =
            InsertTreePath(children, path, kFolderImage, kOpenFolderImage, kFolderTreeItemData);
        m_PathList.Add(text, folder);
    }
    return !rows.Stopped();
}
