#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "UserTable.h"

namespace mdfw {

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
