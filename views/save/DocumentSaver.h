#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "DocumentFile.h"
#include "DocumentSaveSummary.h"
#include "DocumentWriteQueue.h"
#include "SqlDataContainer.h"

class COdbcConnection;

// The content of one document, read in pieces.
class IDocumentContent {
public:
    virtual ~IDocumentContent() = default;
    // Up to buffer.size() bytes into buffer and their count in got, 0 at the end; false when
    // the stored value cannot be read.
    virtual bool Read(std::span<std::uint8_t> buffer, std::size_t& got) = 0;
    // Why the last Read failed, where its source says more than that it failed.
    virtual std::string FailureText() const { return {}; }
    // How the summary lists a document whose last Read failed.
    virtual ESkipReason FailureReason() const { return ESkipReason::UnreadableValue; }
    // The length of the content where it is known before it is read.
    virtual std::optional<std::uint64_t> Length() const { return std::nullopt; }
};

// Why a document was left unrecorded, for its caller to read it again: the length of a content
// that is not its "Size", or a content that changed while it was read (IDocumentContent's
// FailureReason ChangedDuringSave).
struct CLeftUnrecorded {
    std::optional<std::uint64_t> differingLength;
    bool bChanged = false;

    bool IsLeft() const { return differingLength || bChanged; }
};

// A document of the source, as its "AllDocs" row names it: the names are the stored values
// (empty for none), not the texts the views show.
struct CSourceDocument {
    std::u16string strId;
    std::u16string strDirName;
    std::u16string strLeafName;
    std::optional<std::chrono::sys_seconds> modified;  // "TimeLastModified"
    std::optional<std::uint64_t> size;                 // "Size", where it is a number
    // Its content was read from pages that fail their checks, or lost a part: written, and named
    // in the summary.
    bool bContentDamaged = false;
};

// The documents of the folders ticked in the trees: those that a click on a ticked folder of the
// "SharePoint" tree lists (its "DirName" key) or on a ticked item of the site tree (its
// "ParentId" key), matched on the texts the folder contents list matches on.
struct CDocumentSelection {
    std::unordered_set<std::u16string> dirNames;
    std::unordered_set<std::u16string> parentIds;

    bool Contains(const std::u16string& dirNameText, const std::u16string& parentIdText) const {
        return dirNames.contains(dirNameText) || parentIds.contains(parentIdText);
    }
};

// Save SharePoint Database: writes every document of the loaded source (the "AllDocs" rows the
// document rule accepts) as <destination>/<DirName>/<LeafName>, with the content of its newest
// stream in "AllDocStreams" (or of a "Content" column of "AllDocs") and its modification time,
// in bounded memory. Names are made safe, no file is overwritten, and a stop leaves only whole
// files. Ends with a summary, kept in the object and written as a text file in the destination.
class CDocumentSaver {
public:
    explicit CDocumentSaver(const std::u16string& destination);

    // Writes only the documents of the ticked folders, each once.
    void SaveOnly(CDocumentSelection selection);

    // From a parsed data file: the record files of "AllDocs" and "AllDocStreams" and their value
    // files. False when stopped.
    bool SaveFromDataFile(const CSqlDataContainer& container);
    // What Save finds of a parsed data file before it reads a row, into the summary: the tables
    // it reads that were not read whole, and the columns it needs. False, the summary saying
    // why, when no document can be saved: no "AllDocs" table was found, none of its rows were
    // read, or a column Save needs is missing.
    bool CheckDataFileSource(const CSqlDataContainer& container);
    // From a live database on the connection. False when stopped, when a table could not be
    // read whole (the summary names it with the driver's words), and when a document changed
    // or was removed on the server while it was saved.
    bool SaveFromLiveDatabase(const std::shared_ptr<COdbcConnection>& connection);

    const CDocumentSaveSummary& GetSummary() const { return m_Summary; }
    // The summary file written at the end; empty when it could not be written, and then why.
    const std::u16string& GetSummaryFilePath() const { return m_strSummaryFile; }
    const std::string& GetSummaryFileError() const { return m_strSummaryError; }

    // The summary file's name (a numbered form when taken).
    static constexpr char kSummaryFileName[] = "Save summary.txt";
    // The largest piece of content held in memory.
    static constexpr std::size_t kPieceSize = 1 << 20;

    StopCallback m_pStopCallback = nullptr;
    void* m_pStopContext = nullptr;
    IProgressBar* m_pProgress = nullptr;

private:
    // A full disk ends the save as a stop does: every document after it would fail alike.
    bool PollStop() const {
        return m_Summary.m_DiskFull || (m_pStopCallback && m_pStopCallback(0, m_pStopContext));
    }
    // Whether a document of the source is to be written, by the texts the list shows of its
    // "DirName" and "ParentId".
    bool IsSelected(const std::u16string& dirNameText, const std::u16string& parentIdText) const {
        return !m_Selection || m_Selection->Contains(dirNameText, parentIdText);
    }
    // The progress bar's range: the documents of the source.
    void BeginDocuments(std::size_t count);
    // One more document recorded, written or not: its file, if any, is on disk.
    void DocumentDone();
    // Writes one document, or queues it to be written when it is small; false only when a stop
    // came in the middle of a large one (and then nothing of it is left), or the disk was found
    // full before it. A content whose length is not the document's "Size", or that changed while
    // it was read, is skipped, or, with left, left unrecorded with nothing of it written and the
    // cause told there, for the caller to read it again.
    bool SaveDocument(const CSourceDocument& document, IDocumentContent& content,
                      CLeftUnrecorded* left = nullptr);
    // Writes a large document here, piece by piece, the first piece already read.
    bool WriteLargeDocument(const CSourceDocument& document, CDocumentWrite& write,
                            IDocumentContent& content, CLeftUnrecorded* left);
    // True, telling left, when a content that failed a read changed while it was read and the
    // caller reads it again.
    static bool LeftAsChanged(const IDocumentContent& content, CLeftUnrecorded* left);
    void SkipDocument(const CSourceDocument& document, ESkipReason reason, std::string detail = {});
    // Takes note of the system error that failed a write: one that says the disk is full ends
    // the save.
    void NoteWriteError(int error);
    // Whether a queued write may take a name the write wants or be numbered into it: the names
    // of a folder go to its documents in their order.
    bool MayMeetQueuedName(const CDocumentWrite& write) const;
    // Whether a queued write may take the name a folder about to be made in parent wants.
    bool MayMeetQueuedFile(const std::filesystem::path& parent, const std::string& name) const;
    // Records the queued writes that have run, oldest first; a full queue is first waited on
    // until its older half has run. With all, waits for them all.
    void RecordWrites(bool all);
    // Records how a write ended in the summary, first numbering a whole file whose name was
    // taken.
    void RecordWrite(CDocumentWrite& write);
    // Names a table the save could not read whole (once) with the words for its failure.
    void NoteUnreadTable(const std::u16string& table, const std::u16string& reason);
    // Names a later step of the save that failed (once) with the words for its failure.
    void NoteFailedStep(const std::string& step, const std::u16string& reason);
    // Names the tables Save reads that the parse did not read whole (SaveTablesNotReadWhole),
    // with its reasons and the rows the catalog says are missing; returns those tables.
    std::vector<std::u16string> NoteTablesNotParsedWhole(const CSqlDataContainer& container);
    // Names what Save relies on that the load found damaged while the tables it reads were read
    // (those not read whole are named already): the catalog's tables, the file, and the rows
    // those tables kept from pages that fail their checks.
    void NoteSourceInDoubt(const CSqlDataContainer& container,
                           const std::vector<std::u16string>& notReadWhole);
    // Records the end of the save and writes the summary file; returns !stopped and false when
    // a table, or the data file's catalog, was not read whole or is in doubt, a column Save needs
    // is missing (nothing was written), a later step failed, the disk filled or a document
    // changed during the save.
    bool FinishSave(bool stopped);
    // Records the columns a table lacks of those Save needs from it, or whose place in its
    // records the catalog does not give; true when it has them all.
    bool HasColumns(const CSqlTable& table, std::initializer_list<const char16_t*> columns);

    std::optional<CDocumentSelection> m_Selection;
    CSaveDestination m_Destination;
    CDocumentSaveSummary m_Summary;
    std::u16string m_strSummaryFile;
    std::string m_strSummaryError;
    std::vector<std::uint8_t> m_Piece;
    CDocumentWriteQueue m_Writes;
    // How the destination's file system lets whole files take their names.
    CDocumentFile::ENaming m_eNaming = CDocumentFile::ENaming::UnnamedFile;
    int m_nDone = 0;
};

// "DirName/LeafName", as the summary names a document.
std::u16string DocumentPath(const CSourceDocument& document);

// The driver's words on one line, as the summary keeps a table, a step or a skipped document's
// reason: its messages come a line each.
std::string OneLineReason(const std::u16string& reason);

// A whole decimal number as both roads read "Size" and versions from text; none for any other
// text.
std::optional<long long> WholeNumber(const std::u16string& text);
// A document's "Size" from the number its row holds: none for none and for a negative number.
std::optional<std::uint64_t> DocumentSize(std::optional<long long> number);
// Why a content of this length is not the document: its "Size" says another; none when it
// says the same or there is no "Size".
std::optional<std::string> SizeDifference(const CSourceDocument& document, std::uint64_t length);

// The tables Save reads ("AllDocs", "AllDocStreams") that a parse which failed did not read
// whole: those its report names with rows lost (not those whose rows were all kept), those
// missing, which a failed parse may have missed, and those whose rows the load ended before. The
// question, the skip reasons and the summary all go by it.
std::vector<std::u16string> SaveTablesNotReadWhole(const CSqlDataContainer& container);
