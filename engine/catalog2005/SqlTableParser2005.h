#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "RecordStructure.h"
#include "SqlDataContainer.h"

class CCatalogRowReader;

// Reads the catalog of a SQL Server 2005/2008 primary data file from its system base tables
// into a container. Built for one run. Per base table a short-lived descriptor (a "S" table
// with a hard-coded layout) has its pages decoded into a record file, which a loader then
// turns into catalog objects, columns and user types.
class CSqlTableParser2005 {
public:
    CSqlTableParser2005() = default;
    CSqlTableParser2005(const CSqlTableParser2005&) = delete;
    CSqlTableParser2005& operator=(const CSqlTableParser2005&) = delete;
    virtual ~CSqlTableParser2005() = default;

    // Reads the whole catalog; true only when every base table was processed. A stop, or a
    // column table that yields nothing, ends the run with false.
    bool Parse(CSqlDataContainer* container);

    // Layout builders: append the base table's columns to a descriptor.
    bool AddSysSchObjsLayout(CSqlTable* table);
    bool AddSysRowsetsLayout(CSqlTable* table);
    bool AddSysColParsLayout(CSqlTable* table);
    bool AddSysRowsetColumnsLayout(CSqlTable* table);
    bool AddSysHobtColumnsLayout(CSqlTable* table);
    bool AddSysRsColsLayout(CSqlTable* table);
    bool AddSysAllocUnitsLayout(CSqlTable* table);
    bool AddSysIsColsLayout(CSqlTable* table);
    bool AddSysIdxStatsLayout(CSqlTable* table);
    bool AddSysScalarTypesLayout(CSqlTable* table);
    bool AddSysXPropsLayout(CSqlTable* table);
    bool AddSysOwnersLayout(CSqlTable* table);
    bool AddSysObjValuesLayout(CSqlTable* table);
    bool AddSysSingleObjRefsLayout(CSqlTable* table);

    // Loaders: read a descriptor's record file into the container. True at the end of the
    // rows; false on a stop or when there is no record file.
    bool LoadSysSchObjs(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysRowsets(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysColPars(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysRowsetColumns(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysHobtColumns(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysRsCols(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysAllocUnits(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysIsCols(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysIdxStats(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysScalarTypes(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysXProps(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysOwners(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysObjValues(CSqlDataContainer* container, CSqlTable* table);
    bool LoadSysSingleObjRefs(CSqlDataContainer* container, CSqlTable* table);

    // Appends every data page of sysobjvalues with at least one slot, in file order.
    bool ScanSysObjValuesPages(CSqlTable* table, const std::u16string& path);

private:
    using LayoutBuilder = bool (CSqlTableParser2005::*)(CSqlTable*);
    using Loader = bool (CSqlTableParser2005::*)(CSqlDataContainer*, CSqlTable*);
    enum class FirstPage { Scan, Catalog, CatalogOrScan };

    bool ReadSysSchObjs(CSqlDataContainer* container);
    bool ReadSysRowsets(CSqlDataContainer* container);
    bool ReadSysColPars(CSqlDataContainer* container);
    bool ReadSysRowsetColumns(CSqlDataContainer* container);
    bool ReadSysHobtColumns(CSqlDataContainer* container);
    bool ReadSysAllocUnits(CSqlDataContainer* container);
    bool ReadSysIsCols(CSqlDataContainer* container);
    bool ReadSysIdxStats(CSqlDataContainer* container);
    bool ReadSysScalarTypes(CSqlDataContainer* container);
    bool ReadSysXProps(CSqlDataContainer* container);
    bool ReadSysOwners(CSqlDataContainer* container);
    bool ReadSysObjValues(CSqlDataContainer* container);
    bool ReadSysSingleObjRefs(CSqlDataContainer* container);
    // Locates one base table, decodes its pages into a record file and runs its loader;
    // the loader's result.
    bool ReadBaseTable(CSqlDataContainer* container, const char16_t* name, std::int32_t objectId,
                       LayoutBuilder layout, FirstPage firstPage, Loader loader);

    // Whether the file's version of SQL Server keeps the base table: SQL Server 2008 replaced
    // sysrowsetcolumns and syshobtcolumns by sysrscols, whose object id a 2005 file gives
    // another table. Damage is reported only on the tables the version keeps. A boot page that
    // fails its checks gives no version, and then every table is kept.
    bool Keeps(std::int32_t objectId) const;
    // Counts a row of the catalog's list of rowset columns for the table whose rowset it names;
    // one that names a rowset sysrowsets does not list is damage.
    void CountRowsetColumn(CSqlDataContainer& container, const CCatalogRowReader& rows,
                           std::uint64_t rowsetId);
    // Forgets the rowset column counts when the list they come from was not read whole: a
    // count short of the columns the records hold would refuse every row of a sound table.
    void KeepRowsetColumnCountsOfAWholeList(CSqlDataContainer& container) const;
    // Names, as catalog damage, the user tables' columns that the catalog gives no place in the
    // records of their rowset: their values would read as NULL in every row.
    void CheckColumnPlaces(CSqlDataContainer& container);

    // A table's heap or clustered-index rowset, as sysrowsets gives it.
    struct Rowset {
        std::uint64_t nId;
        std::uint64_t nRows;
    };
    static void GiveRowset(CSqlTable& table, const Rowset& rowset);

    std::int16_t m_nPageSize = 8192;
    // The rowsets of object ids the object list holds no table for, by object id: a table
    // whose entry in sysschobjs was lost gets a placeholder when its columns are read, and
    // that placeholder then takes its rowset, so its pages and rows are found.
    std::unordered_map<std::int32_t, Rowset> m_UnclaimedRowsets;
    // Every rowset sysrowsets lists, the indexes' among them.
    std::unordered_set<std::uint64_t> m_RowsetIds;
    // The page and slot of each row of the base table being loaded, to name a damaged record.
    std::vector<RecordAddress> m_RowAddresses;
    CSqlDataContainer* m_pContainer = nullptr;
    // The database version the boot page gives; none when it cannot be read or fails its checks.
    std::optional<std::uint16_t> m_nVersion;
};
