#include "RecordValueText.h"

#include <algorithm>

#include "DataConversion.h"
#include "DataViewer.h"
#include "SqlTypes.h"
#include "TreePaths.h"

bool OpenTableRecords(CRecordFileReader& rows, const CSqlTable& table) {
    return !table.m_strRecordFile.empty() &&
           rows.Open(table.m_strRecordFile,
                     static_cast<std::size_t>(table.m_pColumns->GetItemCount()));
}

bool OpenTableRecords(CRecordFileReader& rows, const CSqlTable& table,
                      const CSqlDataContainer& container) {
    rows.SetStopPoll(container.m_pStopCallback, container.m_pStopContext,
                     CRecordFileReader::EStopPoll::kBeforeValue);
    return OpenTableRecords(rows, table);
}

std::u16string ColumnValueText(const RecordValue& value, const CSqlColumn& column) {
    if (value.bytes.empty()) return u"NULL";
    const bool inValueFile = value.IsValueFile();
    if (column.m_nXType == sql_type::kBit) {
        // Only the first byte tells a bit.
        const std::uint8_t bit =
            value.bytes[0] &
            (column.m_nBitPos < 8 ? static_cast<std::uint8_t>(1u << column.m_nBitPos) : 0);
        return CDataViewer::FormatColumnValue({&bit, 1}, column.m_nXType, inValueFile,
                                              column.m_nScale);
    }
    return CDataViewer::FormatColumnValue(value.bytes, column.m_nXType, inValueFile,
                                          column.m_nScale);
}

bool IsDocumentFlagsValue(const RecordValue& value, const CSqlColumn& column) {
    if (!IsIntegerType(column.m_nXType)) return IsDocumentFlagsText(ColumnValueText(value, column));
    return IsDocumentFlags(CDataConversion::IntValue(value.bytes).value_or(0));
}

std::u16string OneLine(std::u16string text) {
    // Every value read passes here: a plain loop, as find_first_of tests each character
    // against the set through a search of its own.
    if (std::none_of(text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\t'; }))
        return text;
    return ReplaceAll(ReplaceAll(std::move(text), u"\r\n", u" "), u"\t", u" ");
}
