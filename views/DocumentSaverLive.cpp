// The live road of Save: documents from "AllDocs", contents streamed in pieces from the newest
// row of "AllDocStreams" per document (or from an "AllDocs" "Content" column).
#include <algorithm>
#include <functional>
#include <unordered_map>

#include "ADORecordset.h"
#include "DataViewer.h"
#include "DocumentSaver.h"
#include "DocumentTime.h"
#include "OdbcConnection.h"

namespace {

// A binary field of the recordset's current row, read in pieces.
class CFieldContent : public IDocumentContent {
public:
    CFieldContent(CADORecordset& recordset, std::u16string field)
        : m_Recordset(recordset), m_strField(std::move(field)) {}

    bool Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        bool isNull = false;
        return m_Recordset.GetFieldChunk(m_strField, buffer, got, isNull);
    }

private:
    CADORecordset& m_Recordset;
    std::u16string m_strField;
};

std::u16string FieldText(CADORecordset& recordset, const std::u16string& field) {
    std::u16string text;
    if (!recordset.GetFieldValue(field, text)) text.clear();
    return text;
}

// True when the field of the current row is NULL: a binary value has no text, so its text read
// succeeds only for NULL (and for a field of another type, which is read as empty or not at all).
bool IsNullField(CADORecordset& recordset, const std::u16string& field) {
    std::u16string text;
    return recordset.GetFieldValue(field, text) && text.empty();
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
                                 ParseDocumentTime(FieldText(allDocs, u"TimeLastModified"))};
        byId.emplace(document.strId, documents.size());
        documents.push_back(std::move(document));
    }
    return true;
}

// The queries that give documents' contents, in the order they are tried: the newest stream of
// each document, then the "Content" column of "AllDocs" where there is one. Every column is
// named through its table, so that no name can read as anything else, and the content comes
// last: some drivers read a row's columns in order only.
std::vector<std::u16string> ContentQueries(const COdbcConnection& connection,
                                           bool docsHaveContent) {
    const auto quote = [&](const std::u16string& name) { return connection.QuoteIdentifier(name); };
    std::vector<std::u16string> queries{
        u"SELECT s." + quote(u"Id") + u", s." + quote(u"Content") + u" FROM " +
        quote(u"AllDocStreams") + u" s WHERE s." + quote(u"InternalVersion") +
        u" = (SELECT MAX(m." + quote(u"InternalVersion") + u") FROM " + quote(u"AllDocStreams") +
        u" m WHERE m." + quote(u"Id") + u" = s." + quote(u"Id") + u")"};
    if (docsHaveContent)
        queries.push_back(u"SELECT d." + quote(u"Id") + u", d." + quote(u"Content") + u" FROM " +
                          quote(u"AllDocs") + u" d");
    return queries;
}

}  // namespace

bool CDocumentSaver::SaveFromLiveDatabase(const std::shared_ptr<COdbcConnection>& connection) {
    CADORecordset recordset;
    if (!connection || !recordset.Open(u"AllDocs", connection, CADORecordset::openTable)) {
        m_Summary.m_bNoDocumentTable = true;
        m_Summary.m_bCounted = true;
        return FinishSave(false);
    }
    // A column missing from the table is never taken as empty: no name or place is guessed.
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
    recordset.Close();
    BeginDocuments(documents.size());

    std::vector<bool> done(documents.size());
    for (const std::u16string& query : ContentQueries(*connection, docsHaveContent)) {
        if (std::find(done.begin(), done.end(), false) == done.end()) break;
        if (!recordset.Open(query, connection, CADORecordset::openQuery)) continue;
        for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext()) {
            if (PollStop()) return FinishSave(true);
            // The row serves the first document of its id not yet written, unless it holds
            // no content, which leaves the document to the next query.
            const auto [first, last] = byId.equal_range(FieldText(recordset, u"Id"));
            const auto open =
                std::find_if(first, last, [&](const auto& entry) { return !done[entry.second]; });
            if (open == last || IsNullField(recordset, u"Content")) continue;
            done[open->second] = true;
            CFieldContent content(recordset, u"Content");
            if (!SaveDocument(documents[open->second], content)) return FinishSave(true);
        }
        recordset.Close();
    }
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (done[i]) continue;
        SkipDocument(documents[i], ESkipReason::NoContent);
    }
    return FinishSave(false);
}
