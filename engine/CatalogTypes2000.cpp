// Decoders of systypes, sysproperties and sysusers: user-defined types, descriptions of
// tables and columns, and owner names.

#include "CatalogRows.h"
#include "CatalogValues.h"
#include "DataConversion.h"
#include "SqlTableParser.h"
#include "SysTableLayouts2000.h"

namespace {
// User type ids up to this one are the built-in types (sysname included).
constexpr std::int32_t kLastBuiltInUserType = 256;
}  // namespace

bool CSqlTableParser::LoadSysTypes(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || container->PollStop() || !table) return false;
    namespace col = sys2000::types;
    return ReadCatalogRows(*container, table->m_strRecordFile, col::kCount, [&](const auto& row) {
        const std::int32_t userType = TakeNumber<std::int16_t>(row[col::kXUserType]);
        if (userType <= kLastBuiltInUserType) return;
        auto* type = new CSqlUserType;
        type->SetTypeName(TakeUnicodeText(TakeBytes(row[col::kName])));
        type->m_nXType = TakeNumber<std::uint8_t>(row[col::kXType]);
        type->m_nStatus = TakeNumber<std::uint8_t>(row[col::kStatus]);
        type->m_nXUserType = userType;
        type->m_nLength = TakeNumber<std::int16_t>(row[col::kLength]);
        type->m_nPrecision = TakeNumber<std::uint8_t>(row[col::kXPrec]);
        type->m_nScale = TakeNumber<std::uint8_t>(row[col::kXScale]);
        type->m_nDefId = TakeNumber<std::int32_t>(row[col::kTDefault]);
        type->m_nRuleId = TakeNumber<std::int32_t>(row[col::kDomain]);
        type->m_nOwnerId = TakeNumber<std::int16_t>(row[col::kUid]);
        container->m_pUserTypes->AddNode(type);
    });
}

bool CSqlTableParser::LoadSysProperties(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || container->PollStop() || !table) return false;
    namespace col = sys2000::properties;
    return ReadCatalogRows(*container, table->m_strRecordFile, col::kCount, [&](const auto& row) {
        const auto id = TakeNumber<std::int32_t>(row[col::kId]);
        auto* owner = dynamic_cast<CSqlTable*>(container->m_pObjects->SearchNode(id));
        if (!owner) return;  // descriptions of views, procedures and the like are not kept
        const std::u16string name = TakeUnicodeText(TakeBytes(row[col::kName]));
        const std::u16string value =
            CDataConversion::SqlVariantToString(TakeBytes(row[col::kValue]));
        const auto smallId = TakeNumber<std::int16_t>(row[col::kSmallId]);
        if (smallId == 0) {
            owner->SetDescriptionName(name);
            owner->SetDescriptionValue(value);
        } else if (CSqlColumn* column = owner->m_pColumns->SearchNode(smallId)) {
            column->SetDescriptionName(name);
            column->SetDescriptionValue(value);
        }
    });
}

bool CSqlTableParser::LoadSysUsers(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || container->PollStop() || !table) return false;
    namespace col = sys2000::users;
    return ReadCatalogRows(*container, table->m_strRecordFile, col::kCount, [&](const auto& row) {
        const auto uid = TakeNumber<std::int16_t>(row[col::kUid]);
        const std::u16string name = TakeUnicodeText(TakeBytes(row[col::kName]));
        for (CSqlObject& object : *container->m_pObjects)
            if (object.m_nOwnerId == uid) object.m_strOwnerName = name;
        for (CSqlUserType& type : *container->m_pUserTypes)
            if (type.m_nOwnerId == uid) type.m_strOwnerName = name;
    });
}
