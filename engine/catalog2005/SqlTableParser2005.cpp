#include "SqlTableParser2005.h"

#include "BaseTableLayouts2005.h"
#include "BootPage.h"
#include "CatalogLookup.h"
#include "DataFile.h"
#include "PageChain.h"
#include "PageDirectory.h"
#include "SysTablePages.h"

namespace {
constexpr int kBaseTableCount = 13;
// The column-table step: without columns no user table can be read, so it ends the run.
constexpr int kColParsStep = 3;
}  // namespace

bool CSqlTableParser2005::Parse(CSqlDataContainer* container) {
    m_pContainer = container;
    if (!container) return false;
    m_nVersion = ReadDatabaseVersion(container->m_strFilePath);
    container->SetProgressRange(kBaseTableCount);
    container->SetProgressPos(0);
    if (container->PollStop()) return false;
    using Reader = bool (CSqlTableParser2005::*)(CSqlDataContainer*);
    // The order matters: each loader builds on what the earlier ones stored.
    constexpr Reader kReaders[kBaseTableCount] = {
        &CSqlTableParser2005::ReadSysSchObjs,       &CSqlTableParser2005::ReadSysRowsets,
        &CSqlTableParser2005::ReadSysColPars,       &CSqlTableParser2005::ReadSysRowsetColumns,
        &CSqlTableParser2005::ReadSysHobtColumns,   &CSqlTableParser2005::ReadSysAllocUnits,
        &CSqlTableParser2005::ReadSysIsCols,        &CSqlTableParser2005::ReadSysIdxStats,
        &CSqlTableParser2005::ReadSysScalarTypes,   &CSqlTableParser2005::ReadSysXProps,
        &CSqlTableParser2005::ReadSysOwners,        &CSqlTableParser2005::ReadSysObjValues,
        &CSqlTableParser2005::ReadSysSingleObjRefs,
    };
    int step = 0;
    for (const Reader reader : kReaders) {
        ++step;
        const bool read = (this->*reader)(container);
        if (step == kColParsStep && !read) return false;
        container->SetProgressPos(step);
        if (step == kBaseTableCount) break;
        if (container->PollStop()) return false;
    }
    return true;
}

bool CSqlTableParser2005::ReadSysSchObjs(CSqlDataContainer* container) {
    return ReadBaseTable(container, u"sysschobjs", base_table::kSysSchObjs,
                         &CSqlTableParser2005::AddSysSchObjsLayout, FirstPage::Scan,
                         &CSqlTableParser2005::LoadSysSchObjs);
}

bool CSqlTableParser2005::ReadSysRowsets(CSqlDataContainer* container) {
    return ReadBaseTable(container, u"sysrowsets", base_table::kSysRowsets,
                         &CSqlTableParser2005::AddSysRowsetsLayout, FirstPage::Scan,
                         &CSqlTableParser2005::LoadSysRowsets);
}

bool CSqlTableParser2005::ReadSysColPars(CSqlDataContainer* container) {
    return ReadBaseTable(container, u"syscolpars", base_table::kSysColPars,
                         &CSqlTableParser2005::AddSysColParsLayout, FirstPage::Scan,
                         &CSqlTableParser2005::LoadSysColPars);
}

bool CSqlTableParser2005::ReadSysRowsetColumns(CSqlDataContainer* container) {
    return ReadBaseTable(container, u"sysrowsetcolumns", base_table::kSysRowsetColumns,
                         &CSqlTableParser2005::AddSysRowsetColumnsLayout, FirstPage::Scan,
                         &CSqlTableParser2005::LoadSysRowsetColumns);
}

bool CSqlTableParser2005::ReadSysHobtColumns(CSqlDataContainer* container) {
    const bool read = ReadBaseTable(container, u"syshobtcolumns", base_table::kSysHobtColumns,
                                    &CSqlTableParser2005::AddSysHobtColumnsLayout, FirstPage::Scan,
                                    &CSqlTableParser2005::LoadSysHobtColumns);
    // SQL Server 2008 keeps the record positions in sysrscols alone; a file upgraded to 2008
    // may still hold pages of the two 2005 tables from before, so sysrscols has the last word.
    // In a 2005 file no sysrscols row names a rowset of the catalog.
    if (container->PollStop()) return false;
    ReadBaseTable(container, u"sysrscols", base_table::kSysRsCols,
                  &CSqlTableParser2005::AddSysRsColsLayout, FirstPage::Scan,
                  &CSqlTableParser2005::LoadSysRsCols);
    if (container->PollStop()) return false;
    KeepRowsetColumnCountsOfAWholeList(*container);
    CheckColumnPlaces(*container);
    return read;
}

bool CSqlTableParser2005::ReadSysAllocUnits(CSqlDataContainer* container) {
    return ReadBaseTable(container, u"sysallocunits", base_table::kSysAllocUnits,
                         &CSqlTableParser2005::AddSysAllocUnitsLayout, FirstPage::Scan,
                         &CSqlTableParser2005::LoadSysAllocUnits);
}

bool CSqlTableParser2005::ReadSysIsCols(CSqlDataContainer* container) {
    return ReadBaseTable(container, u"sysiscols", base_table::kSysIsCols,
                         &CSqlTableParser2005::AddSysIsColsLayout, FirstPage::Scan,
                         &CSqlTableParser2005::LoadSysIsCols);
}

bool CSqlTableParser2005::ReadSysIdxStats(CSqlDataContainer* container) {
    return ReadBaseTable(container, u"sysidxstats", base_table::kSysIdxStats,
                         &CSqlTableParser2005::AddSysIdxStatsLayout, FirstPage::Scan,
                         &CSqlTableParser2005::LoadSysIdxStats);
}

bool CSqlTableParser2005::ReadSysScalarTypes(CSqlDataContainer* container) {
    ReadBaseTable(container, u"sysscalartypes", base_table::kSysScalarTypes,
                  &CSqlTableParser2005::AddSysScalarTypesLayout, FirstPage::Scan,
                  &CSqlTableParser2005::LoadSysScalarTypes);
    return true;
}

bool CSqlTableParser2005::ReadSysXProps(CSqlDataContainer* container) {
    ReadBaseTable(container, u"sysxprops", base_table::kSysXProps,
                  &CSqlTableParser2005::AddSysXPropsLayout, FirstPage::Catalog,
                  &CSqlTableParser2005::LoadSysXProps);
    return true;
}

bool CSqlTableParser2005::ReadSysOwners(CSqlDataContainer* container) {
    ReadBaseTable(container, u"sysowners", base_table::kSysOwners,
                  &CSqlTableParser2005::AddSysOwnersLayout, FirstPage::Catalog,
                  &CSqlTableParser2005::LoadSysOwners);
    return true;
}

bool CSqlTableParser2005::ReadSysObjValues(CSqlDataContainer* container) {
    ReadBaseTable(container, u"sysobjvalues", base_table::kSysObjValues,
                  &CSqlTableParser2005::AddSysObjValuesLayout, FirstPage::CatalogOrScan,
                  &CSqlTableParser2005::LoadSysObjValues);
    return true;
}

bool CSqlTableParser2005::ReadSysSingleObjRefs(CSqlDataContainer* container) {
    ReadBaseTable(container, u"syssingleobjrefs", base_table::kSysSingleObjRefs,
                  &CSqlTableParser2005::AddSysSingleObjRefsLayout, FirstPage::Catalog,
                  &CSqlTableParser2005::LoadSysSingleObjRefs);
    return true;
}

bool CSqlTableParser2005::ReadBaseTable(CSqlDataContainer* container, const char16_t* name,
                                        std::int32_t objectId, LayoutBuilder layout,
                                        FirstPage firstPage, Loader loader) {
    // The descriptor lives for this read only; deleting it removes its record file.
    CSqlTable descriptor;
    descriptor.SetName(name);
    descriptor.m_nObjId = objectId;
    descriptor.SetObjType(u"S");
    descriptor.m_nParentObj = 0;
    (this->*layout)(&descriptor);

    const std::u16string& path = container->m_strFilePath;
    const std::uint32_t first = firstPage == FirstPage::Scan
                                    ? FindFirstPage(*container, page::kDataPage, objectId, path)
                                    : CatalogStartPage(*container, objectId);
    descriptor.m_Pages.Append(first);
    PageHeader header;
    TableDamage damage;
    if (firstPage == FirstPage::CatalogOrScan && !ReadDataPageHeader(path, first, header)) {
        descriptor.m_Pages.Clear();
        ScanSysObjValuesPages(&descriptor, path);
    } else {
        CollectPageChain(*container, descriptor, path, damage);
    }
    const TableDamage found = ReadSysTablePages(*container, descriptor, damage, m_RowAddresses);
    // A table this version does not keep is read as it comes, its pages being another table's
    // or leftovers, and nothing is said of it.
    if (Keeps(objectId)) ReportSysTableDamage(*container, descriptor, found);
    const bool loaded = (this->*loader)(container, &descriptor);
    m_RowAddresses.clear();
    return loaded;
}

bool CSqlTableParser2005::Keeps(std::int32_t objectId) const {
    constexpr std::uint16_t kSql2008 = 655;
    if (!m_nVersion) return true;
    if (objectId == base_table::kSysRsCols) return *m_nVersion >= kSql2008;
    if (objectId == base_table::kSysRowsetColumns || objectId == base_table::kSysHobtColumns)
        return *m_nVersion < kSql2008;
    return true;
}

bool CSqlTableParser2005::ScanSysObjValuesPages(CSqlTable* table, const std::u16string& path) {
    if (!table || !m_pContainer || m_pContainer->PollStop()) return false;
    // The page directory's pass over the headers gathers these pages.
    const CPageList* pages = m_pContainer->GetPageDirectory(path).SysObjValuesPages();
    if (!pages) return false;
    for (std::uint32_t p : *pages) {
        if (m_pContainer->PollStop()) return false;
        table->m_Pages.Append(p);
    }
    return true;
}
