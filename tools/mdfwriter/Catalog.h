#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "Record.h"
#include "UserTable.h"

namespace mdfw {

// A system table of the catalog: its record layout as SQL Server has it, its rows and pages.
struct SystemTable {
    std::string name;
    std::int32_t nObjectId = 0;
    std::uint64_t nRowsetId = 0;  // 2005/2008: its rowset and allocation-unit id
    std::unique_ptr<CRecordLayout> pLayout;
    std::vector<Bytes> rows;
    AllocationUnit* pUnit = nullptr;
    std::vector<std::uint32_t> pages;
    std::vector<std::size_t> rowsPerPage;
};

// The system tables of one format that describe the user tables: built twice, once to learn how
// many pages they take and once with every page number known.
class CCatalog {
public:
    CCatalog(CDataFileWriter& file, const std::vector<std::unique_ptr<UserTable>>& tables);

    void BuildRows();
    void AllocatePages();
    void WritePages();
    // sysindexes (2000) or sysallocunits (2005/2008): the table the boot page points at.
    std::uint32_t GetBootRootPage() const;

private:
    SystemTable& Add(const std::string& name, std::int32_t id,
                     std::unique_ptr<CRecordLayout> layout);
    SystemTable& Get(std::int32_t id);
    void Build2000();
    void Build2005();
    void AddColumnRows2000(std::int32_t id, const CRecordLayout& layout);

    CDataFileWriter& m_File;
    const std::vector<std::unique_ptr<UserTable>>& m_Tables;
    std::vector<SystemTable> m_System;
};

}  // namespace mdfw
