// The data-file road of Save: documents from the "AllDocs" record file, contents from the
// "AllDocStreams" record file (or an "AllDocs" "Content" column) and the value files they name.
#include <algorithm>
#include <climits>
#include <functional>
#include <unordered_map>

#include "AnsiCodePage.h"
#include "DataConversion.h"
#include "DataViewer.h"
#include "DocumentSaver.h"
#include "DocumentTime.h"
#include "File64.h"
#include "RecordFile.h"
#include "RecordValueText.h"
#include "SqlTypes.h"
#include "TextUtil.h"

namespace {

// Where a stored value stands in a record file: its length word and the offset of its bytes.
struct CStoredValue {
    std::uint16_t nWord = 0;
    std::uint64_t nOffset = 0;
};

struct CDataFileDocument : CSourceDocument {
    std::optional<CStoredValue> content;  // the "AllDocs" "Content" value, where there is one
};

// The newest stream of a document.
struct CNewestStream {
    long long nVersion = LLONG_MIN;
    CStoredValue content;
    bool bDamaged = false;  // a large value of its row is damaged
};

// A name as the database stores it: every character of a character value, a NUL among them,
// and the empty text for no value. Values of other types are taken as the views show them.
std::u16string StoredName(const RecordValue& value, const CSqlColumn& column) {
    if (value.bytes.empty()) return {};
    if (value.IsValueFile()) return ColumnValueText(value, column);
    switch (column.m_nXType) {
        case sql_type::kNVarChar:
        case sql_type::kNChar: {
            std::u16string name(value.bytes.size() / 2, u'\0');
            for (std::size_t i = 0; i < name.size(); ++i)
                name[i] = static_cast<char16_t>(value.bytes[2 * i] | value.bytes[2 * i + 1] << 8);
            return name;
        }
        case sql_type::kVarChar:
        case sql_type::kChar:
            return AnsiBytesToUtf16(value.bytes);
        default:
            return ColumnValueText(value, column);
    }
}

// The rows of a record file, one whole row at a time: the stored values of the wanted columns
// and where every value stands. Asks the saver's stop poll after every row.
class CRecordRows {
public:
    CRecordRows(const CSqlTable& table, const std::vector<std::u16string>& wantedColumns,
                StopCallback stop, void* stopContext)
        : m_Table(table) {
        for (const CSqlColumn& column : *table.m_pColumns) {
            m_Columns.push_back(&column);
            m_Wanted.push_back(std::find(wantedColumns.begin(), wantedColumns.end(),
                                         column.m_strName) != wantedColumns.end());
        }
        m_Bytes.resize(m_Columns.size());
        m_Values.resize(m_Columns.size());
        m_Rows.SetStopPoll(stop, stopContext, CRecordFileReader::EStopPoll::kAfterRow);
        m_bOpen = OpenTableRecords(m_Rows, table);
    }

    // The position of a column by name, or -1.
    int ColumnIndex(const std::u16string& name) const {
        for (std::size_t i = 0; i < m_Columns.size(); ++i)
            if (m_Columns[i]->m_strName == name) return static_cast<int>(i);
        return -1;
    }
    // Reads the next whole row; false when the rows have ended (a row cut short ends them) or
    // on a stop.
    bool Next() {
        if (!m_bOpen || m_Columns.empty()) return false;
        RecordValue value;
        while (m_Rows.Next(value)) {
            const std::size_t i = value.nColumn;
            m_Values[i] = {value.nWord, value.nOffset};
            if (m_Wanted[i]) m_Bytes[i].assign(value.bytes.begin(), value.bytes.end());
            if (i + 1 == m_Columns.size()) {
                ++m_nRow;
                return true;
            }
        }
        return false;
    }
    // Whether a large value of the row read last lost a part or came from a page failing its
    // checks, as the parse found.
    bool HasDamagedValue() const { return m_nRow > 0 && m_Table.HasDamagedValue(m_nRow - 1); }
    bool Stopped() const { return m_Rows.Stopped(); }

    // The text of a wanted column of the row ("NULL" for no value), empty for a missing column.
    std::u16string Text(int column) const {
        return column < 0 ? std::u16string() : ColumnValueText(Stored(column), *m_Columns[column]);
    }
    // The stored name of a wanted column of the row, empty for a missing column.
    std::u16string Name(int column) const {
        return column < 0 ? std::u16string() : StoredName(Stored(column), *m_Columns[column]);
    }
    // The whole number a wanted column holds: an integer column's number, a column of another
    // type read from its text; none for NULL and for a missing column.
    std::optional<long long> Number(int column) const {
        if (column < 0) return std::nullopt;
        if (IsIntegerType(m_Columns[column]->m_nXType))
            return CDataConversion::IntValue(m_Bytes[column]);
        return WholeNumber(Text(column));
    }
    // The document rule on a wanted "DocFlags" column; a missing column marks no document.
    bool IsDocument(int docFlags) const {
        return docFlags >= 0 && IsDocumentFlagsValue(Stored(docFlags), *m_Columns[docFlags]);
    }
    CStoredValue Value(int column) const { return m_Values[column]; }

private:
    RecordValue Stored(int column) const {
        return {m_Values[column].nWord, m_Bytes[column], static_cast<std::size_t>(column),
                m_Values[column].nOffset};
    }

    const CSqlTable& m_Table;
    // Rows read so far.
    std::uint64_t m_nRow = 0;
    std::vector<const CSqlColumn*> m_Columns;
    std::vector<bool> m_Wanted;
    CRecordFileReader m_Rows;
    bool m_bOpen = false;
    // The bytes of the wanted columns' values, and where every value stands.
    std::vector<std::vector<std::uint8_t>> m_Bytes;
    std::vector<CStoredValue> m_Values;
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
    std::optional<std::uint64_t> Length() const override { return Size(); }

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

// Whether a document is to be saved, by the texts the list shows of its "DirName" and
// "ParentId".
using DocumentFilter = std::function<bool(const std::u16string&, const std::u16string&)>;

// The documents among the "AllDocs" rows that the filter takes (all of them without a filter,
// and then no row's texts are made for it), in the order of the rows, each handed to `each` as
// it is read (none is held beyond its row) and counted; without `each` they are only counted.
// False on a stop or when `each` says stop.
bool ReadDocuments(const CSqlTable& allDocs, StopCallback stop, void* stopContext,
                   const DocumentFilter& selected,
                   const std::function<bool(const CDataFileDocument&)>& each, std::size_t& count) {
    CRecordRows rows(
        allDocs,
        {u"Id", u"DirName", u"ParentId", u"LeafName", u"DocFlags", u"TimeLastModified", u"Size"},
        stop, stopContext);
    const int id = rows.ColumnIndex(u"Id"), dirName = rows.ColumnIndex(u"DirName"),
              leafName = rows.ColumnIndex(u"LeafName"), docFlags = rows.ColumnIndex(u"DocFlags"),
              parentId = rows.ColumnIndex(u"ParentId"),
              modified = rows.ColumnIndex(u"TimeLastModified"), size = rows.ColumnIndex(u"Size"),
              content = rows.ColumnIndex(u"Content");
    count = 0;
    while (rows.Next()) {
        if (!rows.IsDocument(docFlags) ||
            (selected && !selected(OneLine(rows.Text(dirName)), OneLine(rows.Text(parentId)))))
            continue;
        ++count;
        if (!each) continue;
        CDataFileDocument document;
        document.strId = rows.Text(id);
        document.strDirName = rows.Name(dirName);
        document.strLeafName = rows.Name(leafName);
        document.modified = ParseDocumentTime(rows.Text(modified));
        document.size = DocumentSize(rows.Number(size));
        // A row read from a page that fails its checks may have any of its values wrong.
        document.bContentDamaged = rows.HasDamagedValue();
        if (content >= 0) document.content = rows.Value(content);
        if (!each(document)) return false;
    }
    return !rows.Stopped();
}

// Where the newest stream of every document id keeps its content (the place of the value, not
// the value); false on a stop.
bool ReadNewestStreams(const CSqlTable& streams, StopCallback stop, void* stopContext,
                       std::unordered_map<std::u16string, CNewestStream>& newest) {
    CRecordRows rows(streams, {u"Id", u"InternalVersion"}, stop, stopContext);
    const int id = rows.ColumnIndex(u"Id"), version = rows.ColumnIndex(u"InternalVersion"),
              content = rows.ColumnIndex(u"Content");
    while (id >= 0 && content >= 0 && rows.Next()) {
        const std::u16string rowId = rows.Text(id);
        if (rowId == u"NULL") continue;
        const long long rowVersion = rows.Number(version).value_or(LLONG_MIN);
        // The first of equal versions stays.
        const auto [stream, added] = newest.try_emplace(rowId);
        if (added || rowVersion > stream->second.nVersion)
            stream->second = {rowVersion, rows.Value(content), rows.HasDamagedValue()};
    }
    return !rows.Stopped();
}

}  // namespace

bool CDocumentSaver::CheckDataFileSource(const CSqlDataContainer& container) {
    const CSqlTable* allDocs = container.FindTable(u"AllDocs");
    const CSqlTable* streams = container.FindTable(u"AllDocStreams");
    // A table or column not found in a catalog not read whole may be there unnamed, lost with
    // the damage, or unread: never taken as absent from the database.
    const CParseReport& report = container.GetParseReport();
    const auto noteSourceNotReadWhole = [&] {
        m_Summary.m_strSourceNotReadWhole = Utf16ToUtf8(report.GetFileReason());
        m_Summary.m_bWorkFolderWasFull = report.GetWorkFolderFull().has_value();
    };
    // Nothing to save: the count is as far as it can go.
    const auto nothing = [this] {
        m_Summary.m_bCounted = true;
        return false;
    };
    if (!allDocs) {
        if (report.MayMissTables())
            noteSourceNotReadWhole();
        else
            m_Summary.m_bNoDocumentTable = true;
        return nothing();
    }
    const std::vector<std::u16string> notReadWhole = NoteTablesNotParsedWhole(container);
    // None of the documents' rows were read: what their columns are matters no more.
    if (report.RowsNotRead(u"AllDocs")) return nothing();
    // A column missing from the catalog is never taken as empty: no name, place or length of
    // a document is guessed.
    bool columns = HasColumns(*allDocs, {u"Id", u"DirName", u"LeafName", u"DocFlags", u"Size"});
    if (m_Selection && !m_Selection->parentIds.empty())
        columns = HasColumns(*allDocs, {u"ParentId"}) && columns;
    if (streams) columns = HasColumns(*streams, {u"Id", u"InternalVersion", u"Content"}) && columns;
    if (!columns) {
        if (report.MayMissTables())
            noteSourceNotReadWhole();
        else if (notReadWhole.empty())
            m_Summary.m_nDocumentTableRows = allDocs->GetRecords();
        // A name the damage left unreadable may be the one looked for: named, never taken.
        for (CMissingColumn& missing : m_Summary.m_MissingColumns)
            for (const CParseReport::DamagedName& damaged : report.GetDamagedNames())
                if (damaged.strKind == u"column" && damaged.strTable == missing.strTable)
                    missing.damagedNames.push_back({damaged.strRead, damaged.strWhere});
        return nothing();
    }
    NoteSourceInDoubt(container, notReadWhole);
    return true;
}

bool CDocumentSaver::SaveFromDataFile(const CSqlDataContainer& container) {
    if (!CheckDataFileSource(container)) return FinishSave(false);
    const CSqlTable* allDocs = container.FindTable(u"AllDocs");
    const CSqlTable* streams = container.FindTable(u"AllDocStreams");
    // Without ticked folders every document is saved: no filter.
    DocumentFilter selected;
    if (m_Selection)
        selected = [this](const std::u16string& dirName, const std::u16string& parentId) {
            return IsSelected(dirName, parentId);
        };
    // Where the streams were not all read, a document without one may well have had one.
    const auto isNotReadWhole = [&](const std::u16string& table) {
        return std::any_of(m_Summary.m_TablesNotReadWhole.begin(),
                           m_Summary.m_TablesNotReadWhole.end(),
                           [&](const CUnreadTable& unread) { return unread.strTable == table; });
    };
    const bool streamsNotReadWhole = isNotReadWhole(u"AllDocStreams");
    const bool docsNotReadWhole = isNotReadWhole(u"AllDocs");
    const auto skipWithoutStream = [&](const CDataFileDocument& document) {
        if (streamsNotReadWhole)
            SkipDocument(document, ESkipReason::TableNotReadWhole, "\"AllDocStreams\"");
        else
            SkipDocument(document, ESkipReason::NoContent);
    };
    // Memory stays flat in the number of documents: they are counted in a first reading of
    // the rows (for the progress range) and saved in a second, one row at a time; only the
    // place of each document's newest stream is held.
    std::unordered_map<std::u16string, CNewestStream> newest;
    std::size_t count = 0;
    if ((streams && !ReadNewestStreams(*streams, m_pStopCallback, m_pStopContext, newest)) ||
        !ReadDocuments(*allDocs, m_pStopCallback, m_pStopContext, selected, nullptr, count))
        return FinishSave(true);

    CFile64 docFile, streamFile;
    docFile.Open(allDocs->m_strRecordFile);
    if (!newest.empty()) streamFile.Open(streams->m_strRecordFile);
    BeginDocuments(count);
    const auto save = [&](const CDataFileDocument& document) {
        if (PollStop()) return false;
        const auto stream = newest.find(document.strId);
        const bool fromStream = stream != newest.end();
        if (!fromStream && !document.content) {
            skipWithoutStream(document);
            return true;
        }
        const CStoredValue value = fromStream ? stream->second.content : *document.content;
        CStoredContent stored(fromStream ? streamFile : docFile, value);
        CEmptyContent empty;
        bool saved = true;
        // A content whose length is not the document's "Size" is not the document: it is
        // skipped and named (by SaveDocument), whatever the parse said. From a table not read
        // whole it was most likely cut short with it.
        const bool notReadWhole = fromStream ? streamsNotReadWhole : docsNotReadWhole;
        CDataFileDocument marked = document;
        marked.bContentDamaged = document.bContentDamaged || (fromStream && stream->second.bDamaged);
        if (value.nWord != 0) {
            if (!stored.Open())
                SkipDocument(document, ESkipReason::UnreadableValue);
            else if (notReadWhole && SizeDifference(document, stored.Size()))
                SkipDocument(document, ESkipReason::TableNotReadWhole,
                             fromStream ? "\"AllDocStreams\"" : "\"AllDocs\"");
            else
                saved = SaveDocument(marked, stored);
        } else if (document.size == 0) {
            saved = SaveDocument(document, empty);
        } else {
            // A record file holds no bytes for NULL and for an empty value alike: a size above
            // 0 says the content was there.
            if (fromStream)
                SkipDocument(document, ESkipReason::UnreadableValue);
            else
                skipWithoutStream(document);
        }
        return saved;
    };
    std::size_t again = 0;
    return FinishSave(
        !ReadDocuments(*allDocs, m_pStopCallback, m_pStopContext, selected, save, again));
}
