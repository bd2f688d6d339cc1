// Decoders of syscomments and sysreferences: the module texts of views, procedures and the
// other non-table objects, and the columns of foreign keys.

#include <algorithm>

#include "ByteReader.h"
#include "CatalogCounters.h"
#include "CatalogRowReader.h"
#include "SqlTableParser.h"
#include "SysTableLayouts2000.h"

namespace {

// A syscomments chunk: UTF-16 text when the row's status is 0, 8-bit text otherwise.
std::u16string ModuleChunk(std::int16_t status, const std::vector<std::uint8_t>& text) {
    return status == 0 ? TakeUnicodeText(text) : TakeAnsiText(text);
}

}  // namespace

bool CSqlTableParser::LoadSysComments(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    namespace col = sys2000::comments;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const auto id = rows.Number<std::int32_t>(col::kId);
        auto* object = dynamic_cast<CSqlObjectProps*>(container->m_pObjects->SearchNode(id));
        if (!object) continue;
        const auto colid = rows.Number<std::int16_t>(col::kColId);
        const auto status = rows.Number<std::int16_t>(col::kStatus);
        const std::u16string chunk = ModuleChunk(status, rows.Bytes(col::kCText));
        if (colid != 1) {
            object->m_strValue += chunk;
        } else if (!IsNonEmptyText(object->m_strValue)) {
            // The first row of a module; a later group of a numbered procedure also starts
            // at 1 and is not counted again.
            object->m_nStatus = status;
            object->SetValue(chunk);
            CountModule(*object);
        }
    }
    return !rows.Stopped();
}

bool CSqlTableParser::LoadSysReferences(CSqlDataContainer* container, CSqlTable* table) {
    if (!container || !table) return false;
    namespace col = sys2000::references;
    CCatalogRowReader rows(*container, *table);
    if (!rows.Open()) return false;
    while (rows.Next()) {
        const auto id = rows.Number<std::int32_t>(col::kConstId);
        auto* key = dynamic_cast<CSqlObjectKeys*>(container->m_pObjects->SearchNode(id));
        if (!key || key->GetObjType() != u"F ") continue;  // primary keys come from sysindexes
        const std::vector<std::uint8_t> forKeys = rows.Bytes(col::kForKeys);
        const std::vector<std::uint8_t> refKeys = rows.Bytes(col::kRefKeys);
        const auto keyCount = rows.Number<std::int16_t>(col::kKeyCnt);
        // Only the entries that both key arrays really hold are taken.
        const std::size_t count =
            std::min<std::size_t>({static_cast<std::size_t>(std::max<std::int16_t>(keyCount, 0)),
                                   forKeys.size() / 2, refKeys.size() / 2});
        key->m_nObjIdFKey = rows.Number<std::uint32_t>(col::kFKeyId);
        key->m_nObjIdPKey = rows.Number<std::uint32_t>(col::kRKeyId);
        key->GetFKeyColId().resize(count);
        key->GetPKeyColId().resize(count);
        const ByteReader forReader(forKeys);
        const ByteReader refReader(refKeys);
        for (std::size_t i = 0; i < count; ++i) {
            key->GetFKeyColId()[i] = forReader.U16Or(2 * i);
            key->GetPKeyColId()[i] = refReader.U16Or(2 * i);
        }
    }
    return !rows.Stopped();
}
