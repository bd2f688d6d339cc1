#include <vector>

#include "DataViewer.h"
#include "FileSwift.h"
#include "RecordValueText.h"
#include "UseShGetFileInfo.h"

namespace {
void ResetColumns(CListCtrl& list, const std::vector<const CSqlColumn*>& columns) {
    constexpr int kColumnWidth = 100;
    list.DeleteAllItems();
    for (int column = list.GetColumnCount() - 1; column >= 0; --column)
        list.DeleteColumn(column);
    for (std::size_t i = 0; i < columns.size(); ++i)
        list.InsertColumn(static_cast<int>(i), columns[i]->m_strName, CListCtrl::kAlignLeft,
                          kColumnWidth);
}
}  // namespace

bool CDataViewer::ShowTableRows(const CSqlDataContainer& container, const CSqlTable* table,
                                CListCtrl& list) {
    if (!table) return false;
    std::vector<const CSqlColumn*> columns;
    for (const CSqlColumn& column : *table->m_pColumns)
        columns.push_back(&column);
    ResetColumns(list, columns);

    CFileSwift file;
    if (table->m_strRecordFile.empty() || !file.Open(table->m_strRecordFile)) return false;
    // Rows of no columns hold nothing to read: walking them would never reach the end.
    if (columns.empty()) return true;
    const CUseShGetFileInfo icons;
    std::vector<std::uint8_t> bytes;
    for (;;) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const CSqlColumn& column = *columns[i];
            if (PollViewStop(container)) return false;
            std::uint16_t word = 0;
            if (!ReadItemWord(file, word)) return true;
            if (i == 0) ListAppendRow(list, u"", icons.GetFileIconIndex(u"abc.sql"));
            // A file cut short inside a value ends the listing: no byte that was not read is
            // shown.
            if (!ReadItemBytes(file, word, bytes)) return true;
            const std::u16string text = ColumnValueText(bytes, word, column);
            ListSetLastRowText(list, static_cast<int>(i), OneLine(text));
        }
    }
}
