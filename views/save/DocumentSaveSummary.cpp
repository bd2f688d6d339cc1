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
        case ESkipReason::SizeDiffers:
            return "its content's length is not its \"Size\"";
        case ESkipReason::ChangedDuringSave:
            return "it changed or was removed on the server during the save";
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

std::string CDocumentSaveSummary::CountsText() const {
    std::string text;
    if (m_bNoDocumentTable) text += "The source has no \"AllDocs\" table.\n";
    for (const CMissingColumn& missing : m_MissingColumns)
        text += "The source's \"" + OneLineName(missing.strTable) + "\" table has no \"" +
                OneLineName(missing.strColumn) +
                "\" column, which Save needs to find and name the documents: nothing was "
                "written.\n";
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
            text += "  " + OneLineName(table.strTable) + ": " + table.strReason + "\n";
    }
    if (const std::size_t changed = CountSkipped(ESkipReason::ChangedDuringSave); changed > 0)
        text +=
            "The save is incomplete: documents changed or were removed on the server during "
            "the save: " +
            std::to_string(changed) + "\n";
    // A save stopped while it counted knows no number: 0 would read as an empty source.
    const std::string count = m_bCounted ? std::to_string(m_nDocuments)
                                         : "not counted, the save was stopped before the count "
                                           "was finished";
    if (m_bTickedFolders)
        text += m_bCounted ? "The ticked folders were saved: " + count + " documents.\n"
                           : "The ticked folders were saved. Their documents: " + count + ".\n";
    else
        text += "Documents in the source: " + count + "\n";
    text += "Documents written: " + std::to_string(m_nWritten) + " (" + std::to_string(m_nBytes) +
            " bytes)\n";
    text += "Documents skipped: " + std::to_string(m_Skipped.size()) + "\n";
    std::array<std::size_t, 6> byReason{};
    std::vector<const CSkippedDocument*> sizeDiffers;
    for (const CSkippedDocument& skipped : m_Skipped) {
        ++byReason[static_cast<std::size_t>(skipped.nReason)];
        if (skipped.nReason == ESkipReason::SizeDiffers) sizeDiffers.push_back(&skipped);
    }
    for (std::size_t i = 0; i < byReason.size(); ++i)
        if (byReason[i] > 0)
            text += "  " + SkipReasonText(static_cast<ESkipReason>(i)) + ": " +
                    std::to_string(byReason[i]) + "\n";
    text += NamedDocuments(sizeDiffers, [](const CSkippedDocument* skipped) {
        return OneLineName(skipped->strPath) + " (" + skipped->strDetail + ")";
    });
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
