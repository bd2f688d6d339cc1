#include "DocumentSaveSummary.h"

#include <algorithm>
#include <array>

#include "TextUtil.h"

namespace {

// A database name on one line of the summary: control characters (a line break in a name, for
// one) show as "?".
std::string OneLineName(const std::u16string& name) {
    std::string text = Utf16ToUtf8(name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

// What a table not read whole cost the save, for the line under its reason.
std::string UnreadRowsText(const CUnreadTable& table) {
    std::string text = table.strTable == u"AllDocs"
                           ? "The documents in its unread rows could not be saved"
                           : "The documents whose content is in its unread rows could not be saved";
    if (table.nRowsMissing)
        text += "; the catalog states " + std::to_string(*table.nRowsMissing) +
                " rows more than were read";
    return text + ".";
}

// What a damaged table Save relies on puts in doubt, for the line under its reason.
std::string InDoubtText(const CUnreadTable& table) {
    if (table.strTable == u"AllDocs")
        return "The documents from the rows of its damaged pages may have wrong names, folders or "
               "content: they are listed as possibly damaged.";
    if (table.strTable == u"AllDocStreams")
        return "The documents whose content comes from the rows of its damaged pages are listed "
               "as possibly damaged.";
    return "The documents are found, named and placed by what it holds: some may be missing, "
           "misnamed, misplaced or wrong.";
}

// The rows of "AllDocs" where they are known, after the count's reason.
std::string DocumentTableRowsText(std::optional<std::uint64_t> rows) {
    if (!rows) return {};
    return "; \"AllDocs\" holds " + std::to_string(*rows) + (*rows == 1 ? " row" : " rows");
}

// Why no "AllDocs" table was found in a data file not read whole.
std::string NoDocumentTableReason(const std::string& sourceNotReadWhole, bool workFolderWasFull) {
    return "No \"AllDocs\" table was found, but the data file could not be read whole (" +
           sourceNotReadWhole +
           (workFolderWasFull
                ? "): the working folder was full when it was loaded; free some space there, or "
                  "choose another working folder, and open the file again."
                : "): the SharePoint tables may be among the unnamed \"RecTab##\" tables under "
                  "\"Tables\", or could not be read.");
}

// Why a column Save needs is missing, ending where what it cost follows.
std::string MissingColumnReason(const CMissingColumn& missing,
                                const std::string& sourceNotReadWhole) {
    const std::string table = OneLineName(missing.strTable);
    const std::string column = OneLineName(missing.strColumn);
    if (missing.bNoPlace)
        return "The catalog gives the \"" + column + "\" column of the source's \"" + table +
               "\" table no place in its records, so it reads NULL in every row. Save needs it to "
               "find and name the documents";
    if (sourceNotReadWhole.empty())
        return "The source's \"" + table + "\" table has no \"" + column +
               "\" column, which Save needs to find and name the documents";
    std::string text = "No \"" + column + "\" column of the source's \"" + table +
                       "\" table was found, but the data file could not be read whole (" +
                       sourceNotReadWhole + "): ";
    if (missing.damagedNames.empty())
        return text +
               "the column may have been lost with the part of the catalog that could not be "
               "read. Save needs it to find and name the documents";
    // The names the damage left unreadable are named as read, none taken for the column.
    for (std::size_t i = 0; i < missing.damagedNames.size(); ++i) {
        const CDamagedName& name = missing.damagedNames[i];
        text += (i == 0 ? "the catalog names a column of \"" + table + "\" \"" : ", and one \"") +
                OneLineName(name.strRead) + "\"";
        if (!name.strWhere.empty()) text += " (" + Utf16ToUtf8(name.strWhere) + ")";
    }
    return text + ", a name SQL Server cannot have written, which may be it. Save needs the \"" +
           column + "\" column to find and name the documents";
}

}  // namespace

std::string UnreadTableLine(const CUnreadTable& table) {
    return "  " + OneLineName(table.strTable) + ": " + table.strReason + "\n";
}

std::string SkipReasonText(ESkipReason reason) {
    switch (reason) {
        case ESkipReason::NoContent:
            return "no content in the database";
        case ESkipReason::TableNotReadWhole:
            return "its content was not read: its table was not read whole";
        case ESkipReason::UnreadableValue:
            return "its content was not read: its value could not be read";
        case ESkipReason::WriteFailed:
            return "its file could not be written";
        case ESkipReason::SizeDiffers:
            return "its content's length is not its \"Size\"";
        case ESkipReason::ChangedDuringSave:
            return "it changed or was removed on the server during the save";
        case ESkipReason::StepFailed:
            return "its content was not read: a step of the save failed";
    }
    return {};
}

std::string NameChangeText(ENameChange change) {
    switch (change) {
        case ENameChange::UnsafeName:
            return "the name was not safe as a file name";
        case ENameChange::NameTaken:
            return "a file or folder of that name was there already";
        case ENameChange::NoName:
            return "the database gives it no name";
    }
    return {};
}

// The documents of a list by name, at most kDocumentsNamed, indented under the line before.
template <class Item, class Line>
std::string NamedDocuments(const std::vector<Item>& items, Line line) {
    std::string text;
    std::size_t named = 0;
    for (const Item& item : items) {
        if (named == CDocumentSaveSummary::kDocumentsNamed) {
            text += "    and " + std::to_string(items.size() - named) + " more\n";
            break;
        }
        text += "    " + line(item) + "\n";
        ++named;
    }
    return text;
}

std::size_t CDocumentSaveSummary::CountSkipped(ESkipReason reason) const {
    return static_cast<std::size_t>(std::count_if(
        m_Skipped.begin(), m_Skipped.end(),
        [reason](const CSkippedDocument& skipped) { return skipped.nReason == reason; }));
}

bool CDocumentSaveSummary::IsAllDocsNotReadWhole() const {
    return std::any_of(m_TablesNotReadWhole.begin(), m_TablesNotReadWhole.end(),
                       [](const CUnreadTable& table) { return table.strTable == u"AllDocs"; });
}

bool CDocumentSaveSummary::IsCountWhole() const {
    return m_strSourceNotReadWhole.empty() && !IsAllDocsNotReadWhole() && m_MissingColumns.empty();
}

std::string CDocumentSaveSummary::CountsText() const {
    std::string text;
    if (m_bNoDocumentTable) text += "The source has no \"AllDocs\" table.\n";
    if (!m_strSourceNotReadWhole.empty() && m_MissingColumns.empty())
        text += NoDocumentTableReason(m_strSourceNotReadWhole, m_bWorkFolderWasFull) +
                " No document could be saved.\n";
    for (const CMissingColumn& missing : m_MissingColumns)
        text += MissingColumnReason(missing, m_strSourceNotReadWhole) + ": nothing was written.\n";
    if (m_bStopped) text += "The save was stopped before every document was written.\n";
    if (m_DiskFull) {
        text += "The save is incomplete: the disk of \"" + m_DiskFull->strFolder + "\" is full (" +
                m_DiskFull->strReason + ").\n";
        const std::uint64_t tried = m_nWritten + m_Skipped.size();
        if (m_bCounted && m_nDocuments > tried)
            text += "Save stopped trying there: " + std::to_string(m_nDocuments - tried) +
                    " documents were not tried.\n";
    }
    if (!m_TablesNotReadWhole.empty()) {
        text += "The save is incomplete: these tables could not be read whole:\n";
        for (const CUnreadTable& table : m_TablesNotReadWhole)
            text += UnreadTableLine(table) + "    " + UnreadRowsText(table) + "\n";
    }
    if (!m_FailedSteps.empty()) {
        text += "The save is incomplete: these steps of the save failed:\n";
        for (const CFailedStep& step : m_FailedSteps)
            text += "  " + step.strStep + ": " + step.strReason + "\n";
    }
    if (!m_InDoubt.empty()) {
        text += "The save may be wrong: the load found damage in what Save relies on:\n";
        for (const CUnreadTable& table : m_InDoubt)
            text += UnreadTableLine(table) + "    " + InDoubtText(table) + "\n";
    }
    if (const std::size_t changed = CountSkipped(ESkipReason::ChangedDuringSave); changed > 0)
        text +=
            "The save is incomplete: documents changed or were removed on the server during "
            "the save: " +
            std::to_string(changed) + "\n";
    // A count that is not the whole is never shown as if it were: 0 would read as an empty
    // source, the rows read as all there are.
    const bool whole = IsCountWhole();
    std::string unknown;
    if (!m_bCounted)
        unknown = "not counted, the save was stopped before the count was finished";
    else if (!whole && m_nDocuments == 0)
        // "AllDocs" read, but a column that tells its documents lost: the catalog is the cause,
        // or, in a source read whole, the column is not there.
        // The reason is the one said above.
        unknown = IsAllDocsNotReadWhole()    ? "not known, \"AllDocs\" could not be read whole"
                  : m_MissingColumns.empty() ? "not known, no \"AllDocs\" table was found"
                  : !m_strSourceNotReadWhole.empty()
                      ? "not known, the catalog could not be read whole"
                      : "not known, a column Save needs is missing" +
                            DocumentTableRowsText(m_nDocumentTableRows);
    else if (!m_InDoubt.empty() && m_nDocuments == 0 && m_nDocumentTableRows.value_or(0) > 0)
        // Rows that give no document after damage the load found: the damage may hide them.
        unknown =
            "not known, none of its rows gives a document and the load found damage in "
            "what Save relies on" +
            DocumentTableRowsText(m_nDocumentTableRows);
    const std::string number = (whole ? "" : "at least ") + std::to_string(m_nDocuments);
    const std::string notCounted =
        whole ? "" : "; those in the rows of \"AllDocs\" that could not be read are not counted";
    if (m_bTickedFolders)
        text += unknown.empty()
                    ? "The ticked folders were saved: " + number + " documents" + notCounted + ".\n"
                    : "The ticked folders were saved. Their documents: " + unknown + ".\n";
    else
        text +=
            "Documents in the source: " + (unknown.empty() ? number + notCounted : unknown) + "\n";
    text += "Documents written: " + std::to_string(m_nWritten) + " (" + std::to_string(m_nBytes) +
            " bytes)\n";
    text += "Documents skipped: " + std::to_string(m_Skipped.size()) + "\n";
    std::array<std::size_t, 7> byReason{};
    for (const CSkippedDocument& skipped : m_Skipped)
        ++byReason[static_cast<std::size_t>(skipped.nReason)];
    // Under each reason its first documents, as many in all as the counts name.
    std::size_t named = 0;
    for (std::size_t i = 0; i < byReason.size(); ++i) {
        if (byReason[i] == 0) continue;
        const auto reason = static_cast<ESkipReason>(i);
        text += "  " + SkipReasonText(reason) + ": " + std::to_string(byReason[i]) + "\n";
        std::size_t listed = 0;
        for (auto skipped = m_Skipped.begin();
             skipped != m_Skipped.end() && named < kDocumentsNamed; ++skipped) {
            if (skipped->nReason != reason) continue;
            text += "    " + OneLineName(skipped->strPath);
            if (!skipped->strDetail.empty()) text += " (" + skipped->strDetail + ")";
            text += "\n";
            ++listed;
            ++named;
        }
        if (listed > 0 && listed < byReason[i])
            text += "    and " + std::to_string(byReason[i] - listed) + " more\n";
    }
    if (!m_DamagedContent.empty()) {
        text +=
            "Documents written whose content may be damaged (read from pages that fail "
            "their checks): " +
            std::to_string(m_DamagedContent.size()) + "\n";
        text += NamedDocuments(m_DamagedContent, OneLineName);
    }
    text += "Documents written under a changed name: " + std::to_string(m_Renamed.size()) + "\n";
    return text;
}

std::string CDocumentSaveSummary::NothingToSaveText() const {
    std::string text = "No document can be saved.\n";
    if (m_bNoDocumentTable) return text + "The source has no \"AllDocs\" table.";
    if (!m_MissingColumns.empty()) {
        for (const CMissingColumn& missing : m_MissingColumns)
            text += MissingColumnReason(missing, m_strSourceNotReadWhole) + ".\n";
        return text.substr(0, text.size() - 1);
    }
    if (!m_strSourceNotReadWhole.empty())
        return text + NoDocumentTableReason(m_strSourceNotReadWhole, m_bWorkFolderWasFull);
    for (const CUnreadTable& table : m_TablesNotReadWhole)
        if (table.strTable == u"AllDocs")
            return text + OneLineName(table.strTable) + ": " + table.strReason + ".";
    return text;
}

std::string CDocumentSaveSummary::FullText(const std::string& destination) const {
    std::string text = "Save SharePoint Database into " + destination + "\n\n" + CountsText();
    if (!m_Skipped.empty()) {
        text += "\nSkipped documents:\n";
        for (const CSkippedDocument& skipped : m_Skipped) {
            text += OneLineName(skipped.strPath) + ": " + SkipReasonText(skipped.nReason);
            if (!skipped.strDetail.empty()) text += " (" + skipped.strDetail + ")";
            text += "\n";
        }
    }
    if (!m_DamagedContent.empty()) {
        text += "\nDocuments written whose content may be damaged:\n";
        for (const std::u16string& path : m_DamagedContent)
            text += OneLineName(path) + "\n";
    }
    if (!m_Renamed.empty()) {
        text += "\nDocuments written under a changed name:\n";
        for (const CRenamedDocument& renamed : m_Renamed)
            text += OneLineName(renamed.strPath) + " -> " + renamed.strWrittenAs + ": " +
                    NameChangeText(renamed.nChange) + "\n";
    }
    return text;
}
