#pragma once

#include <cstdint>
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

}  // namespace mdfw
