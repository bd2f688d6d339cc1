#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "Record.h"

namespace mdfw {

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
};

// One row: a value per column as stored (see Values.h), no value for NULL.
using Row = std::vector<std::optional<Bytes>>;

class CLobStore;

// A user table being written: its layout, its allocation units and the page being filled.
struct UserTable {
    UserTable(TableDef def, std::int32_t id);
    ~UserTable();

    TableDef def;
    CRecordLayout layout;
    std::int32_t nObjectId;
    std::uint64_t nRowsetId = 0;  // 2005/2008: the heap's rowset (and hobt) id
    std::uint64_t nDataUnitId = 0;
    std::uint64_t nLobUnitId = 0;
    AllocationUnit* pData = nullptr;
    AllocationUnit* pLob = nullptr;  // only for tables with text, image or (max) columns
    std::unique_ptr<CPageImage> pCurrent;
    std::unique_ptr<CLobStore> pLobStore;
    std::uint64_t nRows = 0;
    bool HasLobColumns() const;
};

// Writes a primary data file in the SQL Server 2000, 2005 or 2008 format: user tables as heaps
// with their rows, text, image and (max) values on LOB pages, IAM chains, and at the end the
// system tables of the format that describe them. Rows are written to disk as pages fill.
class CMdfWriter {
public:
    CMdfWriter(MdfFormat format, const std::filesystem::path& path);
    ~CMdfWriter();

    MdfFormat GetFormat() const { return m_File.GetFormat(); }
    std::size_t AddTable(const TableDef& table);
    // A ghost row stands on its page as a deleted record that readers pass over.
    void AppendRow(std::size_t table, const Row& row, bool ghost = false);
    void Finish();

    const std::vector<std::unique_ptr<UserTable>>& GetTables() const { return m_Tables; }
    std::uint32_t GetPageCount() const { return m_File.GetPageCount(); }

private:
    void FlushTable(UserTable& table);

    CDataFileWriter m_File;
    std::vector<std::unique_ptr<UserTable>> m_Tables;
    std::uint32_t m_nNextBlobId = 0x100;
    std::uint32_t m_nNextUnitNumber = 0x10;
    bool m_bFinished = false;
};

}  // namespace mdfw
