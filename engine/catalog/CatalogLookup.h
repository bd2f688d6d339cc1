#pragma once

#include <cstdint>

#include "SqlDataContainer.h"

// The catalog loaders' lookups: linear walks from the head of the object list, first match
// only. A loader that needs a table gets none when the first match is not a table.
CSqlObject* FindObjectById(const CSqlDataContainer& container, std::int32_t id);
CSqlObject* FindObjectByRowsetId(const CSqlDataContainer& container, std::uint64_t rowsetId);
CSqlTable* FindTableById(const CSqlDataContainer& container, std::int32_t id);
CSqlTable* FindTableByRowsetId(const CSqlDataContainer& container, std::uint64_t rowsetId);
// The first page the catalog gave the table of that id (its page list's first entry), or 0.
std::uint32_t CatalogStartPage(const CSqlDataContainer& container, std::int32_t id);
// The first column of the table whose column id equals colid.
CSqlColumn* FindColumnById(const CSqlTable& table, std::uint32_t colid);
