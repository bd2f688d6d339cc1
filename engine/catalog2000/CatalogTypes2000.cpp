// Decoders of systypes, sysproperties and sysusers: user-defined types, descriptions of
// tables and columns, and owner names.

#include "CatalogConsistency.h"
#include "CatalogRowReader.h"
#include "DataConversion.h"
#include "SqlTableParser.h"
#include "SysTableLayouts2000.h"

namespace {
// User type ids up to this one are the built-in types (sysname included).
constexpr std::int32_t kLastBuiltInUserType = 256;
}  // namespace

bool CSqlTableParser::LoadSysTypes(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    namespace col = sys2000::types;
    CCatalogRowReader rows(*container, *table, &m_RowAddresses);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const std::int32_t userType = rows.Number<std::int16_t>(col::kXUserType);
        if (userType <= kLastBuiltInUserType) continue;
        CheckCatalogName(*container, rows, col::kName, u"type");
        auto* type = new CSqlUserType;
        type->SetTypeName(TakeUnicodeText(rows.Bytes(col::kName)));
        type->m_nXType = rows.Number<std::uint8_t>(col::kXType);
        type->m_nStatus = rows.Number<std::uint8_t>(col::kStatus);
        type->m_nXUserType = userType;
        type->m_nLength = rows.Number<std::int16_t>(col::kLength);
        type->m_nPrecision = rows.Number<std::uint8_t>(col::kXPrec);
        type->m_nScale = rows.Number<std::uint8_t>(col::kXScale);
        type->m_nDefId = rows.Number<std::int32_t>(col::kTDefault);
        type->m_nRuleId = rows.Number<std::int32_t>(col::kDomain);
        type->m_nOwnerId = rows.Number<std::int16_t>(col::kUid);
        container->m_pUserTypes->AddNode(type);
    }
    return !rows.Stopped();
}

bool CSqlTableParser::LoadSysProperties(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    namespace col = sys2000::properties;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const auto id = rows.Number<std::int32_t>(col::kId);
        auto* owner = dynamic_cast<CSqlTable*>(container->m_pObjects->SearchNode(id));
        if (!owner) continue;  // descriptions of views, procedures and the like are not kept
        const std::u16string name = TakeUnicodeText(rows.Bytes(col::kName));
        const std::u16string value = CDataConversion::SqlVariantToString(rows.Bytes(col::kValue));
        const auto smallId = rows.Number<std::int16_t>(col::kSmallId);
        if (smallId == 0) {
            owner->SetDescriptionName(name);
            owner->SetDescriptionValue(value);
        } else if (CSqlColumn* column = owner->m_pColumns->SearchNode(smallId)) {
            column->SetDescriptionName(name);
            column->SetDescriptionValue(value);
        }
    }
    return !rows.Stopped();
}

bool CSqlTableParser::LoadSysUsers(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    namespace col = sys2000::users;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const auto uid = rows.Number<std::int16_t>(col::kUid);
        const std::u16string name = TakeUnicodeText(rows.Bytes(col::kName));
        for (CSqlObject& object : *container->m_pObjects)
            if (object.m_nOwnerId == uid) object.m_strOwnerName = name;
        for (CSqlUserType& type : *container->m_pUserTypes)
            if (type.m_nOwnerId == uid) type.m_strOwnerName = name;
    }
    return !rows.Stopped();
}
