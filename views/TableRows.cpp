#include <vector>

#include "DataViewer.h"
#include "FileSwift.h"
#include "RecordFile.h"
#include "SqlTypes.h"
#include "TreePaths.h"
#include "UseShGetFileInfo.h"

namespace {
bool PollViewStop(const CSqlDataContainer& container) {
    return container.m_pStopCallback && container.m_pStopCallback(0, container.m_pStopContext);
}

// A list cell holds one line: CR LF pairs, then TABs, become one blank each.
std::u16string OneLine(const std::u16string& text) {
    return ReplaceAll(ReplaceAll(text, u"\r\n", u" "), u"\t", u" ");
}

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
    for (;;) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const CSqlColumn& column = *columns[i];
            if (PollViewStop(container)) return false;
            std::uint8_t word[2];
            if (file.Read(word, 2) != 2) return true;
            if (i == 0) ListAppendRow(list, u"", icons.GetFileIconIndex(u"abc.sql"));
            const auto length = static_cast<std::uint16_t>(word[0] | word[1] << 8);
            std::vector<std::uint8_t> bytes(length & record_file::kLengthMask);
            // A file cut short inside a value ends the listing: no byte that was not read is
            // shown.
            if (!bytes.empty() && file.Read(bytes.data(), bytes.size()) != bytes.size())
                return true;
            if (column.m_nXType == sql_type::kBit && !bytes.empty())
                bytes[0] &=
                    column.m_nBitPos < 8 ? static_cast<std::uint8_t>(1u << column.m_nBitPos) : 0;
            const std::u16string text =
                bytes.empty() ? u"NULL"
                              : FormatColumnValue(bytes, column.m_nXType,
                                                  (length & record_file::kValueFileFlag) != 0,
                                                  column.m_nScale);
            ListSetLastRowText(list, static_cast<int>(i), OneLine(text));
        }
    }
}
