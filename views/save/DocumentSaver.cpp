#include "DocumentSaver.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "DiskFull.h"
#include "DocumentNames.h"
#include "ExceptionReason.h"
#include "TextUtil.h"

CDocumentSaver::CDocumentSaver(const std::u16string& destination)
    : m_Destination(PathFromText(destination)), m_Piece(kPieceSize) {}

void CDocumentSaver::SaveOnly(CDocumentSelection selection) {
    m_Selection = std::move(selection);
    m_Summary.m_bTickedFolders = true;
}

std::vector<std::u16string> SaveTablesNotReadWhole(const CSqlDataContainer& container) {
    const CParseReport& report = container.GetParseReport();
    std::vector<std::u16string> tables;
    if (report.IsEmpty()) return tables;
    for (const std::u16string name : {u"AllDocs", u"AllDocStreams"}) {
        // A table whose rows were all kept, some from pages failing their checks, was read
        // whole: its documents read from those pages are named as they are written.
        const bool lostRows =
            std::any_of(report.GetTables().begin(), report.GetTables().end(),
                        [&](const CParseReport::TableEntry& entry) {
                            return entry.strTable == name && !entry.KeptEveryRow();
                        });
        // A table the catalog names whose rows the load ended before is named with lost rows.
        if (lostRows || !container.FindTable(name)) tables.push_back(name);
    }
    return tables;
}

std::u16string DocumentPath(const CSourceDocument& document) {
    return document.strDirName.empty() ? document.strLeafName
                                       : document.strDirName + u"/" + document.strLeafName;
}

void CDocumentSaver::BeginDocuments(std::size_t count) {
    m_Summary.m_nDocuments = count;
    m_Summary.m_bCounted = true;
    m_nDone = 0;
    if (m_pProgress) m_pProgress->SetRange(static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
}

void CDocumentSaver::DocumentDone() {
    if (m_nDone < INT_MAX) ++m_nDone;
    if (m_pProgress) m_pProgress->SetPos(m_nDone);
}

bool CDocumentSaver::SaveDocument(const CSourceDocument& document, IDocumentContent& content,
                                  CLeftUnrecorded* left) {
    // Checked before the content is read where its length is known, else once it is read (a
    // large one at its end).
    const auto sizeDiffers = [&](std::uint64_t length) {
        const std::optional<std::string> difference = SizeDifference(document, length);
        if (difference && left)
            left->differingLength = length;
        else if (difference)
            SkipDocument(document, ESkipReason::SizeDiffers, *difference);
        return difference.has_value();
    };
    if (const std::optional<std::uint64_t> length = content.Length();
        length && sizeDiffers(*length))
        return true;
    std::size_t size = 0, got = 0;
    do {
        if (!content.Read(std::span(m_Piece).subspan(size), got)) {
            if (!LeftAsChanged(content, left))
                SkipDocument(document, content.FailureReason(), content.FailureText());
            return true;
        }
        size += got;
    } while (got > 0 && size < m_Piece.size());
    if (size < m_Piece.size() && sizeDiffers(size)) return true;

    auto write = std::make_unique<CDocumentWrite>();
    write->strPath = DocumentPath(document);
    write->modified = document.modified;
    write->bContentDamaged = document.bContentDamaged;
    write->name = SafeDocumentName(document.strDirName, document.strLeafName);
    std::string error;
    // A folder name is looked for on disk only once the queued files that may want it have
    // their names, as if each document were written before the next is read.
    const auto beforeDisk = [this](const std::filesystem::path& parent, const std::string& name) {
        if (MayMeetQueuedFile(parent, name)) RecordWrites(true);
    };
    if (!m_Destination.MakeFolder(write->name.folders, write->folder, write->bFolderRenamed, error,
                                  beforeDisk)) {
        NoteWriteError(m_Destination.GetError());
        SkipDocument(document, ESkipReason::WriteFailed, error);
        return true;
    }
    write->file.UseNaming(m_eNaming);
    if (size == m_Piece.size()) {
        RecordWrites(true);
        // The writes before it may have found the disk full: this one is then not tried.
        if (m_Summary.m_DiskFull) return false;
        const bool whole = WriteLargeDocument(document, *write, content, left);
        if (whole && !(left && left->IsLeft())) {
            RecordWrite(*write);
            DocumentDone();
        }
        return whole;
    }
    write->bytes.assign(m_Piece.begin(), m_Piece.begin() + static_cast<std::ptrdiff_t>(size));
    if (MayMeetQueuedName(*write)) RecordWrites(true);
    m_Writes.Push(std::move(write));
    RecordWrites(false);
    return true;
}

bool CDocumentSaver::WriteLargeDocument(const CSourceDocument& document, CDocumentWrite& write,
                                        IDocumentContent& content, CLeftUnrecorded* left) {
    CDocumentFile& file = write.file;
    if (!file.Create(write.folder, write.strError)) return true;
    std::uint64_t length = 0;
    for (std::size_t got = m_Piece.size(); got > 0;) {
        // A failed write is reported by the commit.
        if (!file.Append(std::span(m_Piece).first(got))) break;
        length += got;
        // Only a long document is polled in its middle.
        if (got == m_Piece.size() && PollStop()) {
            file.Abandon();
            return false;
        }
        if (!content.Read(m_Piece, got)) {
            file.Abandon();
            if (!LeftAsChanged(content, left))
                write.skipped =
                    CSkippedDocument{write.strPath, content.FailureReason(), content.FailureText()};
            return true;
        }
        if (got == 0) {
            if (std::optional<std::string> difference = SizeDifference(document, length)) {
                file.Abandon();
                if (left) {
                    left->differingLength = length;
                    return true;
                }
                write.skipped = CSkippedDocument{write.strPath, ESkipReason::SizeDiffers,
                                                 std::move(*difference)};
                return true;
            }
        }
    }
    write.bNamed = file.Commit(write.name.leaf, write.modified, write.strError);
    return true;
}

bool CDocumentSaver::LeftAsChanged(const IDocumentContent& content, CLeftUnrecorded* left) {
    if (!left || content.FailureReason() != ESkipReason::ChangedDuringSave) return false;
    left->bChanged = true;
    return true;
}

bool CDocumentSaver::MayMeetQueuedName(const CDocumentWrite& write) const {
    return std::any_of(m_Writes.Queued().begin(), m_Writes.Queued().end(), [&](const auto& queued) {
        return !queued->skipped && NamesMayMeet(queued->name.leaf, write.name.leaf) &&
               queued->folder == write.folder;
    });
}

bool CDocumentSaver::MayMeetQueuedFile(const std::filesystem::path& parent,
                                       const std::string& name) const {
    // Folders whose names differ only in letter case may be one on some file systems.
    return std::any_of(m_Writes.Queued().begin(), m_Writes.Queued().end(), [&](const auto& queued) {
        return !queued->skipped && FolderMayMeetFile(name, queued->name.leaf) &&
               EqualsNoCase(queued->folder.native(), parent.native());
    });
}

void CDocumentSaver::RecordWrites(bool all) {
    if (!all && m_Writes.IsFull()) m_Writes.WaitForHalf();
    while (auto write = m_Writes.PopDone(all || m_Writes.IsFull())) {
        RecordWrite(*write);
        DocumentDone();
    }
}

void CDocumentSaver::RecordWrite(CDocumentWrite& write) {
    if (write.skipped) {
        m_Summary.m_Skipped.push_back(std::move(*write.skipped));
        return;
    }
    if (write.thrown) write.strError = ExceptionReason(write.thrown);
    // The queued writes still running want none of the numbered forms (see MayMeetQueuedName).
    if (write.bNameTaken)
        write.bNamed = write.file.Commit(write.name.leaf, write.modified, write.strError);
    // A file system that lacks a way of naming makes every later file take the next way.
    m_eNaming = std::max(m_eNaming, write.file.GetNaming());
    if (!write.bNamed) {
        if (!write.thrown) NoteWriteError(write.file.GetError());
        m_Summary.m_Skipped.push_back({write.strPath, ESkipReason::WriteFailed, write.strError});
        return;
    }
    ++m_Summary.m_nWritten;
    m_Summary.m_nBytes += write.file.GetSize();
    if (write.bContentDamaged) m_Summary.m_DamagedContent.push_back(write.strPath);
    const CDocumentName& name = write.name;
    if (name.bNoName || name.bChanged || write.bFolderRenamed || write.file.GetNumber() > 1) {
        const ENameChange change = name.bNoName    ? ENameChange::NoName
                                   : name.bChanged ? ENameChange::UnsafeName
                                                   : ENameChange::NameTaken;
        m_Summary.m_Renamed.push_back(
            {write.strPath,
             write.file.GetPath().lexically_relative(m_Destination.GetRoot()).generic_string(),
             change});
    }
}

void CDocumentSaver::SkipDocument(const CSourceDocument& document, ESkipReason reason,
                                  std::string detail) {
    CSkippedDocument skipped{DocumentPath(document), reason, std::move(detail)};
    if (m_Writes.IsEmpty()) {
        m_Summary.m_Skipped.push_back(std::move(skipped));
        DocumentDone();
        return;
    }
    // Behind the writes still queued, in the order of the documents.
    auto write = std::make_unique<CDocumentWrite>();
    write->skipped = std::move(skipped);
    m_Writes.Push(std::move(write));
    RecordWrites(false);
}

void CDocumentSaver::NoteWriteError(int error) {
    if (!m_Summary.m_DiskFull && IsDiskFullError(error))
        m_Summary.m_DiskFull = CDiskFull{m_Destination.GetRoot().string(), std::strerror(error)};
}

bool CDocumentSaver::HasColumns(const CSqlTable& table,
                                std::initializer_list<const char16_t*> columns) {
    bool all = true;
    for (const char16_t* name : columns) {
        const CSqlColumn* found = nullptr;
        for (const CSqlColumn& column : *table.m_pColumns)
            if (!found && column.m_strName == name) found = &column;
        // A column the catalog gives no place in the records reads NULL in every row: no
        // document is named or placed by it.
        const bool placed = found && found->HasRecordPlace();
        if (!placed)
            m_Summary.m_MissingColumns.push_back({table.GetName(), name, {}, found != nullptr});
        all = all && placed;
    }
    return all;
}

void CDocumentSaver::NoteUnreadTable(const std::u16string& table, const std::u16string& reason) {
    for (const CUnreadTable& unread : m_Summary.m_TablesNotReadWhole)
        if (unread.strTable == table) return;
    m_Summary.m_TablesNotReadWhole.push_back({table, OneLineReason(reason)});
}

void CDocumentSaver::NoteFailedStep(const std::string& step, const std::u16string& reason) {
    for (const CFailedStep& failed : m_Summary.m_FailedSteps)
        if (failed.strStep == step) return;
    m_Summary.m_FailedSteps.push_back({step, OneLineReason(reason)});
}

std::vector<std::u16string> CDocumentSaver::NoteTablesNotParsedWhole(
    const CSqlDataContainer& container) {
    const std::vector<CParseReport::TableEntry>& entries = container.GetParseReport().GetTables();
    std::vector<std::u16string> tables = SaveTablesNotReadWhole(container);
    for (const std::u16string& table : tables) {
        const auto entry =
            std::find_if(entries.begin(), entries.end(),
                         [&](const CParseReport::TableEntry& e) { return e.strTable == table; });
        const CSqlTable* found = container.FindTable(table);
        if (found && container.GetParseReport().RowsNotRead(table))
            m_Summary.m_TablesNotReadWhole.push_back(
                {table,
                 "none of its rows were read: the load ended before them (" +
                     Utf16ToUtf8(container.GetParseReport().GetFileReason()) + ")",
                 // Until a table is read its count is the catalog's, when the catalog gave one.
                 found->GetRecords() != 0 ? std::optional(found->GetRecords()) : std::nullopt});
        else if (entry == entries.end())
            m_Summary.m_TablesNotReadWhole.push_back(
                {table, "it was not found, and the data file could not be read whole"});
        else
            m_Summary.m_TablesNotReadWhole.push_back(
                {table, Utf16ToUtf8(entry->strReason), entry->nRowsMissing});
    }
    return tables;
}

void CDocumentSaver::NoteSourceInDoubt(const CSqlDataContainer& container,
                                       const std::vector<std::u16string>& notReadWhole) {
    const CParseReport& report = container.GetParseReport();
    std::vector<CUnreadTable> tables;
    bool catalogNamed = false;
    for (const CParseReport::TableEntry& entry : report.GetTables()) {
        const bool read = std::find(notReadWhole.begin(), notReadWhole.end(), entry.strTable) ==
                          notReadWhole.end();
        const bool saveReads = entry.strTable == u"AllDocs" || entry.strTable == u"AllDocStreams";
        if (read && (entry.bCatalog || saveReads))
            tables.push_back({entry.strTable, OneLineReason(entry.strReason)});
        catalogNamed = catalogNamed || entry.bCatalog;
    }
    // Any other reason the file failed for than a catalog whose tables are named is the file's
    // own: a user table's damaged catalog entry, a boot or PFS page, a file cut short.
    if (report.MayMissTables() &&
        !(catalogNamed && report.GetFileReason() == parse_reason::kCatalogDamaged))
        m_Summary.m_InDoubt.push_back({u"the data file", OneLineReason(report.GetFileReason())});
    m_Summary.m_InDoubt.insert(m_Summary.m_InDoubt.end(), tables.begin(), tables.end());
    if (const CSqlTable* allDocs = container.FindTable(u"AllDocs");
        allDocs && !m_Summary.m_InDoubt.empty())
        m_Summary.m_nDocumentTableRows = allDocs->GetRecords();
}

bool CDocumentSaver::FinishSave(bool stopped) {
    // The documents queued are written whole, even after a stop.
    RecordWrites(true);
    // A full disk ended the save, not the user.
    m_Summary.m_bStopped = stopped && !m_Summary.m_DiskFull;
    m_strSummaryFile.clear();
    m_strSummaryError.clear();
    const std::string text = m_Summary.FullText(m_Destination.GetRoot().string());
    CDocumentFile file;
    // A failed write is reported by the commit.
    if (file.Create(m_Destination.GetRoot(), m_strSummaryError)) {
        file.Append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (file.Commit(kSummaryFileName, std::nullopt, m_strSummaryError))
            m_strSummaryFile = TextFromPath(file.GetPath());
    }
    return !stopped && !m_Summary.m_DiskFull && m_Summary.m_TablesNotReadWhole.empty() &&
           m_Summary.m_FailedSteps.empty() && m_Summary.m_strSourceNotReadWhole.empty() &&
           m_Summary.m_InDoubt.empty() && m_Summary.m_MissingColumns.empty() &&
           m_Summary.CountSkipped(ESkipReason::ChangedDuringSave) == 0;
}

std::string OneLineReason(const std::u16string& reason) {
    std::string text = Utf16ToUtf8(reason);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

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

std::optional<std::uint64_t> DocumentSize(std::optional<long long> number) {
    if (!number || *number < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*number);
}

std::optional<std::string> SizeDifference(const CSourceDocument& document, std::uint64_t length) {
    if (!document.size || *document.size == length) return std::nullopt;
    return std::to_string(length) + " bytes; its \"Size\" says " + std::to_string(*document.size);
}
