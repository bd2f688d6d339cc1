#include "ParseRun.h"

#include "FileBytes.h"
#include "FileManager.h"
#include "Interface2K.h"
#include "RecordFile.h"
#include "TextUtil.h"

ParseRun::ParseRun(const std::filesystem::path& dataFile, bool version2005)
    : m_pContainer(std::make_unique<CSqlDataContainer>()), m_bVersion2005(version2005) {
    m_pContainer->m_strFilePath = TextFromPath(dataFile);
    m_pContainer->m_pProgress = this;
}

ParseRun::~ParseRun() {
    m_pContainer.reset();
    CFileManager::SetWorkFolderProvider(nullptr);
}

bool ParseRun::Run() {
    CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
    CInterface2K::SetFileVersion(m_bVersion2005);
    return CInterface2K().ParseFile(m_pContainer.get());
}

std::string ParseRun::ReportText() const {
    const CParseReport& report = m_pContainer->GetParseReport();
    std::string text = Utf16ToUtf8(report.GetFileReason());
    for (const CParseReport::TableEntry& table : report.GetTables())
        text += "; " + Utf16ToUtf8(table.strTable) + ": " + Utf16ToUtf8(table.strReason);
    return text;
}

// The engine's last range is the object range, set once the catalog is read and before the
// first table is extracted: the moment the catalog's row counts still stand in the tables.
// (The catalog readers set ranges of their own before it.)
void ParseRun::SetRange(int) {
    m_CatalogRows.clear();
    for (const CSqlObject& object : *m_pContainer->m_pObjects)
        if (const auto* table = dynamic_cast<const CSqlTable*>(&object))
            m_CatalogRows[table] = table->m_nRecords;
}

std::uint64_t ParseRun::CatalogRows(const CSqlTable& table) const {
    const auto it = m_CatalogRows.find(&table);
    return it == m_CatalogRows.end() ? 0 : it->second;
}

std::uint64_t CountRecordFileRows(const CSqlTable& table) {
    const auto columns = static_cast<std::size_t>(table.m_pColumns->GetItemCount());
    CRecordFileReader reader;
    // A row of no columns takes no bytes: its reader would never reach the end.
    if (columns == 0 || table.m_strRecordFile.empty() || !reader.Open(table.m_strRecordFile))
        return 0;
    std::uint64_t rows = 0;
    std::vector<RecordItem> row;
    while (reader.ReadRow(columns, row))
        ++rows;
    return rows;
}

std::vector<RecordItem> ColumnItems(const CSqlTable& table, const std::u16string& column) {
    std::vector<RecordItem> items;
    std::size_t index = 0;
    for (const CSqlColumn& each : *table.m_pColumns) {
        if (each.m_strName == column) break;
        ++index;
    }
    const auto columns = static_cast<std::size_t>(table.m_pColumns->GetItemCount());
    CRecordFileReader reader;
    if (index == columns || table.m_strRecordFile.empty() || !reader.Open(table.m_strRecordFile))
        return items;
    std::vector<RecordItem> row;
    while (reader.ReadRow(columns, row))
        items.push_back(row[index]);
    return items;
}

std::map<std::u16string, std::uint64_t> UserTableRows(ParseRun& run) {
    std::map<std::u16string, std::uint64_t> rows;
    for (const CSqlObject& object : *run.Container().m_pObjects)
        if (const auto* table = dynamic_cast<const CSqlTable*>(&object);
            table && table->m_strType == u"U ")
            rows[table->GetName()] = CountRecordFileRows(*table);
    return rows;
}

std::u16string DamagedTableReason(const std::vector<std::uint8_t>& bytes, bool version2005,
                                  const std::u16string& table) {
    TempFolder folder;
    const std::filesystem::path copy = folder.Path() / "damaged.mdf";
    WriteFileBytes(copy, bytes);
    ParseRun run(copy, version2005);
    EXPECT_FALSE(run.Run());
    const CParseReport& report = run.Container().GetParseReport();
    EXPECT_TRUE(report.GetStaleCounts().empty()) << Utf16ToUtf8(report.StaleCountsText());
    EXPECT_EQ(report.GetTables().size(), 1u) << run.ReportText();
    if (report.GetTables().size() != 1u) return {};
    EXPECT_EQ(report.GetTables()[0].strTable, table);
    return report.GetTables()[0].strReason;
}
