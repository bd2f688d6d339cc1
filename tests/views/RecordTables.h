#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "SqlObject.h"

// Parsed tables for the view tests: columns by name and type, and a record file holding the
// given rows of stored values (an empty value is NULL).
using Bytes = std::vector<std::uint8_t>;

struct ColumnDef {
    std::u16string strName;
    std::uint8_t nType;
    std::uint8_t nBitPos = 0;
    std::uint8_t nScale = 0;
};

std::unique_ptr<CSqlTable> MakeRecordTable(const TempFolder& folder, const std::u16string& name,
                                           const std::vector<ColumnDef>& columns,
                                           const std::vector<std::vector<Bytes>>& rows);

// Stored forms of values.
Bytes NVarChar(const std::u16string& text);
Bytes Int(std::int32_t value);
Bytes TinyInt(std::uint8_t value);
