/*
 * Writes source documents into the destination folder and records what happened in a summary. A
 * save road calls BeginDocuments with the count, then SaveDocument or SkipDocument for each
 * document followed by DocumentDone, and ends with FinishSave. SaveDocument makes the document's
 * folders, copies the content through the fixed m_Piece buffer into a temporary CDocumentFile and
 * commits it under a free name; the naming state the commit ends with carries over to the next
 * document's file. FinishSave stores the summary text as a file at the destination root.
 */
#include "DocumentSaver.h"

#include <algorithm>
#include <climits>

#include "DocumentNames.h"
#include "TextUtil.h"

CDocumentSaver::CDocumentSaver(const std::u16string& destination)
    : m_Destination(PathFromText(destination)), m_Piece(kPieceSize) {}

// Restricts the save to a selection and marks the summary so that its totals speak of ticked
// folders.
void CDocumentSaver::SaveOnly(CDocumentSelection selection) {
    m_Selection = std::move(selection);
    m_Summary.m_bTickedFolders = true;
}

const CSqlTable* FindTable(const CSqlDataContainer& container, const std::u16string& name) {
    return dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(name));
}

// Lists which of the two document tables count as not read whole: those the parse report names and
// those absent from the objects; an empty report lists neither.
std::vector<std::u16string> SaveTablesNotReadWhole(const CSqlDataContainer& container) {
    const CParseReport& report = container.GetParseReport();
    std::vector<std::u16string> tables;
    if (report.IsEmpty()) return tables;
    for (const std::u16string name : {u"AllDocs", u"AllDocStreams"}) {
        const bool named = std::any_of(
            report.GetTables().begin(), report.GetTables().end(),
            [&](const CParseReport::TableEntry& entry) { return entry.strTable == name; });
        const bool missing = !container.m_pObjects || !FindTable(container, name);
        if (named || missing) tables.push_back(name);
    }
    return tables;
}

std::u16string DocumentPath(const CSourceDocument& document) {
    return document.strDirName.empty() ? document.strLeafName
                                       : document.strDirName + u"/" + document.strLeafName;
}

void CDocumentSaver::BeginDocuments(std::size_t count) {
    m_Summary.m_nDocuments = count;
    m_nDone = 0;
    // The progress control takes an int, so the range stops at INT_MAX, and DocumentDone stops
    // counting there as well.
    if (m_pProgress) m_pProgress->SetRange(static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
}

void CDocumentSaver::DocumentDone() {
    if (m_nDone < INT_MAX) ++m_nDone;
    if (m_pProgress) m_pProgress->SetPos(m_nDone);
}

// Returns false only on a stop; a skipped document still returns true, so the caller goes on with
// the next one.
bool CDocumentSaver::SaveDocument(const CSourceDocument& document, IDocumentContent& content) {
    const CDocumentName name = SafeDocumentName(document.strDirName, document.strLeafName);
    std::filesystem::path folder;
    bool folderRenamed = false;
    std::string error;
    CDocumentFile file;
    file.UseNaming(m_eNaming);
    if (!m_Destination.MakeFolder(name.folders, folder, folderRenamed, error) ||
        !file.Create(folder, error)) {
        SkipDocument(document, ESkipReason::WriteFailed, error);
        return true;
    }
    for (;;) {
        std::size_t got = 0;
        if (!content.Read(m_Piece, got)) {
            file.Abandon();
            SkipDocument(document, ESkipReason::UnreadableValue);
            return true;
        }
        if (got == 0) break;
        // A failed write is reported by the commit.
        if (!file.Append(std::span(m_Piece).first(got))) break;
        // Only a long document is polled in its middle.
        if (got == m_Piece.size() && PollStop()) {
            file.Abandon();
            return false;
        }
    }
    // A write that failed in the loop ends the loop and surfaces here: the commit reports the
    // saved error and removes the temporary file.
    const bool committed = file.Commit(name.leaf, document.modified, error);
    m_eNaming = file.GetNaming();
    if (!committed) {
        SkipDocument(document, ESkipReason::WriteFailed, error);
        return true;
    }
    ++m_Summary.m_nWritten;
    m_Summary.m_nBytes += file.GetSize();
    // The first reason that holds names the change: no name, then an unsafe name, else a taken
    // name, which covers a renamed folder as well as a numbered file such as "a (2)".
    if (name.bNoName || name.bChanged || folderRenamed || file.GetNumber() > 1) {
        const ENameChange change = name.bNoName    ? ENameChange::NoName
                                   : name.bChanged ? ENameChange::UnsafeName
                                                   : ENameChange::NameTaken;
        m_Summary.m_Renamed.push_back(
            {DocumentPath(document),
             file.GetPath().lexically_relative(m_Destination.GetRoot()).generic_string(), change});
    }
    return true;
}

void CDocumentSaver::SkipDocument(const CSourceDocument& document, ESkipReason reason,
                                  std::string detail) {
    m_Summary.m_Skipped.push_back({DocumentPath(document), reason, std::move(detail)});
}

bool CDocumentSaver::FinishSave(bool stopped) {
    m_Summary.m_bStopped = stopped;
    m_strSummaryFile.clear();
    const std::string text = m_Summary.FullText(m_Destination.GetRoot().string());
    CDocumentFile file;
    std::string error;
    // The summary goes through CDocumentFile too, so an existing file of that name is kept and the
    // summary takes the next free numbered name; when writing fails, m_strSummaryFile stays empty.
    if (file.Create(m_Destination.GetRoot(), error) &&
        file.Append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) &&
        file.Commit(kSummaryFileName, std::nullopt, error))
        m_strSummaryFile = TextFromPath(file.GetPath());
    // Whether the save ran to its end, whatever became of the summary file.
    return !stopped;
}
