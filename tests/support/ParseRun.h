#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RecordFile.h"
#include "SqlDataContainer.h"

// One parse of a data file through the engine's entry, into a working folder of its own,
// keeping each user table's catalog row count as it stood before the extraction.
class ParseRun : public IProgressBar {
public:
    ParseRun(const std::filesystem::path& dataFile, bool version2005);
    ~ParseRun() override;

    bool Run();
    // The container's parse report as one line of text, for failure messages.
    std::string ReportText() const;
    CSqlDataContainer& Container() { return *m_pContainer; }
    // The folder the run's work files go to.
    const std::filesystem::path& WorkFolder() const { return m_Folder.Path(); }
    // The catalog's row count of a user table, read when the table phase began.
    std::uint64_t CatalogRows(const CSqlTable& table) const;

    void SetRange(int maximum) override;
    void SetPos(int) override {}

private:
    TempFolder m_Folder;
    std::unique_ptr<CSqlDataContainer> m_pContainer;
    bool m_bVersion2005;
    std::map<const CSqlTable*, std::uint64_t> m_CatalogRows;
};

// The number of whole rows in a table's record file.
std::uint64_t CountRecordFileRows(const CSqlTable& table);
// The items of one column of a table's record file, row by row (none when it has no such
// column or record file).
std::vector<RecordItem> ColumnItems(const CSqlTable& table, const std::u16string& column);
// The whole rows of each user table of a run, by name.
std::map<std::u16string, std::uint64_t> UserTableRows(ParseRun& run);

// Parses a damaged copy of a data file, given as its bytes: the parse must be false, with no
// stale count and one table named, table. The reason it is named for (empty when not so).
std::u16string DamagedTableReason(const std::vector<std::uint8_t>& bytes, bool version2005,
                                  const std::u16string& table);
