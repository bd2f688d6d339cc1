#include "DataViewer.h"
#include "FileSwift.h"
#include "RecordFile.h"
#include "SqlTypes.h"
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

// A stored value as the views show it: rendered by type, "NULL" when empty, and on one line
// (CR LF pairs, then TABs, become one blank each).
std::u16string ShownText(std::vector<std::uint8_t>& bytes, std::uint16_t word,
                         const CSqlColumn& column) {
    if (bytes.empty()) return u"NULL";
    if (column.m_nXType == sql_type::kBit)
        bytes[0] &= column.m_nBitPos < 8 ? static_cast<std::uint8_t>(1u << column.m_nBitPos) : 0;
    const std::u16string text = CDataViewer::FormatColumnValue(
        bytes, column.m_nXType, (word & record_file::kValueFileFlag) != 0, column.m_nScale);
    return ReplaceAll(ReplaceAll(text, u"\r\n", u" "), u"\t", u" ");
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
    for (;;) {
        int position = 0;
        for (const CSqlColumn& column : *allDocs->m_pColumns) {
            std::uint8_t word[2];
            if (file.Read(word, 2) != 2) return true;
            const auto length = static_cast<std::uint16_t>(word[0] | word[1] << 8);
            bytes.resize(length & record_file::kLengthMask);
            // A file cut short inside a value ends the rows: no byte that was not read is used.
            if (!bytes.empty() && file.Read(bytes.data(), bytes.size()) != bytes.size())
                return true;
            if (position++ != dirNamePosition) continue;
            const std::u16string dirName = ShownText(bytes, length, column);
            const HTREEITEM folder =
                InsertTreePath(tree, u"SharePoint\\" + dirName + u"\\", kFolderImage,
                               kOpenFolderImage, kFolderTreeItemData);
            m_PathList.Add(dirName, folder);
        }
    }
}
