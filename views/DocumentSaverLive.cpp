// The live road of Save: documents from "AllDocs", contents streamed in pieces from the newest
// row of "AllDocStreams" per document (or from an "AllDocs" "Content" column).
#include <algorithm>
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

// True when the field of the current row is NULL (a binary value has no text, so its text read
// succeeds only for NULL).
bool IsNullField(CADORecordset& recordset, const std::u16string& field) {
    std::u16string text;
    return recordset.GetFieldValue(field, text);
}

}  // namespace

bool CDocumentSaver::SaveFromLiveDatabase(const std::shared_ptr<COdbcConnection>& connection) {
    CADORecordset recordset;
    if (!connection || !recordset.Open(u"AllDocs", connection, CADORecordset::openTable)) {
        m_Summary.m_bNoDocumentTable = true;
        return FinishSave(false);
    }
    std::vector<CSourceDocument> documents;
    std::unordered_multimap<std::u16string, std::size_t> byId;
    for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext()) {
        if (PollStop()) return FinishSave(true);
        if (!IsDocumentFlagsText(FieldText(recordset, u"DocFlags"))) continue;
        CSourceDocument document{FieldText(recordset, u"Id"), FieldText(recordset, u"DirName"),
                                 FieldText(recordset, u"LeafName"),
                                 ParseDocumentTime(FieldText(recordset, u"TimeLastModified"))};
        byId.emplace(document.strId, documents.size());
        documents.push_back(std::move(document));
    }
    recordset.Close();
    BeginDocuments(documents.size());

    std::vector<bool> done(documents.size());
    // Writes the content field of the current row for the first document of that id not yet
    // done; a NULL content is left for the next source. False on a stop.
    auto saveRow = [&](const std::u16string& contentField) {
        const auto [first, last] = byId.equal_range(FieldText(recordset, u"Id"));
        for (auto it = first; it != last; ++it) {
            if (done[it->second]) continue;
            if (IsNullField(recordset, contentField)) return true;
            CFieldContent content(recordset, contentField);
            done[it->second] = true;
            if (!SaveDocument(documents[it->second], content)) return false;
            DocumentDone();
            return true;
        }
        return true;
    };
    // The content comes last in each query: some drivers read a row's columns in order only.
    const auto quote = [&](const std::u16string& name) {
        return connection->QuoteIdentifier(name);
    };
    const std::u16string newestStreams =
        u"SELECT s." + quote(u"Id") + u", s." + quote(u"Content") + u" FROM " +
        quote(u"AllDocStreams") + u" s WHERE s." + quote(u"InternalVersion") +
        u" = (SELECT MAX(m." + quote(u"InternalVersion") + u") FROM " + quote(u"AllDocStreams") +
        u" m WHERE m." + quote(u"Id") + u" = s." + quote(u"Id") + u")";
    const std::u16string docContents =
        u"SELECT " + quote(u"Id") + u", " + quote(u"Content") + u" FROM " + quote(u"AllDocs");
    for (const auto& query : {newestStreams, docContents}) {
        if (std::find(done.begin(), done.end(), false) == done.end()) break;
        if (!recordset.Open(query, connection, CADORecordset::openQuery)) continue;
        for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext()) {
            if (PollStop() || !saveRow(u"Content")) return FinishSave(true);
        }
        recordset.Close();
    }
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (done[i]) continue;
        SkipDocument(documents[i], ESkipReason::NoContent);
        DocumentDone();
    }
    return FinishSave(false);
}
