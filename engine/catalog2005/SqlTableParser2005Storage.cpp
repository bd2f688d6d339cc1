// Loaders of the catalog objects and of what locates each table's rows: rowsets, columns,
// record positions and allocation units.
#include <algorithm>

#include "BaseTableLayouts2005.h"
#include "BaseTableNames2005.h"
#include "ByteReader.h"
#include "CatalogConsistency.h"
#include "CatalogCounters.h"
#include "CatalogLookup.h"
#include "CatalogRowReader.h"
#include "SqlTableParser2005.h"
#include "TextUtil.h"

namespace {

// A page pointer: a 32-bit page number, then a 16-bit file number that only a secondary
// file would need.
std::uint32_t PagePointerPage(const RecordItem& item) {
    if (item.IsValueFile() || item.bytes.size() < 4) return 0;
    return item.bytes[0] | item.bytes[1] << 8 | item.bytes[2] << 16 |
           static_cast<std::uint32_t>(item.bytes[3]) << 24;
}

// "status" modulo 2 as the signed remainder, kept in 8 bits (an odd negative status gives 0xFF).
std::uint8_t TypeState(std::int32_t status) {
    return static_cast<std::uint8_t>(status % 2);
}

}  // namespace

bool CSqlTableParser2005::LoadSysSchObjs(CSqlDataContainer* container, CSqlTable* table) {
    enum { kId = 0, kName = 1, kNsId = 2, kType = 5, kPid = 6 };
    if (!container || !table) return false;
    ResetCatalogCounters();
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const std::u16string type = rows.NarrowText(kType);
        CSqlObject* object;
        if (type == u"S " || type == u"U ") {
            object = new CSqlTable;
            CheckCatalogName(*container, rows, kName, u"table");
        } else if (type == u"F " || type == u"PK")
            object = new CSqlObjectKeys;
        else if (!type.empty())
            object = new CSqlObjectProps;
        else
            continue;
        const std::u16string name = rows.Name(kName);
        object->SetName(name);
        object->m_nObjId = rows.Int32(kId);
        object->SetObjType(type);
        object->m_nOwnerId = rows.Int32(kNsId);
        object->m_nParentObj = static_cast<std::uint32_t>(rows.Int32(kPid));
        container->m_pObjects->AddNode(object);
        if (type == u"U " && name != u"dtproperties" && name != u"sysdiagrams") RaiseTableCount();
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysRowsets(CSqlDataContainer* container, CSqlTable* table) {
    enum { kRowsetId = 0, kIdMajor = 2, kIdMinor = 3, kRcRows = 7 };
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    m_UnclaimedRowsets.clear();
    m_RowsetIds.clear();
    while (rows.Next()) {
        m_RowsetIds.insert(static_cast<std::uint64_t>(rows.Int64(kRowsetId)));
        // Index id 0 is the heap, 1 the clustered index: the rowset that holds the rows.
        if (rows.Int32(kIdMinor) >= 2) continue;
        const std::int32_t objectId = rows.Int32(kIdMajor);
        const Rowset rowset{static_cast<std::uint64_t>(rows.Int64(kRowsetId)),
                            static_cast<std::uint64_t>(rows.Int64(kRcRows))};
        if (CSqlTable* owner = FindTableById(*container, objectId))
            GiveRowset(*owner, rowset);
        else
            m_UnclaimedRowsets[objectId] = rowset;
    }
    return !rows.Stopped();
}

void CSqlTableParser2005::GiveRowset(CSqlTable& table, const Rowset& rowset) {
    table.m_nRowsetIdLow = static_cast<std::uint32_t>(rowset.nId);
    table.m_nRowsetIdHigh = static_cast<std::uint32_t>(rowset.nId >> 32);
    table.m_nRecords = rowset.nRows;
}

bool CSqlTableParser2005::LoadSysColPars(CSqlDataContainer* container, CSqlTable* table) {
    enum {
        kId = 0,
        kNumber,
        kColId,
        kName,
        kXType,
        kUType,
        kLength,
        kPrec,
        kScale,
        kStatus = 10,
        kDflt = 13,
        kChk = 14,
        kIdtVal = 15
    };
    // A computed column's values are not kept in the records unless it is persisted.
    constexpr std::int32_t kComputed = 0x10;
    // Identity data: the present flag at byte 12, the two values at bytes 8 and 4.
    constexpr std::size_t kIdentityFlag = 12, kIdentityFirst = 8, kIdentitySecond = 4;
    if (!container || !table) return false;
    int placeholders = 0;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        auto* column = new CSqlColumn;
        column->SetColName(rows.Name(kName));
        column->m_nObjId = static_cast<std::uint32_t>(rows.Int32(kId));
        column->m_nXType = rows.UInt8(kXType);
        column->m_nTypeState = TypeState(rows.Int32(kStatus));
        column->m_bComputed = (rows.Int32(kStatus) & kComputed) != 0;
        column->m_nXUserType = static_cast<std::int16_t>(rows.Int32(kUType));
        column->m_nLength = rows.Int16(kLength);
        column->m_nPrecision = rows.UInt8(kPrec);
        column->m_nScale = rows.UInt8(kScale);
        column->m_nColId = static_cast<std::uint32_t>(rows.Int32(kColId));
        column->m_nDefId = static_cast<std::uint32_t>(rows.Int32(kDflt));
        column->m_nRuleId = static_cast<std::uint32_t>(rows.Int32(kChk));
        const RecordItem& identity = rows.Item(kIdtVal);
        if (!identity.IsValueFile() && identity.bytes.size() > kIdentityFlag &&
            identity.bytes[kIdentityFlag] != 0) {
            const ByteReader bytes(identity.bytes);
            column->m_Identity.bPresent = 1;
            column->m_Identity.nFirstValue = bytes.I32Or(kIdentityFirst);
            column->m_Identity.nSecondValue = bytes.I32Or(kIdentitySecond);
        }

        const std::int32_t ownerId = rows.Int32(kId);
        CSqlObject* owner = FindObjectById(*container, ownerId);
        if (!owner && rows.Int16(kNumber) == 0) {
            // Columns whose table the object list lacks still get a table to be read into; a
            // catalog table is known by its fixed id, and is one again as on a sound file.
            const char16_t* catalogTable = BaseTableName(ownerId);
            auto* lost = catalogTable ? AddCatalogTable(*container, ownerId, catalogTable)
                                      : AddPlaceholderTable(*container, ownerId, placeholders++);
            if (const auto rowset = m_UnclaimedRowsets.find(ownerId);
                rowset != m_UnclaimedRowsets.end())
                GiveRowset(*lost, rowset->second);
            owner = lost;
        }
        if (auto* owningTable = dynamic_cast<CSqlTable*>(owner)) {
            CheckCatalogName(*container, rows, kName, u"column", owningTable);
            owningTable->m_pColumns->AddNode(column);
        } else {
            delete column;
        }
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysRowsetColumns(CSqlDataContainer* container, CSqlTable* table) {
    enum { kRowsetId = 0, kRowsetColId = 1, kHobtColId = 2 };
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    const bool kept = Keeps(base_table::kSysRowsetColumns);
    while (rows.Next()) {
        const auto rowsetId = static_cast<std::uint64_t>(rows.Int64(kRowsetId));
        if (kept) CountRowsetColumn(*container, rows, rowsetId);
        CSqlTable* owner = FindTableByRowsetId(*container, rowsetId);
        if (!owner) continue;
        if (CSqlColumn* column =
                FindColumnById(*owner, static_cast<std::uint32_t>(rows.Int32(kRowsetColId))))
            column->m_nColOrder = static_cast<std::int16_t>(rows.Int32(kHobtColId));
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysHobtColumns(CSqlDataContainer* container, CSqlTable* table) {
    enum { kHobtId = 0, kHobtColumnId = 1, kOffsetLeaf = 9, kBitPosLeaf = 11 };
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        CSqlTable* owner =
            FindTableByRowsetId(*container, static_cast<std::uint64_t>(rows.Int64(kHobtId)));
        if (!owner) continue;
        const std::int32_t hobtColumn = rows.Int32(kHobtColumnId);
        for (CSqlColumn& column : *owner->m_pColumns) {
            if (column.m_nColOrder != hobtColumn) continue;
            column.m_nXOffset = rows.Int16(kOffsetLeaf);
            column.m_nBitPos = rows.UInt8(kBitPosLeaf);
        }
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysRsCols(CSqlDataContainer* container, CSqlTable* table) {
    enum { kRsId = 0, kRsColId = 1, kStatus = 8, kOffset = 9, kNullBit = 10, kBitPos = 11 };
    constexpr std::int32_t kDropped = 2, kUniquifier = 16;
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    const bool kept = Keeps(base_table::kSysRsCols);
    while (rows.Next()) {
        const auto rowsetId = static_cast<std::uint64_t>(rows.Int64(kRsId));
        if (kept) CountRowsetColumn(*container, rows, rowsetId);
        CSqlTable* owner = FindTableByRowsetId(*container, rowsetId);
        if (!owner) continue;
        // A column the rowset adds itself (a uniquifier) has rowset column id 0: no column.
        const auto columnId = static_cast<std::uint32_t>(rows.Int32(kRsColId));
        CSqlColumn* column = FindColumnById(*owner, columnId);
        if (!column) {
            // A column its rows hold, neither dropped nor the rowset's own, whose entry in
            // syscolpars is missing: its values would be lost without a word.
            if (columnId != 0 && (rows.Int32(kStatus) & (kDropped | kUniquifier)) == 0)
                ReportCatalogEntry(*container, *owner,
                                   u"its column list could not be read whole: column " +
                                       DecimalText(columnId) +
                                       u" of its rows has no entry in the catalog");
            continue;
        }
        // The leaf-level values are the low halves.
        column->m_nXOffset = static_cast<std::int16_t>(rows.Int32(kOffset));
        column->m_nColOrder = static_cast<std::int16_t>(rows.Int32(kNullBit));
        column->m_nBitPos = static_cast<std::uint8_t>(rows.Int16(kBitPos));
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysAllocUnits(CSqlDataContainer* container, CSqlTable* table) {
    enum { kAuId = 0, kType = 1, kOwnerId = 2, kPgFirst = 5, kPgFirstIam = 7, kPcData = 9 };
    constexpr std::uint8_t kInRowData = 1;
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        CSqlTable* owner =
            FindTableByRowsetId(*container, static_cast<std::uint64_t>(rows.Int64(kOwnerId)));
        if (!owner) continue;
        if (rows.UInt8(kType) != kInRowData) {
            owner->m_LobAllocUnitIds.push_back(static_cast<std::uint64_t>(rows.Int64(kAuId)));
            continue;
        }
        owner->m_Pages.Clear();
        owner->m_Pages.Append(PagePointerPage(rows.Item(kPgFirst)));
        owner->m_nDataPages = static_cast<std::int32_t>(rows.Int64(kPcData));
        owner->m_nFirstIAM = PagePointerPage(rows.Item(kPgFirstIam));
        owner->m_nAllocUnitId = static_cast<std::uint64_t>(rows.Int64(kAuId));
    }
    return !rows.Stopped();
}

void CSqlTableParser2005::CountRowsetColumn(CSqlDataContainer& container,
                                            const CCatalogRowReader& rows, std::uint64_t rowsetId) {
    if (CSqlTable* owner = FindTableByRowsetId(container, rowsetId)) {
        ++owner->m_nRowsetColumns;
        return;
    }
    // Every rowset whose columns the catalog lists is one of sysrowsets': a rowset id that
    // none has was changed, and the columns it names lost their places.
    if (m_RowsetIds.empty() || m_RowsetIds.contains(rowsetId)) return;
    const std::optional<RecordAddress> at = rows.Address();
    std::u16string finding =
        at ? u"page " + DecimalText(at->nPage) + u" holds a record" : u"a record";
    finding += u" of a column of rowset " + DecimalText(rowsetId) + u", which no table has";
    if (at) finding += u" (slot " + DecimalText(at->nSlot) + u")";
    container.m_ParseReport.AddCatalogTable(rows.Table().GetName(), table_damage::kPagesDamaged,
                                            {finding});
}

void CSqlTableParser2005::KeepRowsetColumnCountsOfAWholeList(CSqlDataContainer& container) const {
    const auto listDamaged = [&](const CParseReport::TableEntry& entry) {
        return (Keeps(base_table::kSysRsCols) && entry.strTable == u"sysrscols") ||
               (Keeps(base_table::kSysRowsetColumns) && entry.strTable == u"sysrowsetcolumns");
    };
    const std::vector<CParseReport::TableEntry>& named = container.m_ParseReport.GetTables();
    if (std::none_of(named.begin(), named.end(), listDamaged)) return;
    for (CSqlObject& object : *container.m_pObjects)
        if (auto* table = dynamic_cast<CSqlTable*>(&object)) table->m_nRowsetColumns = 0;
}

void CSqlTableParser2005::CheckColumnPlaces(CSqlDataContainer& container) {
    for (const CSqlObject& object : *container.m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (!table || table->m_strType != u"U " || table->GetRowsetId() == 0) continue;
        std::u16string lost;
        std::size_t count = 0;
        for (const CSqlColumn& column : *table->m_pColumns) {
            // A computed column that is not persisted has no place in the records.
            if (column.m_bComputed || column.HasRecordPlace()) continue;
            if (count++ < 3) lost += (lost.empty() ? u"\"" : u", \"") + column.m_strName + u"\"";
        }
        if (count == 0) continue;
        if (count > 3) lost += u" and " + DecimalText(count - 3) + u" more";
        ReportCatalogEntry(container, *table,
                           u"the catalog gives " +
                               std::u16string(count == 1 ? u"its column " : u"its columns ") +
                               lost + u" no place in the records of its rowset");
    }
}
