#pragma once

#include <cstdint>
#include <span>

#include "SqlObject.h"
#include "SqlTypes.h"

// One column of a system table's fixed layout, as both catalog readers declare it. The user
// type follows from the type: sysname for nvarchar, the type itself otherwise.
struct SysColumnLayout {
    const char16_t* pszName;
    std::uint8_t nXType;
    std::int16_t nLength;
    // Byte offset of a fixed-length value, or -k for the k-th variable-length column.
    std::int16_t nXOffset;
};

// A system table the catalog readers know by name and fixed object id.
struct SysTableLayout {
    const char16_t* pszName;
    std::int32_t nObjId;
    std::span<const SysColumnLayout> columns;
};

// The user type of sysname columns (nvarchar underneath).
constexpr std::int16_t kSysnameUserType = 256;

// Appends the columns to the table's column list in layout order, each carrying objectId:
// colid and the null-bitmap position are the 1-based layout position, and nvarchar columns
// are sysname.
void AppendLayoutColumns(CSqlTable& table, std::span<const SysColumnLayout> columns,
                         std::int32_t objectId);

// A fresh system-table descriptor (type "S", one character) for the layout, without columns.
CSqlTable* NewSysTableDescriptor(const SysTableLayout& layout);
