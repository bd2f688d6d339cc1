/*
 * Renders the outcome of a document save as text. Two functions give one phrase per skip reason
 * and per kind of name change. CountsText builds the totals block from the summary's counters and
 * lists. FullText sets a heading and those totals before one line for each skipped and each
 * renamed document.
 */
#include "DocumentSaveSummary.h"

#include <array>

#include "TextUtil.h"

namespace {

// A database name on one line of the summary: control characters (a line break in a name, for
// one) show as "?".
std::string OneLineName(const std::u16string& name) {
    // Converts to UTF-8 first and then checks byte by byte: bytes of multi-byte characters are
    // 0x80 or above and stay, while 0x00 to 0x1F and 0x7F become '?', so a name with a line break
    // between "a" and "b" gives "a?b".
    std::string text = Utf16ToUtf8(name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

}  // namespace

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
    }
    // A value matching no case gives the empty text.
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

std::string CDocumentSaveSummary::CountsText() const {
    std::string text;
    if (m_bNoDocumentTable) text += "The source has no \"AllDocs\" table.\n";
    if (m_bStopped) text += "The save was stopped before every document was written.\n";
    // m_bTickedFolders is set by SaveOnly, so m_nDocuments counts either the ticked folders'
    // documents or every document of the source.
    if (m_bTickedFolders)
        text += "The ticked folders were saved: " + std::to_string(m_nDocuments) + " documents.\n";
    else
        text += "Documents in the source: " + std::to_string(m_nDocuments) + "\n";
    text += "Documents written: " + std::to_string(m_nWritten) + " (" + std::to_string(m_nBytes) +
            " bytes)\n";
    text += "Documents skipped: " + std::to_string(m_Skipped.size()) + "\n";
    // Counts skips per reason, indexed by the reason's numeric value; only reasons with at least
    // one skip get a line, so two NoContent skips and one WriteFailed skip give "Documents
    // skipped: 3" and two indented lines.
    std::array<std::size_t, 4> byReason{};
    for (const CSkippedDocument& skipped : m_Skipped)
        ++byReason[static_cast<std::size_t>(skipped.nReason)];
    for (std::size_t i = 0; i < byReason.size(); ++i)
        if (byReason[i] > 0)
            text += "  " + SkipReasonText(static_cast<ESkipReason>(i)) + ": " +
                    std::to_string(byReason[i]) + "\n";
    text += "Documents written under a changed name: " + std::to_string(m_Renamed.size()) + "\n";
    return text;
}

std::string CDocumentSaveSummary::FullText(const std::string& destination) const {
    std::string text = "Save SharePoint Database into " + destination + "\n\n" + CountsText();
    if (!m_Skipped.empty()) {
        text += "\nSkipped documents:\n";
        for (const CSkippedDocument& skipped : m_Skipped) {
            text += OneLineName(skipped.strPath) + ": " + SkipReasonText(skipped.nReason);
            // The detail, such as a system error text or a table name, is added in brackets only
            // when there is one.
            if (!skipped.strDetail.empty()) text += " (" + skipped.strDetail + ")";
            text += "\n";
        }
    }
    if (!m_Renamed.empty()) {
        text += "\nDocuments written under a changed name:\n";
        for (const CRenamedDocument& renamed : m_Renamed)
            text += OneLineName(renamed.strPath) + " -> " + renamed.strWrittenAs + ": " +
                    NameChangeText(renamed.nChange) + "\n";
    }
    return text;
}
