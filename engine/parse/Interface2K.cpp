#include "Interface2K.h"

#include <cstring>
#include <optional>

#include "BootPage.h"
#include "CatalogConsistency.h"
#include "CatalogRowReader.h"
#include "DataFile.h"
#include "EngineFlags.h"
#include "FileHeaderPage.h"
#include "FileManager.h"
#include "IAMPageParser.h"
#include "PageAllocation.h"
#include "PageDirectory.h"
#include "PregressStatus.h"
#include "SqlTableParser.h"
#include "SqlTableParser2005.h"
#include "TableExtraction.h"
#include "TextUtil.h"

namespace {
// Names the working folder in the report once a work file could not be written for want of
// room; true then.
bool NoteWorkFolderFull(CParseReport& report) {
    const int error = CFileManager::GetWorkFolderFullError();
    if (error == 0) return false;
    report.SetWorkFolderFull(CFileManager().GetWorkFolder(), Utf8ToUtf16(std::strerror(error)));
    return true;
}

// The reason to refuse the chosen page format: the boot page names the other one. A file read
// in the wrong format gives the other format's system tables as user tables under placeholder
// names. A boot page that cannot be read, or fails its checks, refuses nothing.
const char16_t* OtherFormatReason(const std::u16string& path) {
    const auto version = ReadDatabaseVersion(path);
    if (!version) return nullptr;
    const bool version2005 = IsVersion2005Format(*version);
    if (version2005 == g_bFileVersion2005) return nullptr;
    return version2005 ? parse_reason::kFormat2005 : parse_reason::kFormat2000;
}

// The file ends before the size its header gives: the pages past its end are lost.
std::optional<std::u16string> CutShortReason(const std::u16string& path) {
    const std::optional<std::uint32_t> headerPages = ReadFileHeaderSize(path);
    CDataFile file;
    if (!headerPages || !file.Open(path) || file.GetPageCount() >= *headerPages)
        return std::nullopt;
    return parse_reason::CutShortReason(file.GetPageCount(), *headerPages);
}

// The first PFS page that cannot be read: pages of tables can no longer be told stale or lost.
std::u16string DamagedPfsReason(const std::u16string& path) {
    CDataFile file;
    if (!file.Open(path)) return {};
    return CPageAllocation(file).DescribeDamagedPfsPages();
}

bool HoldsSystemTable(const CSqlDataContainer& container) {
    for (const CSqlObject& object : *container.m_pObjects)
        if (dynamic_cast<const CSqlTable*>(&object) && object.m_strType == u"S ") return true;
    return false;
}

// True when a system table's IAM chain maps pages past the end of the file: the file was cut
// short, and the catalog rows on the lost pages take whole user tables with them, which no
// table's own extraction can notice.
bool SystemTablesReachPastEnd(const CSqlDataContainer& container) {
    CDataFile file;
    if (!file.Open(container.m_strFilePath)) return false;
    for (const CSqlObject& object : *container.m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"S " || table->m_nFirstIAM == 0) continue;
        CSqlTable pages;
        pages.m_nFirstIAM = table->m_nFirstIAM;
        CSqlIAMPageParser chain;
        chain.ParseIAMChain(pages, container.m_strFilePath);
        if (g_bStopParsing) return false;
        if (chain.GetDamage() & table_damage::kPagesPastEnd) return true;
        for (const std::uint32_t page : pages.m_Pages)
            if (!file.HoldsPage(page)) return true;
    }
    return false;
}

// The value files named by the user tables' rows: a table deletes its record file, not these.
// A row reader removes the value files of the rows it has read.
void RemoveValueFiles(const CSqlDataContainer& container) {
    for (const CSqlObject& object : *container.m_pObjects)
        if (const auto* table = dynamic_cast<const CSqlTable*>(&object)) {
            CCatalogRowReader rows(container, *table);
            if (rows.Open())
                while (rows.Next()) {
                }
        }
}
}  // namespace

void CInterface2K::SetFileVersion(bool bVersion2005) {
    g_bFileVersion2005 = bVersion2005;
}

bool CInterface2K::SetStopParsing() {
    g_bStopParsing = true;
    return true;
}

bool CInterface2K::ParseFile(CSqlDataContainer* container) {
    if (!container) return false;
    CPageDirectory& directory = container->NewPageDirectory(CPageDirectory::Answers::Provisional);
    const CPageReadWatch watch(directory);
    const bool parsed = ParseCatalogAndTables(container);
    if (g_bStopParsing) return parsed;
    switch (directory.ConfirmProvisional()) {
        case CPageDirectory::Confirmation::Confirmed:
            return parsed;
        case CPageDirectory::Confirmation::Stopped:
            container->m_ParseReport.SetFileReason(parse_reason::kStopped);
            return false;
        case CPageDirectory::Confirmation::Wrong:
            break;
    }
    // A catalog page answered "none" from the front of the file lies further on: the catalog
    // read may differ, so everything is read again with every answer taken from the whole file.
    RemoveValueFiles(*container);
    container->ClearCatalog();
    directory.AnswerExactly();
    return ParseCatalogAndTables(container);
}

bool CInterface2K::ParseCatalogAndTables(CSqlDataContainer* container) {
    g_bStopParsing = false;
    CPregressStatus::SetState(0);
    CPregressStatus::SetRecordsCount(0);
    CParseReport& report = container->m_ParseReport;
    report.Clear();
    CFileManager::ForgetWorkFolderFull();
    if (const char16_t* reason = OtherFormatReason(container->m_strFilePath)) {
        report.SetFileReason(reason);
        return false;
    }
    const std::optional<std::u16string> cutShort = CutShortReason(container->m_strFilePath);
    const bool catalogRead = g_bFileVersion2005 ? CSqlTableParser2005().Parse(container)
                                                : CSqlTableParser().Parse(container);
    // The boot page says which server wrote the file and what its counts are worth: when it
    // fails its checks, that is said first (of a file that holds a catalog: any other file is
    // no data file). A file cut short explains most of what follows.
    if (catalogRead) {
        if (std::u16string reason = DamagedBootPageReason(container->m_strFilePath);
            !reason.empty())
            report.SetFileReason(std::move(reason));
    }
    if (cutShort) report.SetFileReason(*cutShort);
    if (g_bStopParsing) {
        report.SetFileReason(parse_reason::kStopped);
        return false;
    }
    // A working folder that filled while the catalog was read leaves the catalog part read for
    // no fault of the file: what it lacks is no damage, and no table could be written either.
    // None is kept: a table without its rows would read as an empty one.
    if (NoteWorkFolderFull(report)) {
        container->ClearCatalog();
        report.ForgetTables();
        report.SetFileReason(parse_reason::kCatalogNotWritten);
        return false;
    }
    if (!catalogRead) {
        report.SetFileReason(parse_reason::kCatalogUnreadable);
        // The tables the catalog did give are listed, each without rows: say so of each.
        for (const CSqlObject& object : *container->m_pObjects)
            if (dynamic_cast<const CSqlTable*>(&object) && object.m_strType == u"U ")
                report.AddTable(ReportName(object), table_damage::kRowsNotRead);
        return false;
    }
    // Said once the file proved to hold a catalog: a file that holds none has no PFS pages
    // either.
    if (std::u16string reason = DamagedPfsReason(container->m_strFilePath); !reason.empty())
        report.SetFileReason(std::move(reason));
    CheckUserTableEntries(*container, g_bFileVersion2005);
    // Until now only the catalog's tables and entries are named.
    if (!report.GetTables().empty()) report.SetFileReason(parse_reason::kCatalogDamaged);
    // Without any of its own system tables the catalog is not this file's: whatever tables
    // it lists are still extracted, but the parse is no success.
    if (!HoldsSystemTable(*container))
        report.SetFileReason(parse_reason::kNoSystemTables);
    else if (SystemTablesReachPastEnd(*container))
        report.SetFileReason(parse_reason::kCatalogCutShort);
    CPregressStatus::SetState(1);
    const bool countsMayBeStale =
        MayKeepStaleRowCounts(container->m_strFilePath, g_bFileVersion2005);
    const bool everyNotNullColumn = RecordsHoldEveryNotNullColumn(container->m_strFilePath);

    const int objects = container->m_pObjects->GetItemCount();
    container->SetProgressRange(objects);
    container->SetProgressPos(0);
    int position = 0;
    for (CSqlObject& object : *container->m_pObjects) {
        auto* table = dynamic_cast<CSqlTable*>(&object);
        if (table && table->m_strType == u"U ") {
            const std::uint64_t catalogRows = table->m_nRecords;
            TableDamage damage;
            if (!ExtractUserTable(*container, *table, damage, countsMayBeStale,
                                  everyNotNullColumn)) {
                report.SetFileReason(parse_reason::kStopped);
                return false;
            }
            if (damage.staleCountRead)
                report.AddStaleCount(ReportName(*table), *damage.staleCountRead, catalogRows);
            else if (!damage.IsNone())
                report.AddTable(ReportName(*table), damage.nFlags, damage.details,
                                table->m_nRecords < catalogRows
                                    ? std::optional(catalogRows - table->m_nRecords)
                                    : std::nullopt);
        }
        container->SetProgressPos(++position);
    }
    if (!report.GetTables().empty()) report.SetFileReason(parse_reason::kTablesIncomplete);
    NoteWorkFolderFull(report);
    return report.IsEmpty();
}
