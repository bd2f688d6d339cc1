#include "DataViewer.h"
#include "FileSwift.h"
#include "RecordValueText.h"
#include "TreePaths.h"

namespace {
// The position of the column named exactly name in the table's column list, or -1.
int FindColumnPosition(const CSqlTable& table, const std::u16string& name) {
    int position = 0;
    for (const CSqlColumn& column : *table.m_pColumns) {
        if (column.m_strName == name) return position;
        ++position;
    }
    return -1;
}

}  // namespace

bool CDataViewer::BuildDirNameTree(const CSqlTable* allDocs, CTreeCtrl& tree) {
    if (!allDocs) return false;
    // The root stands even when nothing below can be read.
    m_hSharePointRoot = tree.InsertItem(u"SharePoint", kDatabaseImage, kDatabaseImage, TVI_ROOT);
    if (m_hSharePointRoot) tree.SetItemData(m_hSharePointRoot, kPlainItemData);

    const int dirNamePosition = FindColumnPosition(*allDocs, u"DirName");
    if (dirNamePosition < 0) return false;
    CFileSwift file;
    if (allDocs->m_strRecordFile.empty() || !file.Open(allDocs->m_strRecordFile)) return false;

    // Every value is read (the rows lie back to back); only "DirName" is rendered.
    std::vector<std::uint8_t> bytes;
    CTreeChildLookup children(tree);
    for (;;) {
        int position = 0;
        for (const CSqlColumn& column : *allDocs->m_pColumns) {
            std::uint16_t word = 0;
            if (!ReadItemWord(file, word)) return true;
            // A file cut short inside a value ends the rows: no byte that was not read is used.
            if (!ReadItemBytes(file, word, bytes)) return true;
            if (position++ != dirNamePosition) continue;
            const std::u16string dirName = OneLine(ColumnValueText(bytes, word, column));
            const HTREEITEM folder =
                InsertTreePath(children, u"SharePoint\\" + dirName + u"\\", kFolderImage,
                               kOpenFolderImage, kFolderTreeItemData);
            m_PathList.Add(dirName, folder);
        }
    }
}
