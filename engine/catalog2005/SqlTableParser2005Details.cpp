// Loaders of what the catalog adds to the objects and columns: index membership and names,
// user types, descriptions, owner names, module texts and foreign-key columns.
#include <vector>

#include "CatalogConsistency.h"
#include "CatalogCounters.h"
#include "CatalogLookup.h"
#include "CatalogRowReader.h"
#include "DataConversion.h"
#include "SqlTableParser2005.h"

namespace {

// The index status flags that the views know, from sysidxstats "status" bits.
std::int32_t IndexStatus(std::int32_t status) {
    struct Flag {
        std::int32_t nStatusBit;
        std::int32_t nIndexBit;
    };
    constexpr Flag kFlags[] = {{0x4, 0x1},    {0x8, 0x2},     {0x10, 0x100},
                               {0x20, 0x800}, {0x40, 0x1000}, {0x4000, 0x1000000}};
    std::int32_t flags = 0;
    for (const Flag& flag : kFlags)
        if (status & flag.nStatusBit) flags |= flag.nIndexBit;
    return flags;
}

// A module text as stored: 8-bit characters up to the first zero byte, inline or, for a long
// text, in a value file. A value file that cannot be read leaves its path as the text.
std::u16string ModuleText(const RecordItem& item) {
    if (!item.IsValueFile()) return TakeAnsiText(item.bytes);
    std::vector<std::uint8_t> content;
    if (!ReadValueFile(item.ValueFilePath(), content)) return item.ValueFilePath();
    return TakeAnsiText(content);
}

}  // namespace

bool CSqlTableParser2005::LoadSysIsCols(CSqlDataContainer* container, CSqlTable* table) {
    enum { kIdMajor = 0, kIdMinor = 1, kStatus = 3, kIntProp = 4, kTinyProp1 = 5 };
    constexpr std::int32_t kDescendingKey = 0x4;
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        CSqlTable* owner = FindTableById(*container, rows.Int32(kIdMajor));
        if (!owner || rows.UInt8(kTinyProp1) == 0) continue;
        // The record file holds only the low two bytes of "intprop".
        CSqlColumn* column =
            FindColumnById(*owner, static_cast<std::uint16_t>(rows.Int32(kIntProp)));
        if (!column) continue;
        column->m_nIndexId = static_cast<std::int16_t>(rows.Int32(kIdMinor));
        column->m_nIndexOrder = static_cast<std::int16_t>(rows.Int32(kStatus) & kDescendingKey);
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysIdxStats(CSqlDataContainer* container, CSqlTable* table) {
    enum { kId = 0, kIndId = 1, kName = 2, kStatus = 3, kIntProp = 4, kFillFact = 5 };
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        CSqlTable* owner = FindTableById(*container, rows.Int32(kId));
        if (!owner) continue;
        const std::int32_t indid = rows.Int32(kIndId);
        if (indid < 2) {
            owner->m_nIndexId = indid;
            // The table's options live in the row of its heap or clustered index.
            owner->m_nTextInRowLimit = rows.Int32(kIntProp);
        }
        // A heap's row has no name; every index has one.
        if (indid <= 0) continue;
        CheckCatalogName(*container, rows, kName, u"index", owner);
        for (CSqlColumn& column : *owner->m_pColumns) {
            if (column.m_nIndexId != indid) continue;
            column.SetIndexName(rows.Name(kName));
            column.m_nIndexFillFactor = rows.UInt8(kFillFact);
            column.m_nIndexStatus = IndexStatus(rows.Int32(kStatus));
        }
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysScalarTypes(CSqlDataContainer* container, CSqlTable* table) {
    enum {
        kId = 0,
        kSchId,
        kName,
        kXType,
        kLength,
        kPrec,
        kScale,
        kStatus = 8,
        kDflt = 11,
        kChk = 12
    };
    // Ids up to 256 are the system's own types.
    constexpr std::int32_t kLastSystemType = 256;
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const std::int32_t id = rows.Int32(kId);
        if (id <= kLastSystemType) continue;
        CheckCatalogName(*container, rows, kName, u"type");
        auto* type = new CSqlUserType;
        type->SetTypeName(rows.Name(kName));
        type->m_nXType = rows.UInt8(kXType);
        type->m_nStatus = static_cast<std::uint8_t>(rows.Int32(kStatus) % 2);
        type->m_nXUserType = id;
        type->m_nLength = rows.Int16(kLength);
        type->m_nPrecision = rows.UInt8(kPrec);
        type->m_nScale = rows.UInt8(kScale);
        type->m_nDefId = rows.Int32(kDflt);
        type->m_nRuleId = rows.Int32(kChk);
        type->m_nOwnerId = static_cast<std::int16_t>(rows.Int32(kSchId));
        container->m_pUserTypes->AddNode(type);
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysXProps(CSqlDataContainer* container, CSqlTable* table) {
    enum { kId = 1, kSubId = 2, kName = 3, kValue = 4 };
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        // A value too long for the row sits in a value file: its bytes are the value.
        const std::u16string text = CDataConversion::SqlVariantToString(rows.Bytes(kValue));

        CSqlTable* owner = FindTableById(*container, rows.Int32(kId));
        if (!owner) continue;
        const std::int32_t subid = rows.Int32(kSubId);
        if (subid == 0) {
            owner->SetDescriptionName(rows.Name(kName));
            owner->SetDescriptionValue(text);
        } else if (CSqlColumn* column = FindColumnById(*owner, static_cast<std::uint32_t>(subid))) {
            column->SetDescriptionName(rows.Name(kName));
            column->SetDescriptionValue(text);
        }
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysOwners(CSqlDataContainer* container, CSqlTable* table) {
    enum { kId = 0, kName = 1 };
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const std::int32_t id = rows.Int32(kId);
        const std::u16string name = rows.Name(kName);
        for (CSqlObject& object : *container->m_pObjects)
            if (object.m_nOwnerId == id) object.m_strOwnerName = name;
        for (CSqlUserType& type : *container->m_pUserTypes)
            if (type.m_nOwnerId == id) type.m_strOwnerName = name;
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysObjValues(CSqlDataContainer* container, CSqlTable* table) {
    enum { kObjId = 1, kImageVal = 5 };
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        auto* object =
            dynamic_cast<CSqlObjectProps*>(FindObjectById(*container, rows.Int32(kObjId)));
        // An object keeps the first text it receives.
        if (!object || !object->m_strValue.empty()) continue;
        std::u16string text = ModuleText(rows.Item(kImageVal));
        if (text.empty()) continue;
        object->SetValue(std::move(text));
        CountModule(*object);
    }
    return !rows.Stopped();
}

bool CSqlTableParser2005::LoadSysSingleObjRefs(CSqlDataContainer* container, CSqlTable* table) {
    enum { kClass = 0, kDepId = 1, kDepSubId = 2, kIndepId = 3, kIndepSubId = 4 };
    // A foreign key's column rows name their side by class; the table comparison alone puts
    // both sides of a key that refers to its own table on the referencing side.
    constexpr std::uint8_t kReferencingColumn = 28, kReferencedColumn = 29;
    if (!container || !table) return false;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        auto* key = dynamic_cast<CSqlObjectKeys*>(FindObjectById(*container, rows.Int32(kDepId)));
        if (!key || rows.Int32(kDepSubId) == 0 || key->GetObjType() != u"F ") continue;
        const auto indepid = static_cast<std::uint32_t>(rows.Int32(kIndepId));
        const auto column = static_cast<std::uint32_t>(rows.Int32(kIndepSubId));
        const std::uint8_t side = rows.UInt8(kClass);
        const bool referencing = side == kReferencingColumn ||
                                 (side != kReferencedColumn && key->m_nParentObj == indepid);
        if (referencing) {
            key->m_nObjIdFKey = indepid;
            key->m_FKeyColIds.push_back(column);
        } else {
            key->m_nObjIdPKey = indepid;
            key->m_PKeyColIds.push_back(column);
        }
    }
    return !rows.Stopped();
}
