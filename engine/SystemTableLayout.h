#pragma once

#include <cstdint>
#include <span>

#include "SqlObject.h"

// One column of a system table's fixed layout, as a catalog reader hard-codes it.
struct LayoutColumn {
    const char16_t* pszName;
    std::uint8_t nXType;
    std::int16_t nXUserType;
    std::int16_t nLength;
    // Byte offset of a fixed-length value from the record start, or -k for the k-th variable
    // column.
    std::int16_t nXOffset;
};

// Appends the layout's columns to a system-table descriptor, in order, with column ids (and
// null-bitmap positions) 1, 2, ... and the descriptor's object id.
void AppendLayoutColumns(CSqlTable& table, std::span<const LayoutColumn> layout);
