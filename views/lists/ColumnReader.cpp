#include <algorithm>
#include <climits>

#include "DataViewer.h"
#include "RecordValueText.h"
#include "UseShGetFileInfo.h"

namespace {
// The decimal integer at the start of a text, as the C run time's wcstol reads it: leading
// blanks and a sign, digits up to the first other character; clamped to the long range.
long long LeadingInteger(const std::u16string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value > LLONG_MAX / 10 ? LLONG_MAX : value * 10 + (text[i] - u'0');
    value = negative ? -value : value;
    return std::max<long long>(LONG_MIN, std::min<long long>(LONG_MAX, value));
}
}  // namespace

bool IsDocumentFlags(long long docFlags) {
    constexpr long long kDocumentBits = 0x100 | 0x40;
    return (docFlags & kDocumentBits) == kDocumentBits;
}

bool IsDocumentFlagsText(const std::u16string& docFlags) {
    return IsDocumentFlags(
        docFlags == u"NULL" || docFlags == u"0" || docFlags.empty() ? 0 : LeadingInteger(docFlags));
}

bool RowMatchesKey(const StringArray& names, const StringArray& texts,
                   const std::u16string& keyValue, const std::u16string& keyColumn) {
    for (std::size_t i = 0; i < names.size() && i < texts.size(); ++i)
        if (names[i] == keyColumn && texts[i] == keyValue) return true;
    return false;
}

void ListAppendRow(CListCtrl& list, const std::u16string& text, int image) {
    const int position = list.GetItemCount();
    const int row = list.InsertItem(position, text, image);
    if (row >= 0) list.SetItemData(row, static_cast<std::uintptr_t>(row));
}

bool ListSetLastRowText(CListCtrl& list, int column, const std::u16string& text) {
    list.SetItemText(list.GetItemCount() - 1, column, text);
    return true;
}

bool CDataViewer::ReadTableColumns(const CSqlDataContainer& container, const CSqlTable* table,
                                   const StringArray& wanted, StringArray& output, CListCtrl* list,
                                   std::u16string keyValue, std::u16string keyColumn) {
    // Room made ahead: growing the output step by step would move every text collected so far,
    // again and again.
    return ReadColumns(
        container, table, wanted, list, keyValue, keyColumn,
        [&](std::size_t rows) { output.reserve(output.size() + rows * wanted.size()); },
        [&](std::span<std::u16string> row) {
            for (std::u16string& text : row)
                output.push_back(std::move(text));
        });
}

bool CDataViewer::ReadTableRows(const CSqlDataContainer& container, const CSqlTable* table,
                                const StringArray& wanted,
                                const std::function<void(std::size_t)>& reserve,
                                const std::function<void(std::span<std::u16string>)>& perRow) {
    return ReadColumns(container, table, wanted, nullptr, u"", u"", reserve, perRow);
}

bool CDataViewer::ReadColumns(const CSqlDataContainer& container, const CSqlTable* table,
                              const StringArray& wanted, CListCtrl* list,
                              const std::u16string& keyValue, const std::u16string& keyColumn,
                              const std::function<void(std::size_t)>& reserve,
                              const std::function<void(std::span<std::u16string>)>& perRow) {
    if (!table) return false;
    StringArray names;
    std::vector<const CSqlColumn*> columns;
    for (const CSqlColumn& column : *table->m_pColumns) {
        names.push_back(column.m_strName);
        columns.push_back(&column);
    }
    // Where each wanted column lies (the first column of its name), or none.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> wantedAt;
    for (const std::u16string& name : wanted)
        wantedAt.push_back(
            static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin()));
    for (std::size_t& at : wantedAt)
        if (at == names.size()) at = kNone;
    // Only the columns that make the result are rendered; the others are stepped over and read
    // as empty, which nothing looks at. "DocFlags" is read as the number it holds.
    std::vector<bool> rendered;
    for (const std::u16string& name : names)
        rendered.push_back(std::find(wanted.begin(), wanted.end(), name) != wanted.end() ||
                           (list && name == keyColumn));
    CRecordFileReader rows;
    if (!OpenTableRecords(rows, *table, container)) return false;
    if (columns.empty()) return true;  // rows of no columns hold nothing to read
    if (!list) {
        // Never more rows than the file can hold: a value takes at least its 2-byte length word.
        const std::uint64_t fileRows = rows.GetLength() / (2 * columns.size());
        reserve(static_cast<std::size_t>(std::min(table->GetRecords(), fileRows)));
    }
    // A text the row takes for the last time in its row is moved there, not copied.
    std::vector<bool> lastUse(wanted.size(), true);
    for (std::size_t j = 0; j < wanted.size(); ++j)
        for (std::size_t k = j + 1; k < wanted.size(); ++k)
            if (wantedAt[k] == wantedAt[j]) lastUse[j] = false;
    const CUseShGetFileInfo icons;
    StringArray texts(columns.size());
    StringArray row(list ? 0 : wanted.size());
    bool document = false;
    RecordValue value;
    // A file cut short inside a row ends the rows without it: no byte that was not read is used.
    while (rows.Next(value)) {
        const std::size_t i = value.nColumn;
        if (list && names[i] == u"DocFlags") document = IsDocumentFlagsValue(value, *columns[i]);
        if (rendered[i]) texts[i] = OneLine(ColumnValueText(value, *columns[i]));
        if (i + 1 < columns.size()) continue;
        const bool listed = list && document && RowMatchesKey(names, texts, keyValue, keyColumn);
        document = false;
        if (!list) {
            for (std::size_t j = 0; j < wanted.size(); ++j) {
                if (wantedAt[j] == kNone)
                    row[j].clear();
                else if (lastUse[j])
                    row[j] = std::move(texts[wantedAt[j]]);
                else
                    row[j] = texts[wantedAt[j]];
            }
            perRow(row);
            continue;
        }
        static const std::u16string missing;  // a wanted column the table lacks
        for (std::size_t j = 0; j < wanted.size(); ++j) {
            const std::u16string& text = wantedAt[j] == kNone ? missing : texts[wantedAt[j]];
            if (listed && j == 0) {
                ListAppendRow(*list, text, icons.GetFileIconIndex(text));
            } else if (listed) {
                if (wanted[j] == u"Type" && text == u"1")
                    list->SetItemImage(list->GetItemCount() - 1, icons.GetFolderIconIndex());
                ListSetLastRowText(*list, static_cast<int>(j), text);
            }
        }
    }
    return !rows.Stopped();
}
