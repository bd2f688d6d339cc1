#pragma once

#include <cstdint>
#include <string>

#include "DataFile.h"
#include "ParseReport.h"
#include "SqlDataContainer.h"

// Whole-file scans and page-chain walks used by the catalog readers. Each polls the
// container's stop poll; the scans answer from the container's page directory, which reads
// each page header at most once per parse.

// The first page (walking back along previous links) of the chain that holds the first page
// with this header word and object id, at least one slot and an index id below 256; 0 when
// none is found, the file does not open, or a stop was seen.
std::uint32_t FindFirstPage(const CSqlDataContainer& container, std::uint16_t headerWord,
                            std::int32_t objectId, const std::u16string& path);

// Reads the header of a page of the data file; false unless it is a data page of this file.
bool ReadDataPageHeader(const std::u16string& path, std::uint32_t page, PageHeader& header);

// Builds a system table's page list from its start page (the list's first entry) along the
// next links; a chain that loops or leads to a page that is not a data page of the table falls
// back to the table's IAM chain, as does a start page of 0. damage receives what broke (the
// pages named) and what the IAM chain found.
bool CollectPageChain(const CSqlDataContainer& container, CSqlTable& table,
                      const std::u16string& path, TableDamage& damage);

// Gives every table of the container that has no first IAM page yet the lowest-numbered IAM
// page of its object without a predecessor (SQL Server 2000 files).
bool ScanFirstIAMPages(const CSqlDataContainer& container);
