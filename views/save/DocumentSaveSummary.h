#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Why a document of the source was not written.
enum class ESkipReason {
    NoContent,          // the database holds no content for it (its file lives on the web server)
    TableNotReadWhole,  // its content was not read: the table that holds it was not read whole
    UnreadableValue,    // its content was not read: its stored value could not be read
    WriteFailed,        // its file could not be written
    SizeDiffers,        // its content's length is not its "Size": the content read is not it
    ChangedDuringSave,  // its content changed or went on the server between two readings
    StepFailed,         // its content was not read: a later query of the save failed
};

// Why a document was written under another name than the database gives it.
enum class ENameChange {
    UnsafeName,  // the name could have led out of the destination or is refused by file systems
    NameTaken,   // a file or folder of that name was there already
    NoName,      // the database gives it no name: the name is made up
};

struct CSkippedDocument {
    std::u16string strPath;  // "DirName/LeafName" as the database has it
    ESkipReason nReason;
    std::string strDetail;  // the system's reason for a failed write, the table not read whole
};

// A table Save could not read whole, with the server's words or the load's reasons.
struct CUnreadTable {
    std::u16string strTable;
    std::string strReason;
    // How many of its rows the catalog says were not read, where it knows.
    std::optional<std::uint64_t> nRowsMissing = std::nullopt;
};

// A query of the save after the tables were read that failed: the step it served and the
// server's words. The rows read before it are all counted.
struct CFailedStep {
    std::string strStep;
    std::string strReason;
};

// The destination's file system filled: the folder saved into and the system's words.
struct CDiskFull {
    std::string strFolder;
    std::string strReason;
};

struct CRenamedDocument {
    std::u16string strPath;    // "DirName/LeafName" as the database has it
    std::string strWrittenAs;  // the path written, below the destination
    ENameChange nChange;
};

// A name of a column of a table that SQL Server cannot have written, as read, and where its
// catalog record is ("page 26, slot 6"; empty where not known).
struct CDamagedName {
    std::u16string strRead;
    std::u16string strWhere;
};

// A column Save needs to find or name the documents, missing from its table.
struct CMissingColumn {
    std::u16string strTable;
    std::u16string strColumn;
    // The table's column names the catalog's damage made unreadable: the column may be one.
    std::vector<CDamagedName> damagedNames = {};
    // The catalog names the column but gives it no place in the table's records.
    bool bNoPlace = false;
};

// What a save did: the documents written, their bytes, and every document skipped or written
// under a changed name, with the reason.
struct CDocumentSaveSummary {
    std::uint64_t m_nDocuments = 0;  // documents the source holds, or the ticked folders
    bool m_bCounted = false;         // m_nDocuments holds their count: the save got past it
    bool m_bTickedFolders = false;   // only the documents of the ticked folders were saved
    std::uint64_t m_nWritten = 0;
    std::uint64_t m_nBytes = 0;
    std::vector<CSkippedDocument> m_Skipped;
    std::vector<CRenamedDocument> m_Renamed;
    // Documents written whose content was read from pages that fail their checks or lost a
    // part the length does not show: "DirName/LeafName".
    std::vector<std::u16string> m_DamagedContent;
    // Columns Save needs that the source's tables lack, or that were not found in a catalog
    // not read whole: nothing was written.
    std::vector<CMissingColumn> m_MissingColumns;
    // The rows of a source's "AllDocs" read whole, when a column Save needs is missing or what
    // Save relies on is in doubt: the documents among them are not counted, or none was found.
    std::optional<std::uint64_t> m_nDocumentTableRows;
    bool m_bStopped = false;
    // Set when a write failed for want of room: the save stopped trying there, and the
    // documents neither written nor skipped were not tried.
    std::optional<CDiskFull> m_DiskFull;
    bool m_bNoDocumentTable = false;  // the source, read whole, has no "AllDocs" table
    // Why the data file could not be read whole, when its catalog gave no "AllDocs" table or
    // lacked a column Save needs: the table may be there under no name, the column lost with
    // the catalog's damage, or either could not be read at all.
    std::string m_strSourceNotReadWhole;
    // The working folder filled while the catalog was written: the file may be sound.
    bool m_bWorkFolderWasFull = false;
    // The tables the save could not read whole: the save is incomplete.
    std::vector<CUnreadTable> m_TablesNotReadWhole;
    // The later steps that failed, each once: the save is incomplete.
    std::vector<CFailedStep> m_FailedSteps;
    // What Save relies on that the load found damaged, with the load's reasons: a table of the
    // catalog (the places, names and columns of "AllDocs" and "AllDocStreams" come from it),
    // the data file as a whole, or a table Save reads whose rows were kept from pages that fail
    // their checks. The save is no success.
    std::vector<CUnreadTable> m_InDoubt;

    // The documents skipped for that reason.
    std::size_t CountSkipped(ESkipReason reason) const;

    // The counts, as the closing message shows them (UTF-8, lines ending in "\n"): what could
    // not be read, the first few skipped documents under their reasons, and the first few
    // written whose content may be damaged.
    std::string CountsText() const;
    // Why no document can be saved, in the words of the counts, for Save to say before it asks
    // anything: when "AllDocs" was not found, none of its rows were read, or a column Save needs
    // is missing.
    std::string NothingToSaveText() const;

    // Documents the counts name one by one, of each list; more are counted.
    static constexpr std::size_t kDocumentsNamed = 10;
    // Whether the documents in the source are all counted: false when "AllDocs" was not read
    // whole, it was not found in a data file not read whole, or a column Save needs is missing.
    bool IsCountWhole() const;
    // Whether "AllDocs" is among the tables not read whole.
    bool IsAllDocsNotReadWhole() const;
    // The counts, then every skipped document and every changed name with its reason: the text
    // of the summary file.
    std::string FullText(const std::string& destination) const;
};

// A table not read whole as the summary, and Save's question before it, name it: on a line of
// its own, indented, with its reason.
std::string UnreadTableLine(const CUnreadTable& table);

std::string SkipReasonText(ESkipReason reason);
std::string NameChangeText(ENameChange change);
