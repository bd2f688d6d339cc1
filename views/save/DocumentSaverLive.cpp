// The live road of Save: documents from "AllDocs", contents streamed in pieces from the newest
// row of "AllDocStreams" per document (or from an "AllDocs" "Content" column).
#include <algorithm>
#include <climits>
#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "ADORecordset.h"
#include "DataViewer.h"
#include "DocumentSaver.h"
#include "DocumentTime.h"
#include "LiveDataViewer.h"
#include "LiveValuePieces.h"
#include "OdbcConnection.h"
#include "TextUtil.h"

namespace {

// A content above this size is not read in the stream's rows, which a driver may hold whole,
// but by its key in pieces of kContentPiece.
constexpr std::uint64_t kLargeContent = 16u << 20;
constexpr std::uint64_t kContentPiece = 8u << 20;
// The ids of the documents that one query looks up again.
constexpr std::size_t kIdsPerQuery = 200;

// The steps after the tables were read whose queries may fail, as the summary names them.
constexpr char kLookUpStep[] = "looking up again the documents left without content";
constexpr char kSizeStep[] =
    "reading again the documents whose content's length was not their \"Size\"";
constexpr char kDocumentContentsStep[] =
    "reading the contents of the \"Content\" column of \"AllDocs\"";

// How a reading of a document's content ended.
enum class ERead {
    Stopped,  // a stop came, or the disk was found full
    Done,     // written, skipped, or left to the next query
    Changed,  // it changed as it was read: nothing written, left to its caller
};

// The server's words on one line, as a skipped document's reason.
std::string OneLineAnswer(const CADORecordset& recordset) {
    return OneLineReason(FailureWords(recordset));
}

// Why a document was skipped when the table it is read from could not be read: the table, then
// the server's words.
std::string UnreadDetail(const std::u16string& table, const CADORecordset& failed) {
    return "\"" + Utf16ToUtf8(table) + "\": " + OneLineAnswer(failed);
}

// A binary field of the recordset's current row, read in pieces.
class CFieldContent : public IDocumentContent {
public:
    CFieldContent(CADORecordset& recordset, std::u16string field)
        : m_Recordset(recordset), m_strField(std::move(field)) {}

    bool Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        bool isNull = false;
        return m_Recordset.GetFieldChunk(m_strField, buffer, got, isNull);
    }
    std::string FailureText() const override { return OneLineAnswer(m_Recordset); }

private:
    CADORecordset& m_Recordset;
    std::u16string m_strField;
};

// True when the field of the current row is NULL: a binary value has no text, so its text read
// succeeds only for NULL (and for a field of another type, which is read as empty or not at all).
bool IsNullField(CADORecordset& recordset, const std::u16string& field) {
    std::u16string text;
    return recordset.GetFieldValue(field, text) && text.empty();
}

// A text as a string literal. A uniqueidentifier read in braces is given without them: the form
// every server compares it in.
std::u16string TextLiteral(std::u16string text) {
    if (text.size() == 38 && text.front() == u'{' && text.back() == u'}') text = text.substr(1, 36);
    std::u16string literal = u"'";
    for (const char16_t c : text) {
        literal += c;
        if (c == u'\'') literal += c;
    }
    return literal + u"'";
}

// The documents among the rows of an open "AllDocs" recordset that the filter takes (by the
// texts of their "DirName" and "ParentId"), with an index by id; false on a stop.
bool ReadDocuments(
    CADORecordset& allDocs, const std::function<bool()>& stop,
    const std::function<bool(const std::u16string&, const std::u16string&)>& selected,
    std::vector<CSourceDocument>& documents,
    std::unordered_multimap<std::u16string, std::size_t>& byId) {
    for (allDocs.MoveFirst(); !allDocs.IsEOF(); allDocs.MoveNext()) {
        if (stop()) return false;
        if (!IsDocumentFlagsText(FieldText(allDocs, u"DocFlags"))) continue;
        const std::u16string dirName = FieldText(allDocs, u"DirName");
        if (!selected(dirName, FieldText(allDocs, u"ParentId"))) continue;
        CSourceDocument document{FieldText(allDocs, u"Id"), dirName,
                                 FieldText(allDocs, u"LeafName"),
                                 ParseDocumentTime(FieldText(allDocs, u"TimeLastModified")),
                                 DocumentSize(WholeNumber(FieldText(allDocs, u"Size")))};
        byId.emplace(document.strId, documents.size());
        documents.push_back(std::move(document));
    }
    return true;
}

// The newest stream of a document, as a reading of the streams' keys finds it.
struct CNewestStream {
    long long nVersion = LLONG_MIN;
    std::u16string strVersion;
    // The length of its content; none for NULL, and where the server does not tell it.
    std::optional<std::uint64_t> length;
};
using NewestStreams = std::unordered_map<std::u16string, CNewestStream>;

// Keeps the stream of the current row of a reading of the streams' keys where it is the newest
// of its id so far; the first of equal versions stays.
void KeepNewest(CADORecordset& keys, const std::u16string& id, bool tellsLengths,
                NewestStreams& newest) {
    const std::u16string versionText = FieldText(keys, u"InternalVersion");
    const long long version = WholeNumber(versionText).value_or(LLONG_MIN);
    const auto [stream, added] = newest.try_emplace(id);
    if (!added && version <= stream->second.nVersion) return;
    stream->second = {version, versionText, std::nullopt};
    if (tellsLengths)
        stream->second.length = DocumentSize(WholeNumber(FieldText(keys, u"ContentLength")));
}

// What Save asks of the database, every column named through its table so that no name can
// read as anything else, and a content last: some drivers read a row's columns in order only.
class CContentQueries {
public:
    explicit CContentQueries(const COdbcConnection& connection)
        : m_Connection(connection), m_bSqlServer(connection.IsSqlServer()) {}

    std::u16string Quote(const std::u16string& name) const {
        return m_Connection.QuoteIdentifier(name);
    }
    bool TellsLengths() const { return m_bSqlServer; }
    // Every stream's key, and on SQL Server the length of its content: no content is read.
    std::u16string StreamKeys() const {
        std::u16string sql = u"SELECT s." + Quote(u"Id") + u", s." + Quote(u"InternalVersion");
        if (m_bSqlServer)
            sql += u", CAST(DATALENGTH(s." + Quote(u"Content") + u") AS int) AS " +
                   Quote(u"ContentLength");
        return sql + u" FROM " + Quote(u"AllDocStreams") + u" s";
    }
    // The keys of the streams of the documents of the ids, as StreamKeys.
    std::u16string StreamKeysOf(std::span<const std::u16string> ids) const {
        return StreamKeys() + IdAmong(u"s", ids);
    }
    // The ids among these that "AllDocs" holds.
    std::u16string DocumentIds(std::span<const std::u16string> ids) const {
        return u"SELECT d." + Quote(u"Id") + u" FROM " + Quote(u"AllDocs") + u" d" +
               IdAmong(u"d", ids);
    }
    // The ids, names and "Size" of the rows of the documents of the ids.
    std::u16string DocumentRows(std::span<const std::u16string> ids) const {
        return u"SELECT d." + Quote(u"Id") + u", d." + Quote(u"DirName") + u", d." +
               Quote(u"LeafName") + u", d." + Quote(u"Size") + u" FROM " + Quote(u"AllDocs") +
               u" d" + IdAmong(u"d", ids);
    }
    // Every stream with its content, but for those read by key: one reading of the table that
    // gives rows at once, whatever its size.
    std::u16string StreamContents() const {
        std::u16string sql = u"SELECT s." + Quote(u"Id") + u", s." + Quote(u"InternalVersion") +
                             u", s." + Quote(u"Content") + u" FROM " + Quote(u"AllDocStreams") +
                             u" s";
        if (m_bSqlServer)
            sql +=
                u" WHERE DATALENGTH(s." + Quote(u"Content") + u") <= " + DecimalText(kLargeContent);
        return sql;
    }
    std::u16string StreamValue() const { return u"s." + Quote(u"Content"); }
    // The streams' content column through its table, as READTEXT names it.
    std::u16string StreamTableColumn() const {
        return Quote(u"AllDocStreams") + u"." + Quote(u"Content");
    }
    // No row: only the description of the streams' content column.
    std::u16string StreamContentType() const {
        return u"SELECT " + StreamValue() + u" FROM " + Quote(u"AllDocStreams") + u" s WHERE 1 = 0";
    }
    // The content of the one stream of a document's id and version.
    std::u16string StreamContent(const std::u16string& id, long long version) const {
        return u"SELECT " + StreamValue() + StreamByKey(id, version);
    }
    // The one stream of a document's id and version.
    std::u16string StreamByKey(const std::u16string& id, long long version) const {
        return u" FROM " + Quote(u"AllDocStreams") + u" s WHERE s." + Quote(u"Id") + u" = " +
               TextLiteral(id) + u" AND s." + Quote(u"InternalVersion") + u" = " +
               AsciiToUtf16(std::to_string(version));
    }
    std::u16string DocumentContents() const {
        return u"SELECT d." + Quote(u"Id") + u", d." + Quote(u"Content") + u" FROM " +
               Quote(u"AllDocs") + u" d";
    }

private:
    std::u16string IdAmong(const std::u16string& table, std::span<const std::u16string> ids) const {
        std::u16string sql = u" WHERE " + table + u"." + Quote(u"Id") + u" IN (";
        for (const std::u16string& id : ids)
            sql += TextLiteral(id) + (&id == &ids.back() ? u")" : u", ");
        return sql;
    }

    const COdbcConnection& m_Connection;
    bool m_bSqlServer;
};

}  // namespace

bool CDocumentSaver::SaveFromLiveDatabase(const std::shared_ptr<COdbcConnection>& connection) {
    CADORecordset recordset;
    if (!connection || !recordset.Open(u"AllDocs", connection, CADORecordset::openTable)) {
        if (connection && !recordset.FoundNoTable())
            NoteUnreadTable(u"AllDocs", FailureWords(recordset));
        else
            m_Summary.m_bNoDocumentTable = true;
        m_Summary.m_bCounted = true;
        return FinishSave(false);
    }
    // A column missing from the table is never taken as empty: no name or place is guessed.
    // Without a "Size" column no length is checked.
    std::vector<const char16_t*> needed{u"Id", u"DirName", u"LeafName", u"DocFlags"};
    if (m_Selection && !m_Selection->parentIds.empty()) needed.push_back(u"ParentId");
    for (const char16_t* column : needed)
        if (!recordset.HasField(column)) m_Summary.m_MissingColumns.push_back({u"AllDocs", column});
    if (!m_Summary.m_MissingColumns.empty()) {
        m_Summary.m_bCounted = true;
        return FinishSave(false);
    }
    const bool docsHaveContent = recordset.HasField(u"Content");
    std::vector<CSourceDocument> documents;
    std::unordered_multimap<std::u16string, std::size_t> byId;
    if (!ReadDocuments(
            recordset, [this] { return PollStop(); },
            [this](const std::u16string& dirName, const std::u16string& parentId) {
                return IsSelected(dirName, parentId);
            },
            documents, byId))
        return FinishSave(true);
    // The documents read before a failure are saved; the summary names the table.
    if (recordset.HasFailed()) NoteUnreadTable(u"AllDocs", FailureWords(recordset));
    recordset.Close();
    BeginDocuments(documents.size());

    std::vector<bool> done(documents.size());
    const auto skip = [&](std::size_t i, ESkipReason reason, std::string detail) {
        done[i] = true;
        SkipDocument(documents[i], reason, std::move(detail));
    };
    // The document is skipped: the table its row or content is read from could not be read.
    const auto skipUnread = [&](std::size_t i, const std::u16string& table,
                                const CADORecordset& failed) {
        NoteUnreadTable(table, FailureWords(failed));
        skip(i, ESkipReason::TableNotReadWhole, UnreadDetail(table, failed));
    };
    // Every document not yet done is skipped: its content was not read.
    const auto skipRest = [&](const std::u16string& table, const CADORecordset& failed) {
        NoteUnreadTable(table, FailureWords(failed));
        const std::string why = UnreadDetail(table, failed);
        for (std::size_t i = 0; i < documents.size(); ++i)
            if (!done[i]) skip(i, ESkipReason::TableNotReadWhole, why);
    };
    // A query of a step after the tables were read failed: the step is named, never a table
    // that was read whole, and the documents it was to read are skipped with it.
    const auto failStep = [&](const std::string& step, const CADORecordset& failed,
                              std::span<const std::size_t> owed) {
        NoteFailedStep(step, FailureWords(failed));
        const std::string why = step + ": " + OneLineAnswer(failed);
        for (const std::size_t i : owed)
            skip(i, ESkipReason::StepFailed, why);
    };

    // Each document's newest stream, as the data-file road keeps it: a first reading of the
    // streams' keys, a second of their contents, with no aggregate the server must finish
    // before it answers.
    const CContentQueries queries(*connection);
    NewestStreams newest;
    const bool streamsOpen =
        recordset.Open(queries.StreamKeys(), connection, CADORecordset::openQuery);
    for (; streamsOpen && !recordset.IsEOF(); recordset.MoveNext()) {
        if (PollStop()) return FinishSave(true);
        const std::u16string id = FieldText(recordset, u"Id");
        if (byId.contains(id)) KeepNewest(recordset, id, queries.TellsLengths(), newest);
    }
    // Without a streams table there is no content but an "AllDocs" "Content" column.
    const bool hasStreams = !recordset.FoundNoTable();
    if (recordset.HasFailed() && hasStreams) {
        skipRest(u"AllDocStreams", recordset);
        newest.clear();
    }
    recordset.Close();

    const auto isLarge = [&](const CNewestStream& stream) {
        return stream.length && *stream.length > kLargeContent;
    };
    const auto holdsNoContent = [&](const CNewestStream& stream) {
        return queries.TellsLengths() && !stream.length;
    };
    // A content whose length was not its document's "Size" when it was read from a stream: the
    // document may have been checked in meanwhile, its "Size" and newest stream changing
    // together. It is read once more at the end.
    struct CSizeMismatch {
        std::size_t nDocument;
        std::uint64_t nLength;
        std::u16string strVersion;
    };
    std::vector<CSizeMismatch> mismatches;
    // A document's content read from a stream of the version, written unless its length is not
    // the document's "Size" or it changed while it was read: then it is left to its caller.
    const auto saveStream = [&](std::size_t i, const CSourceDocument& document,
                                IDocumentContent& content, const std::u16string& version) {
        done[i] = true;
        CLeftUnrecorded left;
        if (!SaveDocument(document, content, &left)) return ERead::Stopped;
        if (left.differingLength) mismatches.push_back({i, *left.differingLength, version});
        if (!left.bChanged) return ERead::Done;
        done[i] = false;
        return ERead::Changed;
    };
    // The row serves the first document of its id not yet written whose newest stream it is,
    // unless it holds no content, which leaves the document to the next query.
    const auto serve = [&](CADORecordset& rows, bool fromStreams) -> std::optional<std::size_t> {
        const auto [first, last] = byId.equal_range(FieldText(rows, u"Id"));
        const std::u16string version =
            fromStreams ? FieldText(rows, u"InternalVersion") : std::u16string();
        const auto open = std::find_if(first, last, [&](const auto& entry) {
            if (done[entry.second]) return false;
            if (!fromStreams) return true;
            const auto stream = newest.find(entry.first);
            return stream != newest.end() && stream->second.strVersion == version;
        });
        if (open == last || IsNullField(rows, u"Content")) return std::nullopt;
        return open->second;
    };
    // The type of the streams' content column, as the reading of their contents describes it.
    std::u16string contentType;
    // The contents of the streams' rows, or of the "Content" column of "AllDocs": a failure of
    // the first is one of the table "AllDocStreams", of the second a step after "AllDocs" was
    // read. False on a stop.
    const auto readContents = [&](bool fromStreams) {
        const std::u16string table = fromStreams ? u"AllDocStreams" : u"AllDocs";
        // A query that fails to open owes every document it would have served.
        recordset.Open(fromStreams ? queries.StreamContents() : queries.DocumentContents(),
                       connection, CADORecordset::openQuery);
        if (fromStreams) contentType = recordset.GetFieldType(u"Content");
        for (; !recordset.IsEOF(); recordset.MoveNext()) {
            if (PollStop()) return false;
            const std::optional<std::size_t> i = serve(recordset, fromStreams);
            if (!i) continue;
            CFieldContent content(recordset, u"Content");
            if (fromStreams) {
                if (saveStream(*i, documents[*i], content,
                               FieldText(recordset, u"InternalVersion")) == ERead::Stopped)
                    return false;
            } else {
                done[*i] = true;
                if (!SaveDocument(documents[*i], content)) return false;
            }
            if (recordset.HasFailed() && fromStreams)
                NoteUnreadTable(table, FailureWords(recordset));
            else if (recordset.HasFailed())
                NoteFailedStep(kDocumentContentsStep, FailureWords(recordset));
        }
        // The documents the failed reading still owed are not "without content".
        if (recordset.HasFailed()) {
            std::vector<std::size_t> owed;
            for (const auto& [id, i] : byId) {
                const auto stream = newest.find(id);
                if (!done[i] &&
                    (!fromStreams || (stream != newest.end() && !isLarge(stream->second) &&
                                      !holdsNoContent(stream->second))))
                    owed.push_back(i);
            }
            if (fromStreams) {
                NoteUnreadTable(table, FailureWords(recordset));
                const std::string why = UnreadDetail(table, recordset);
                for (const std::size_t i : owed)
                    skip(i, ESkipReason::TableNotReadWhole, why);
            } else {
                failStep(kDocumentContentsStep, recordset, owed);
            }
        }
        recordset.Close();
        return true;
    };
    if (!newest.empty() && !readContents(true)) return FinishSave(true);

    // The version of each document's newest stream found without content when it was read by
    // its key.
    std::vector<std::u16string> emptyVersion(documents.size());
    // Asked of the server once, when the first large content is read.
    std::optional<CValueReading> valueReading;
    // A document's content read from the stream given, its newest one now: a large content by
    // its key, in pieces. Where the server tells no lengths and the stream holds no content, the
    // document is left to the next query, as the streams' rows leave it. A content that changed
    // between the reading of its key and of its content, or while it was read, is listed as
    // changed during the save unless the caller reads it again.
    const auto readStream = [&](std::size_t i, const CSourceDocument& document,
                                const CNewestStream& stream, bool readAgain) {
        const auto changed = [&](std::string how) {
            if (readAgain) return ERead::Changed;
            skip(i, ESkipReason::ChangedDuringSave, std::move(how));
            return ERead::Done;
        };
        if (isLarge(stream)) {
            if (!valueReading)
                valueReading = ValueReadingOn(connection, contentType, queries.StreamContentType());
            CKeyedContent content(connection, queries.StreamValue(), queries.StreamTableColumn(),
                                  queries.StreamByKey(document.strId, stream.nVersion),
                                  *stream.length, kContentPiece, *valueReading);
            const ERead read = saveStream(i, document, content, stream.strVersion);
            if (content.Failed())
                NoteUnreadTable(u"AllDocStreams", Utf8ToUtf16(content.FailureText()));
            return read == ERead::Changed ? changed(content.FailureText()) : read;
        }
        recordset.Open(queries.StreamContent(document.strId, stream.nVersion), connection,
                       CADORecordset::openQuery);
        ERead read = ERead::Done;
        if (recordset.HasFailed()) {
            skipUnread(i, u"AllDocStreams", recordset);
        } else if (recordset.IsEOF()) {
            read = changed("its stream was not there any more");
        } else if (!IsNullField(recordset, u"Content")) {
            CFieldContent content(recordset, u"Content");
            read = saveStream(i, document, content, stream.strVersion);
            if (recordset.HasFailed()) NoteUnreadTable(u"AllDocStreams", FailureWords(recordset));
        } else {
            emptyVersion[i] = stream.strVersion;
        }
        recordset.Close();
        return read;
    };
    // A document read by its key: its newest stream as it is now. One with no stream any more
    // changed or was removed during the save: it is never taken as one without content. One
    // that changed as it was read is read again from its newest stream, once where readAgain.
    const auto readByKey = [&](std::size_t i, const CSourceDocument& document, bool readAgain) {
        for (;; readAgain = false) {
            NewestStreams now;
            recordset.Open(queries.StreamKeysOf({&document.strId, 1}), connection,
                           CADORecordset::openQuery);
            for (; !recordset.IsEOF(); recordset.MoveNext())
                KeepNewest(recordset, document.strId, queries.TellsLengths(), now);
            if (recordset.HasFailed()) {
                skipUnread(i, u"AllDocStreams", recordset);
                return true;
            }
            recordset.Close();
            const auto stream = now.find(document.strId);
            if (stream == now.end() || holdsNoContent(stream->second)) {
                skip(i, ESkipReason::ChangedDuringSave,
                     stream == now.end() ? "its stream was not there any more"
                                         : "its content was not there any more");
                return true;
            }
            const ERead read = readStream(i, document, stream->second, readAgain);
            if (read != ERead::Changed) return read == ERead::Done;
        }
    };
    // A document the streams' rows did not serve is read by its key: one whose newest stream
    // changed on the server since its key was read (a version replaced, or added and the older
    // ones deleted), and a large one, read here for the first time and so read again once where
    // it changes as it is read. False on a stop.
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const auto stream = newest.find(documents[i].strId);
        if (done[i] || stream == newest.end() || holdsNoContent(stream->second)) continue;
        if (PollStop() || !readByKey(i, documents[i], isLarge(stream->second)))
            return FinishSave(true);
    }

    if (docsHaveContent && std::find(done.begin(), done.end(), false) != done.end() &&
        !readContents(false))
        return FinishSave(true);

    // The newest streams of the ids as they are now, in one query; false when it failed, the
    // step named and the documents of the batch skipped with it.
    const auto readNewestOf = [&](std::span<const std::u16string> ids, const char* step,
                                  std::span<const std::size_t> batch, NewestStreams& now) {
        recordset.Open(queries.StreamKeysOf(ids), connection, CADORecordset::openQuery);
        for (; !recordset.IsEOF(); recordset.MoveNext())
            KeepNewest(recordset, FieldText(recordset, u"Id"), queries.TellsLengths(), now);
        const bool read = !recordset.HasFailed();
        if (!read) failStep(step, recordset, batch);
        recordset.Close();
        return read;
    };
    // A document left without content may have changed since its keys were read: one whose row
    // is gone changed or was removed during the save, one with a stream with content now is read
    // by its key. Their ids are looked up in batches, two queries to a batch, so that many
    // documents without content cost few queries.
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < documents.size(); ++i)
        if (!done[i]) left.push_back(i);
    for (std::size_t from = 0; from < left.size(); from += kIdsPerQuery) {
        const std::span batch =
            std::span(left).subspan(from, std::min(kIdsPerQuery, left.size() - from));
        std::vector<std::u16string> ids;
        for (const std::size_t i : batch)
            ids.push_back(documents[i].strId);
        std::unordered_set<std::u16string> present;
        recordset.Open(queries.DocumentIds(ids), connection, CADORecordset::openQuery);
        for (; !recordset.IsEOF(); recordset.MoveNext())
            present.insert(FieldText(recordset, u"Id"));
        if (recordset.HasFailed()) {
            failStep(kLookUpStep, recordset, batch);
            recordset.Close();
            continue;
        }
        recordset.Close();
        NewestStreams now;
        if (hasStreams && !readNewestOf(ids, kLookUpStep, batch, now)) continue;
        for (const std::size_t i : batch) {
            if (PollStop()) return FinishSave(true);
            const auto stream = now.find(documents[i].strId);
            if (!present.contains(documents[i].strId)) {
                skip(i, ESkipReason::ChangedDuringSave, "its row was not there any more");
                continue;
            }
            if (stream == now.end() || holdsNoContent(stream->second) ||
                stream->second.strVersion == emptyVersion[i])
                continue;
            const ERead read = readStream(i, documents[i], stream->second, true);
            if (read == ERead::Stopped ||
                (read == ERead::Changed && !readByKey(i, documents[i], false)))
                return FinishSave(true);
        }
    }

    // A content whose length was not its document's "Size" may belong to a document checked in
    // meanwhile, its "Size" and newest stream changing together. Its row and its streams' keys
    // are read again, a batch of ids to a query each: where nothing changed it is listed as a
    // content that is not its document, with no second reading of it; where the row's "Size" now
    // is its newest stream's length, that stream is read and written if they still agree; it is
    // listed as changed during the save where its row went or moved, or its row or stream
    // changed otherwise. A server that tells no lengths has its contents read again to know
    // theirs. A reading again that differs too is taken off the end of the list at once.
    const std::size_t firstReadings = mismatches.size();
    for (std::size_t from = 0; from < firstReadings; from += kIdsPerQuery) {
        const std::size_t to = std::min(firstReadings, from + kIdsPerQuery);
        std::vector<std::size_t> batch;
        std::vector<std::u16string> ids;
        for (std::size_t m = from; m < to; ++m) {
            batch.push_back(mismatches[m].nDocument);
            ids.push_back(documents[mismatches[m].nDocument].strId);
        }
        std::unordered_multimap<std::u16string, CSourceDocument> rows;
        recordset.Open(queries.DocumentRows(ids), connection, CADORecordset::openQuery);
        for (; !recordset.IsEOF(); recordset.MoveNext())
            rows.emplace(FieldText(recordset, u"Id"),
                         CSourceDocument{{},
                                         FieldText(recordset, u"DirName"),
                                         FieldText(recordset, u"LeafName"),
                                         std::nullopt,
                                         DocumentSize(WholeNumber(FieldText(recordset, u"Size")))});
        if (recordset.HasFailed()) {
            failStep(kSizeStep, recordset, batch);
            recordset.Close();
            continue;
        }
        recordset.Close();
        NewestStreams now;
        if (!readNewestOf(ids, kSizeStep, batch, now)) continue;
        for (std::size_t m = from; m < to; ++m) {
            if (PollStop()) return FinishSave(true);
            const CSizeMismatch mismatch = mismatches[m];
            const std::size_t i = mismatch.nDocument;
            CSourceDocument document = documents[i];
            const auto [first, last] = rows.equal_range(document.strId);
            const auto row = std::find_if(first, last, [&](const auto& entry) {
                return entry.second.strDirName == document.strDirName &&
                       entry.second.strLeafName == document.strLeafName;
            });
            if (row == last) {
                skip(i, ESkipReason::ChangedDuringSave,
                     first == last
                         ? "its row was not there any more"
                         : "it was moved to \"" + Utf16ToUtf8(DocumentPath(first->second)) + "\"");
                continue;
            }
            document.size = row->second.size;
            const auto stream = now.find(document.strId);
            if (stream == now.end() || holdsNoContent(stream->second)) {
                skip(i, ESkipReason::ChangedDuringSave,
                     stream == now.end() ? "its stream was not there any more"
                                         : "its content was not there any more");
                continue;
            }
            const CNewestStream& newestNow = stream->second;
            const bool changed = document.size != documents[i].size ||
                                 newestNow.strVersion != mismatch.strVersion ||
                                 (newestNow.length && *newestNow.length != mismatch.nLength);
            // Where nothing changed the length still differs, as it did when first read: the
            // content is not its document, and is not read again.
            if (const std::optional<std::string> difference =
                    newestNow.length ? SizeDifference(document, *newestNow.length) : std::nullopt) {
                skip(i, changed ? ESkipReason::ChangedDuringSave : ESkipReason::SizeDiffers,
                     *difference);
                continue;
            }
            const std::size_t before = mismatches.size();
            const ERead read = readStream(i, document, newestNow, false);
            if (read == ERead::Stopped) return FinishSave(true);
            if (mismatches.size() == before) continue;
            const CSizeMismatch again = mismatches.back();
            mismatches.pop_back();
            const bool changedAgain = changed || again.strVersion != mismatch.strVersion ||
                                      again.nLength != mismatch.nLength;
            skip(i, changedAgain ? ESkipReason::ChangedDuringSave : ESkipReason::SizeDiffers,
                 *SizeDifference(document, again.nLength));
        }
    }

    for (std::size_t i = 0; i < documents.size(); ++i)
        if (!done[i]) skip(i, ESkipReason::NoContent, {});
    return FinishSave(false);
}
