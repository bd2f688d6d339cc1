// The data-file road of Save: documents from the "AllDocs" record file, contents from the
// "AllDocStreams" record file (or an "AllDocs" "Content" column) and the value files they name.
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "DataViewer.h"
#include "DocumentSaver.h"
#include "DocumentTime.h"
#include "File64.h"
#include "RecordFile.h"
#include "RecordValueText.h"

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

// One row of a record file as read: per column its text (for the wanted columns) and where its
// value stands.
class CRecordRows {
public:
    CRecordRows(const CSqlTable& table, const std::vector<std::u16string>& textColumns)
        : m_TextColumns(textColumns) {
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
        m_Values.assign(m_Columns.size(), {});
        for (std::size_t i = 0; i < m_Columns.size(); ++i) {
            std::uint16_t word = 0;
            if (!ReadItemWord(m_File, word)) return false;
            m_Values[i] = {word, m_File.GetPosition()};
            if (!ReadItemBytes(m_File, word, m_Bytes)) return false;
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
    CStoredValue Value(int column) const { return m_Values[column]; }

private:
    std::vector<const CSqlColumn*> m_Columns;
    std::vector<std::u16string> m_TextColumns;
    CFileSwift m_File;
    bool m_bOpen = false;
    std::vector<std::u16string> m_Texts;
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

    bool Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        const std::uint64_t size = m_bValueFile ? m_ValueFile.GetSize() : m_Inline.size();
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

}  // namespace

bool CDocumentSaver::SaveFromDataFile(const CSqlDataContainer& container) {
    const CSqlTable* allDocs = FindTable(container, u"AllDocs");
    const CSqlTable* streams = FindTable(container, u"AllDocStreams");
    if (!allDocs) {
        m_Summary.m_bNoDocumentTable = true;
        return FinishSave(false);
    }

    // The documents, in the order of their rows.
    std::vector<CDataFileDocument> documents;
    CRecordRows docRows(
        *allDocs, {u"Id", u"DirName", u"LeafName", u"DocFlags", u"TimeLastModified", u"Size"});
    const int id = docRows.ColumnIndex(u"Id"), dirName = docRows.ColumnIndex(u"DirName"),
              leafName = docRows.ColumnIndex(u"LeafName"),
              docFlags = docRows.ColumnIndex(u"DocFlags"),
              modified = docRows.ColumnIndex(u"TimeLastModified"),
              size = docRows.ColumnIndex(u"Size"), content = docRows.ColumnIndex(u"Content");
    while (docRows.Next()) {
        if (PollStop()) return FinishSave(true);
        if (!IsDocumentFlagsText(docRows.Text(docFlags))) continue;
        CDataFileDocument document;
        document.strId = docRows.Text(id);
        document.strDirName = docRows.Text(dirName);
        document.strLeafName = docRows.Text(leafName);
        document.modified = ParseDocumentTime(docRows.Text(modified));
        document.nSize = WholeNumber(docRows.Text(size)).value_or(-1);
        if (content >= 0) document.content = docRows.Value(content);
        documents.push_back(std::move(document));
    }

    // The newest stream of every document: its value's place, not the value itself.
    std::unordered_map<std::u16string, CNewestStream> newest;
    std::optional<CRecordRows> streamRows;
    if (streams)
        streamRows.emplace(*streams, std::vector<std::u16string>{u"Id", u"InternalVersion"});
    const int streamId = streamRows ? streamRows->ColumnIndex(u"Id") : -1;
    const int version = streamRows ? streamRows->ColumnIndex(u"InternalVersion") : -1;
    const int streamContent = streamRows ? streamRows->ColumnIndex(u"Content") : -1;
    while (streamId >= 0 && streamContent >= 0 && streamRows->Next()) {
        if (PollStop()) return FinishSave(true);
        const std::u16string rowId = streamRows->Text(streamId);
        if (rowId == u"NULL") continue;
        const long long rowVersion = WholeNumber(streamRows->Text(version)).value_or(LLONG_MIN);
        // The first of equal versions stays.
        const auto [stream, added] = newest.try_emplace(rowId);
        if (added || rowVersion > stream->second.nVersion)
            stream->second = {rowVersion, streamRows->Value(streamContent)};
    }

    CFile64 docFile, streamFile;
    if (content >= 0) docFile.Open(allDocs->m_strRecordFile);
    if (!newest.empty()) streamFile.Open(streams->m_strRecordFile);
    BeginDocuments(documents.size());
    for (const CDataFileDocument& document : documents) {
        if (PollStop()) return FinishSave(true);
        const auto stream = newest.find(document.strId);
        const bool fromStream = stream != newest.end();
        if (!fromStream && !document.content) {
            SkipDocument(document, ESkipReason::NoContent);
        } else {
            const CStoredValue value = fromStream ? stream->second.content : *document.content;
            CStoredContent stored(fromStream ? streamFile : docFile, value);
            CEmptyContent empty;
            // A record file holds no bytes for NULL and for an empty value alike: the
            // document's size tells them apart where there is one.
            if (value.nWord == 0 && document.nSize != 0) {
                SkipDocument(document,
                             fromStream ? ESkipReason::UnreadableValue : ESkipReason::NoContent);
            } else if (value.nWord != 0 && !stored.Open()) {
                SkipDocument(document, ESkipReason::UnreadableValue);
            } else if (!SaveDocument(document, value.nWord == 0
                                                   ? static_cast<IDocumentContent&>(empty)
                                                   : stored)) {
                return FinishSave(true);
            }
        }
        DocumentDone();
    }
    return FinishSave(false);
}
