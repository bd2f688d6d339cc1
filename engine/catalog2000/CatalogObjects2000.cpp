// Decoders of sysobjects, syscolumns and sysindexes: the catalog's objects, the columns of its
// tables, and the tables' pages, row counts and index membership.

#include <algorithm>
#include <string>
#include <unordered_set>

#include "ByteReader.h"
#include "CatalogConsistency.h"
#include "CatalogCounters.h"
#include "CatalogRowReader.h"
#include "PageChain.h"
#include "SqlTableParser.h"
#include "SysTableLayouts2000.h"
#include "TextUtil.h"

namespace {

// The kind of catalog node a sysobjects type stands for; null for an empty type.
CSqlObject* NewCatalogObject(const std::u16string& type) {
    if (type == u"S " || type == u"U ") return new CSqlTable;
    if (type == u"F " || type == u"PK") return new CSqlObjectKeys;
    if (!type.empty()) return new CSqlObjectProps;
    return nullptr;
}

// Whether an object that is no table may yet have columns laid out as a table's: a table-valued
// function, multi-statement ("TF") or inline ("IF"), declares the table it returns. Views and
// procedures have none (the real files SQL Server 2000 wrote give their columns no offset).
bool DeclaresATable(const std::u16string& type) {
    return type == u"TF" || type == u"IF";
}

// syscolumns "autoval": present when byte 12 is set; the two 32-bit values at bytes 8 and 4.
STColumnIdentity TakeIdentity(const std::vector<std::uint8_t>& autoval) {
    STColumnIdentity identity;
    const ByteReader reader(autoval);
    std::uint8_t flag = 0;
    if (!reader.U8(12, flag) || flag == 0) return identity;
    identity.bPresent = 1;
    identity.nFirstValue = reader.I32Or(8);
    identity.nSecondValue = reader.I32Or(4);
    return identity;
}

// A sysindexes "keys" entry: 32 bytes per key column.
namespace index_key {
constexpr std::size_t kSize = 32;
constexpr std::size_t kColId = 16;
constexpr std::size_t kOrder = 30;
}  // namespace index_key

}  // namespace

bool CSqlTableParser::LoadSysObjects(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    namespace col = sys2000::objects;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    const bool opened = rows.Open();
    // A stop keeps the counts of the run before; a table without rows counts none.
    if (rows.Stopped()) return false;
    ResetCatalogCounters();
    if (!opened) return false;
    while (rows.Next()) {
        const std::u16string type = rows.NarrowText(col::kXType);
        CSqlObject* object = NewCatalogObject(type);
        if (!object) continue;
        if (dynamic_cast<CSqlTable*>(object))
            CheckCatalogName(*container, rows, col::kName, u"table");
        object->SetName(TakeUnicodeText(rows.Bytes(col::kName)));
        object->m_nObjId = rows.Number<std::int32_t>(col::kId);
        object->SetObjType(type);
        object->m_nOwnerId = rows.Number<std::int16_t>(col::kUid);
        object->m_nParentObj = rows.Number<std::uint32_t>(col::kParentObj);
        container->m_pObjects->AddNode(object);
        if (type == u"U " && object->GetName() != u"dtproperties") RaiseTableCount();
    }
    return !rows.Stopped();
}

bool CSqlTableParser::LoadSysColumns(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    int placeholders = 0;
    std::unordered_set<std::int32_t> notTables;
    namespace col = sys2000::columns;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        auto* column = new CSqlColumn;
        column->SetColName(TakeUnicodeText(rows.Bytes(col::kName)));
        column->m_nObjId = rows.Number<std::uint32_t>(col::kId);
        column->m_nXType = rows.Number<std::uint8_t>(col::kXType);
        column->m_nTypeState = rows.Number<std::uint8_t>(col::kTypeStat);
        column->m_nXUserType = rows.Number<std::int16_t>(col::kXUserType);
        column->m_nLength = rows.Number<std::int16_t>(col::kLength);
        column->m_nPrecision = rows.Number<std::uint8_t>(col::kXPrec);
        column->m_nScale = rows.Number<std::uint8_t>(col::kXScale);
        column->m_nColId = rows.Number<std::uint32_t>(col::kColId);
        column->m_nXOffset = rows.Number<std::int16_t>(col::kXOffset);
        column->m_nBitPos = rows.Number<std::uint8_t>(col::kBitPos);
        column->m_nDefId = rows.Number<std::uint32_t>(col::kCDefault);
        column->m_nRuleId = rows.Number<std::uint32_t>(col::kDomain);
        column->m_nColOrder = rows.Number<std::int16_t>(col::kColOrder);
        column->m_Identity = TakeIdentity(rows.Bytes(col::kAutoVal));
        const auto number = rows.Number<std::int16_t>(col::kNumber);

        const auto ownerId = static_cast<std::int32_t>(column->m_nObjId);
        CSqlObject* owner = container->m_pObjects->SearchNode(ownerId);
        auto* owningTable = dynamic_cast<CSqlTable*>(owner);
        if (!owner && number == 0 && column->m_nXOffset != 0) {
            // A table column whose table sysobjects lacks: keep it in a placeholder table so
            // the table's rows can still be read.
            owningTable = AddPlaceholderTable(*container, ownerId, placeholders++);
        }
        // Only a table's columns, or those of the table a function returns, have a record
        // offset and no procedure number: an object of another type that has them lost its
        // type to damage.
        if (owner && !owningTable && !DeclaresATable(owner->m_strType) && number == 0 &&
            column->m_nXOffset != 0 && notTables.insert(ownerId).second)
            ReportColumnsOfNoTable(*container, *owner);
        if (owningTable) {
            CheckCatalogName(*container, rows, col::kName, u"column", owningTable);
            owningTable->m_pColumns->AddNode(column);
        } else {
            delete column;  // a view's column, a procedure's parameter or an orphan
        }
    }
    return !rows.Stopped();
}

bool CSqlTableParser::LoadSysIndexes(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    namespace col = sys2000::indexes;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const auto id = rows.Number<std::int32_t>(col::kId);
        auto* owner = dynamic_cast<CSqlTable*>(container->m_pObjects->SearchNode(id));
        if (!owner) continue;
        const auto indid = rows.Number<std::int16_t>(col::kIndId);
        if (indid < 2) {
            // The heap or clustered-index row: the table's own data.
            owner->m_Pages.Clear();
            owner->m_Pages.Append(rows.Number<std::uint32_t>(col::kFirst));
            owner->m_nIndexId = indid;
            owner->m_nDataPages = rows.Number<std::int32_t>(col::kDPages);
            owner->m_nRecords = rows.Number<std::uint64_t>(col::kRowCnt);
            owner->m_nFirstIAM = rows.Number<std::uint32_t>(col::kFirstIAM);
        }
        if (indid < 1 || indid > 254) continue;
        CheckCatalogName(*container, rows, col::kName, u"index", owner);

        const auto status = rows.Number<std::int32_t>(col::kStatus);
        const auto fillFactor = rows.Number<std::uint8_t>(col::kOrigFillFactor);
        const std::u16string name = TakeUnicodeText(rows.Bytes(col::kName));
        const std::vector<std::uint8_t> keys = rows.Bytes(col::kKeys);
        const ByteReader keyReader(keys);
        // Only the entries that "keys" really holds are taken.
        const std::size_t keyCount = std::min<std::size_t>(rows.Number<std::uint16_t>(col::kKeyCnt),
                                                           keys.size() / index_key::kSize);

        auto* key = dynamic_cast<CSqlObjectKeys*>(container->m_pObjects->SearchNode(name));
        if (key) {
            key->m_nObjIdPKey = static_cast<std::uint32_t>(id);
            key->GetPKeyColId().resize(keyCount, 0);
        }
        for (std::size_t i = 0; i < keyCount; ++i) {
            const std::size_t entry = i * index_key::kSize;
            const auto colid = keyReader.I16Or(entry + index_key::kColId);
            if (colid == 0) continue;
            if (key) key->GetPKeyColId()[i] = static_cast<std::uint32_t>(std::int32_t{colid});
            CSqlColumn* column = owner->m_pColumns->SearchNode(colid);
            // A clustered-index column keeps that index's data.
            if (!column || column->m_nIndexId == 1) continue;
            column->m_nIndexId = indid;
            column->SetIndexName(name);
            column->m_nIndexFillFactor = fillFactor;
            column->m_nIndexStatus = status;
            column->m_nIndexOrder = keyReader.I16Or(entry + index_key::kOrder);
        }
    }
    if (rows.Stopped()) return false;
    // Tables without a heap or clustered-index row of their own (placeholders) find their
    // first IAM page by scanning the file.
    ScanFirstIAMPages(*container);
    return true;
}
