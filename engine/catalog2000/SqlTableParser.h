#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "RecordStructure.h"
#include "SqlDataContainer.h"

struct SysTableLayout;

// Reads the catalog of a SQL Server 2000 primary data file into a container: per system table
// a short-lived descriptor carrying the table's fixed layout has its pages written to a record
// file, which a decoder then turns into catalog objects, columns, keys, user types, owners,
// descriptions and module texts. A short-lived object built for one run.
class CSqlTableParser {
public:
    explicit CSqlTableParser(std::uint16_t pageSize = 8192) : m_nPageSize(pageSize) {}
    virtual ~CSqlTableParser() = default;

    // Reads the eight system tables in order; false for no container, on a stop, and when
    // syscolumns or sysindexes cannot be read.
    bool Parse(CSqlDataContainer* container);

    // Layout builders: append the table's layout to a descriptor; false for no descriptor or
    // on a stop.
    bool AddSysObjectsLayout(CSqlTable* table);
    bool AddSysColumnsLayout(CSqlTable* table);
    bool AddSysIndexesLayout(CSqlTable* table);
    bool AddSysTypesLayout(CSqlTable* table);
    bool AddSysPropertiesLayout(CSqlTable* table);
    bool AddSysUsersLayout(CSqlTable* table);
    bool AddSysCommentsLayout(CSqlTable* table);
    bool AddSysReferencesLayout(CSqlTable* table);

    // Readers: locate a system table's pages, extract its rows and decode them.
    bool ReadSysObjects(CSqlDataContainer* container);
    bool ReadSysColumns(CSqlDataContainer* container);
    bool ReadSysIndexes(CSqlDataContainer* container);
    bool ReadSysTypes(CSqlDataContainer* container);
    bool ReadSysProperties(CSqlDataContainer* container);
    bool ReadSysUsers(CSqlDataContainer* container);
    bool ReadSysComments(CSqlDataContainer* container);
    bool ReadSysReferences(CSqlDataContainer* container);

    // Decoders: read the descriptor's record file to its end; false when it cannot be opened
    // or on a stop.
    bool LoadSysObjects(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysColumns(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysIndexes(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysTypes(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysProperties(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysUsers(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysComments(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysReferences(CSqlDataContainer* container, CSqlTable* table);

private:
    using LayoutBuilder = bool (CSqlTableParser::*)(CSqlTable*);
    using Decoder = bool (CSqlTableParser::*)(CSqlDataContainer*, CSqlTable*);

    // The stop poll of the run's container (none before Parse: go on).
    bool PollStop() const;
    bool AddLayout(CSqlTable* table, const SysTableLayout& layout);
    // The reading sequence shared by the eight readers: the decoder's result, or none when
    // the stop poll at its start fired.
    std::optional<bool> ReadSysTable(CSqlDataContainer* container, const SysTableLayout& layout,
                                     LayoutBuilder builder, Decoder decoder, bool startFromCatalog);

    std::uint16_t m_nPageSize;
    CSqlDataContainer* m_pContainer = nullptr;
    // The page and slot of each row of the system table being decoded, to name a damaged
    // record.
    std::vector<RecordAddress> m_RowAddresses;
};
