#include <vector>

#include "DataViewer.h"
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

    CRecordFileReader rows;
    if (!OpenTableRecords(rows, *table, container)) return false;
    // Rows of no columns hold nothing to read.
    if (columns.empty()) return true;
    const CUseShGetFileInfo icons;
    const auto appendRow = [&] { ListAppendRow(list, u"", icons.GetFileIconIndex(u"abc.sql")); };
    // Each cell is set as soon as its value is read, so the list grows while the file is read.
    RecordValue value;
    while (rows.Next(value)) {
        if (value.nColumn == 0) appendRow();
        const std::u16string text = ColumnValueText(value, *columns[value.nColumn]);
        ListSetLastRowText(list, static_cast<int>(value.nColumn), OneLine(text));
    }
    if (rows.Stopped()) return false;
    // A file cut short inside a record's first value still shows the record's row, without a
    // byte that was not read.
    if (rows.EndedInsideValue() && rows.GetColumn() == 0) appendRow();
    return true;
}
