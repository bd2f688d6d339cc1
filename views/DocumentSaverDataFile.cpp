// The data-file road of Save: documents from the "AllDocs" record file, contents from the
// "AllDocStreams" record file (or an "AllDocs" "Content" column) and the value files they name.
#include <algorithm>
#include <climits>
#include <functional>
#include <unordered_map>

#include "AnsiCodePage.h"
#include "DataViewer.h"
#include "DocumentSaver.h"
#include "DocumentTime.h"
#include "File64.h"
#include "RecordFile.h"
#include "RecordValueText.h"
#include "SqlTypes.h"

namespace {

// Where a stored value stands in a record file: its length word and the offset of its bytes.
struct CStoredValue {
    std::uint16_t nWord = 0;
    std::uint64_t nOffset = 0;
};

struct CDataFileDocument : CSourceDocument {
    std::optional<CStoredValue> content;  // the "AllDocs" "Content" value, where there is one
    long long nSize = -1;                 // "Size", when it reads as a number
};

// The newest stream of a document.
struct CNewestStream {
    long long nVersion = LLONG_MIN;
    CStoredValue content;
};

const CSqlTable* FindTable(const CSqlDataContainer& container, const std::u16string& name) {
    return dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(name));
}

// A whole decimal number, or none.
std::optional<long long> WholeNumber(const std::u16string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::size_t i = text[0] == u'-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
        value = value * 10 + (text[i] - u'0');
    }
    return text[0] == u'-' ? -value : value;
}

// A name as the database stores it: every character of a character value, a NUL among them,
// and the empty text for no value. Values of other types are taken as the views show them.
std::u16string StoredName(std::vector<std::uint8_t>& bytes, std::uint16_t word,
                          const CSqlColumn& column) {
    if (bytes.empty()) return {};
    if (word & record_file::kValueFileFlag) return ColumnValueText(bytes, word, column);
    switch (column.m_nXType) {
        case sql_type::kNVarChar:
        case sql_type::kNChar: {
            std::u16string name(bytes.size() / 2, u'\0');
            for (std::size_t i = 0; i < name.size(); ++i)
                name[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            return name;
        }
        case sql_type::kVarChar:
        case sql_type::kChar:
            return AnsiBytesToUtf16(bytes);
        default:
            return ColumnValueText(bytes, word, column);
    }
}

// One row of a record file as read: per column its text (for the wanted columns), its stored
// name (for the name columns) and where its value stands.
class CRecordRows {
public:
    CRecordRows(const CSqlTable& table, const std::vector<std::u16string>& textColumns,
                const std::vector<std::u16string>& nameColumns = {})
        : m_TextColumns(textColumns), m_NameColumns(nameColumns) {
        for (const CSqlColumn& column : *table.m_pColumns)
            m_Columns.push_back(&column);
        m_bOpen = !table.m_strRecordFile.empty() && m_File.Open(table.m_strRecordFile);
    }

    bool IsOpen() const { return m_bOpen; }
    // The position of a column by name, or -1.
    int ColumnIndex(const std::u16string& name) const {
        for (std::size_t i = 0; i < m_Columns.size(); ++i)
            if (m_Columns[i]->m_strName == name) return static_cast<int>(i);
        return -1;
    }
    // Reads the next whole row; false when the rows have ended (a row cut short ends them).
    bool Next() {
        if (!m_bOpen || m_Columns.empty()) return false;
        m_Texts.assign(m_Columns.size(), {});
        m_Names.assign(m_Columns.size(), {});
        m_Values.assign(m_Columns.size(), {});
        for (std::size_t i = 0; i < m_Columns.size(); ++i) {
            std::uint16_t word = 0;
            if (!ReadItemWord(m_File, word)) return false;
            m_Values[i] = {word, m_File.GetPosition()};
            if (!ReadItemBytes(m_File, word, m_Bytes)) return false;
            for (const std::u16string& name : m_NameColumns)
                if (m_Columns[i]->m_strName == name)
                    m_Names[i] = StoredName(m_Bytes, word, *m_Columns[i]);
            for (const std::u16string& name : m_TextColumns)
                if (m_Columns[i]->m_strName == name)
                    m_Texts[i] = ColumnValueText(m_Bytes, word, *m_Columns[i]);
        }
        return true;
    }
    // The text of a wanted column of the row ("NULL" for no value), empty for a missing column.
    std::u16string Text(int column) const {
        return column < 0 ? std::u16string() : m_Texts[column];
    }
    // The stored name of a name column of the row, empty for a missing column.
    std::u16string Name(int column) const {
        return column < 0 ? std::u16string() : m_Names[column];
    }
    CStoredValue Value(int column) const { return m_Values[column]; }

private:
    std::vector<const CSqlColumn*> m_Columns;
    std::vector<std::u16string> m_TextColumns;
    std::vector<std::u16string> m_NameColumns;
    CFileSwift m_File;
    bool m_bOpen = false;
    std::vector<std::u16string> m_Texts;
    std::vector<std::u16string> m_Names;
    std::vector<CStoredValue> m_Values;
    std::vector<std::uint8_t> m_Bytes;
};

// A value of a record file, read from the file itself or from the value file it names.
class CStoredContent : public IDocumentContent {
public:
    CStoredContent(CFile64& recordFile, CStoredValue value)
        : m_RecordFile(recordFile), m_Value(value) {}

    // Reads a value held in the record file, or opens the value file; false when neither can
    // be read.
    bool Open() {
        std::vector<std::uint8_t> bytes(m_Value.nWord & record_file::kLengthMask);
        if (!m_RecordFile.ReadAt(m_Value.nOffset, bytes.data(), bytes.size())) return false;
        if (!(m_Value.nWord & record_file::kValueFileFlag)) {
            m_Inline = std::move(bytes);
            return true;
        }
        RecordItem item{m_Value.nWord, std::move(bytes)};
        m_bValueFile = m_ValueFile.Open(item.ValueFilePath());
        return m_bValueFile;
    }

    // After an Open: the length of the value.
    std::uint64_t Size() const { return m_bValueFile ? m_ValueFile.GetSize() : m_Inline.size(); }

    bool Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        const std::uint64_t size = Size();
        got = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - m_nRead));
        if (got == 0) return true;
        if (m_bValueFile) {
            if (!m_ValueFile.ReadAt(m_nRead, buffer.data(), got)) return false;
        } else {
            std::copy_n(m_Inline.begin() + static_cast<std::ptrdiff_t>(m_nRead), got,
                        buffer.begin());
        }
        m_nRead += got;
        return true;
    }

private:
    CFile64& m_RecordFile;
    CStoredValue m_Value;
    std::vector<std::uint8_t> m_Inline;
    CFile64 m_ValueFile;
    bool m_bValueFile = false;
    std::uint64_t m_nRead = 0;
};

// No bytes at all.
class CEmptyContent : public IDocumentContent {
public:
    bool Read(std::span<std::uint8_t>, std::size_t& got) override {
        got = 0;
        return true;
    }
};

using StopPoll = std::function<bool()>;
// Whether a document is to be saved, by the texts the list shows of its "DirName" and
// "ParentId".
using DocumentFilter = std::function<bool(const std::u16string&, const std::u16string&)>;

// The documents among the "AllDocs" rows that the filter takes, in the order of the rows; false
// on a stop.
bool ReadDocuments(const CSqlTable& allDocs, const StopPoll& stop, const DocumentFilter& selected,
                   std::vector<CDataFileDocument>& documents) {
    CRecordRows rows(allDocs,
                     {u"Id", u"DirName", u"ParentId", u"DocFlags", u"TimeLastModified", u"Size"},
                     {u"DirName", u"LeafName"});
    const int id = rows.ColumnIndex(u"Id"), dirName = rows.ColumnIndex(u"DirName"),
              leafName = rows.ColumnIndex(u"LeafName"), docFlags = rows.ColumnIndex(u"DocFlags"),
              parentId = rows.ColumnIndex(u"ParentId"),
              modified = rows.ColumnIndex(u"TimeLastModified"), size = rows.ColumnIndex(u"Size"),
              content = rows.ColumnIndex(u"Content");
    while (rows.Next()) {
        if (stop()) return false;
        if (!IsDocumentFlagsText(rows.Text(docFlags)) ||
            !selected(OneLine(rows.Text(dirName)), OneLine(rows.Text(parentId))))
            continue;
        CDataFileDocument document;
        document.strId = rows.Text(id);
        document.strDirName = rows.Name(dirName);
        document.strLeafName = rows.Name(leafName);
        document.modified = ParseDocumentTime(rows.Text(modified));
        document.nSize = WholeNumber(rows.Text(size)).value_or(-1);
        if (content >= 0) document.content = rows.Value(content);
        documents.push_back(std::move(document));
    }
    return true;
}

// Where the newest stream of every document id keeps its content (the place of the value, not
// the value); false on a stop.
bool ReadNewestStreams(const CSqlTable& streams, const StopPoll& stop,
                       std::unordered_map<std::u16string, CNewestStream>& newest) {
    CRecordRows rows(streams, {u"Id", u"InternalVersion"});
    const int id = rows.ColumnIndex(u"Id"), version = rows.ColumnIndex(u"InternalVersion"),
              content = rows.ColumnIndex(u"Content");
    while (id >= 0 && content >= 0 && rows.Next()) {
        if (stop()) return false;
        const std::u16string rowId = rows.Text(id);
        if (rowId == u"NULL") continue;
        const long long rowVersion = WholeNumber(rows.Text(version)).value_or(LLONG_MIN);
        // The first of equal versions stays.
        const auto [stream, added] = newest.try_emplace(rowId);
        if (added || rowVersion > stream->second.nVersion)
            stream->second = {rowVersion, rows.Value(content)};
    }
    return true;
}

}  // namespace

bool CDocumentSaver::SaveFromDataFile(const CSqlDataContainer& container) {
    const CSqlTable* allDocs = FindTable(container, u"AllDocs");
    const CSqlTable* streams = FindTable(container, u"AllDocStreams");
    if (!allDocs) {
        m_Summary.m_bNoDocumentTable = true;
        return FinishSave(false);
    }
    const StopPoll stop = [this] { return PollStop(); };
    const DocumentFilter selected = [this](const std::u16string& dirName,
                                           const std::u16string& parentId) {
        return IsSelected(dirName, parentId);
    };
    const std::vector<std::u16string> notReadWhole = SaveTablesNotReadWhole(container);
    // Where the streams were not all read, a document without one may well have had one.
    const auto isNotReadWhole = [&](const std::u16string& table) {
        return std::find(notReadWhole.begin(), notReadWhole.end(), table) != notReadWhole.end();
    };
    const bool streamsNotReadWhole = isNotReadWhole(u"AllDocStreams");
    const bool docsNotReadWhole = isNotReadWhole(u"AllDocs");
    const auto skipWithoutStream = [&](const CDataFileDocument& document) {
        if (streamsNotReadWhole)
            SkipDocument(document, ESkipReason::TableNotReadWhole, "\"AllDocStreams\"");
        else
            SkipDocument(document, ESkipReason::NoContent);
    };
    std::vector<CDataFileDocument> documents;
    std::unordered_map<std::u16string, CNewestStream> newest;
    if (!ReadDocuments(*allDocs, stop, selected, documents) ||
        (streams && !ReadNewestStreams(*streams, stop, newest)))
        return FinishSave(true);

    CFile64 docFile, streamFile;
    if (!documents.empty() && documents.front().content) docFile.Open(allDocs->m_strRecordFile);
    if (!newest.empty()) streamFile.Open(streams->m_strRecordFile);
    BeginDocuments(documents.size());
    for (const CDataFileDocument& document : documents) {
        if (PollStop()) return FinishSave(true);
        const auto stream = newest.find(document.strId);
        const bool fromStream = stream != newest.end();
        if (!fromStream && !document.content) {
            skipWithoutStream(document);
            DocumentDone();
            continue;
        }
        const CStoredValue value = fromStream ? stream->second.content : *document.content;
        CStoredContent stored(fromStream ? streamFile : docFile, value);
        CEmptyContent empty;
        bool saved = true;
        // A table not read whole may have kept a value cut short: one whose length is not the
        // document's size is not written as if it were the document.
        const bool notReadWhole = fromStream ? streamsNotReadWhole : docsNotReadWhole;
        if (value.nWord != 0) {
            if (!stored.Open())
                SkipDocument(document, ESkipReason::UnreadableValue);
            else if (notReadWhole && document.nSize >= 0 &&
                     stored.Size() != static_cast<std::uint64_t>(document.nSize))
                SkipDocument(document, ESkipReason::TableNotReadWhole,
                             fromStream ? "\"AllDocStreams\"" : "\"AllDocs\"");
            else
                saved = SaveDocument(document, stored);
        } else if (document.nSize == 0) {
            saved = SaveDocument(document, empty);
        } else {
            // A record file holds no bytes for NULL and for an empty value alike: a size above
            // 0 says the content was there.
            if (fromStream)
                SkipDocument(document, ESkipReason::UnreadableValue);
            else
                skipWithoutStream(document);
        }
        if (!saved) return FinishSave(true);
        DocumentDone();
    }
    return FinishSave(false);
}
