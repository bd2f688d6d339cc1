#include "RecordTables.h"

#include "RecordFile.h"
#include "TextUtil.h"

std::unique_ptr<CSqlTable> MakeRecordTable(const TempFolder& folder, const std::u16string& name,
                                           const std::vector<ColumnDef>& columns,
                                           const std::vector<std::vector<Bytes>>& rows) {
    auto table = std::make_unique<CSqlTable>();
    table->SetName(name);
    table->SetObjType(u"U ");
    std::uint32_t id = 0;
    for (const ColumnDef& definition : columns) {
        auto* column = new CSqlColumn;
        column->SetColName(definition.strName);
        column->m_nXType = definition.nType;
        column->m_nBitPos = definition.nBitPos;
        column->m_nScale = definition.nScale;
        column->m_nColId = ++id;
        // A place in the records, as the catalog gives every stored column of a parsed table.
        column->m_nColOrder = static_cast<std::int16_t>(id);
        column->m_nXOffset = static_cast<std::int16_t>(-column->m_nColOrder);
        table->m_pColumns->AddNode(column);
    }
    table->m_strRecordFile = TextFromPath(folder.Path() / Utf16ToUtf8(name));
    CRecordFileWriter writer;
    if (!writer.Open(table->m_strRecordFile)) return table;
    for (const auto& row : rows) {
        for (const Bytes& value : row)
            writer.AddItem(static_cast<std::uint16_t>(value.size()), value);
        writer.CommitRow();
    }
    table->m_nRecords = rows.size();
    return table;
}

Bytes NVarChar(const std::u16string& text) {
    return Utf16LeBytes(text);
}

Bytes Int(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

Bytes TinyInt(std::uint8_t value) {
    return {value};
}
