#include "Record.h"

#include <stdexcept>

namespace mdfw {
namespace {

// Record status bits: a null bitmap follows the fixed part; a variable part follows it.
constexpr std::uint8_t kHasNullBitmap = 0x10;
constexpr std::uint8_t kHasVariable = 0x20;
// Record type 6 in bits 1 to 3: a ghost data record.
constexpr std::uint8_t kGhost = 0x0C;
constexpr std::uint16_t kComplexColumn = 0x8000;

}  // namespace

bool ColumnDef::IsVariable() const {
    switch (nXType) {
        case xtype::kImage:
        case xtype::kText:
        case xtype::kNText:
        case xtype::kSqlVariant:
        case xtype::kVarBinary:
        case xtype::kVarChar:
        case xtype::kNVarChar:
        case xtype::kXml:
            return true;
        default:
            return false;
    }
}

bool ColumnDef::IsTextPointer() const {
    return nXType == xtype::kImage || nXType == xtype::kText || nXType == xtype::kNText;
}

bool ColumnDef::HasCollation() const {
    switch (nXType) {
        case xtype::kText:
        case xtype::kNText:
        case xtype::kVarChar:
        case xtype::kChar:
        case xtype::kNVarChar:
        case xtype::kNChar:
            return true;
        default:
            return false;
    }
}

ColumnDef Col(const std::string& name, std::uint8_t type, std::int16_t length, bool nullable) {
    ColumnDef column;
    column.name = name;
    column.nXType = type;
    column.nLength = length;
    column.bNullable = nullable;
    switch (type) {
        case xtype::kTinyInt:
            column.nPrecision = 3;
            break;
        case xtype::kSmallInt:
            column.nPrecision = 5;
            break;
        case xtype::kInt:
            column.nPrecision = 10;
            break;
        case xtype::kBigInt:
            column.nPrecision = 19;
            break;
        case xtype::kBit:
            column.nPrecision = 1;
            break;
        case xtype::kDateTime:
            column.nPrecision = 23;
            column.nScale = 3;
            break;
        case xtype::kSmallDateTime:
            column.nPrecision = 16;
            break;
        case xtype::kMoney:
            column.nPrecision = 19;
            column.nScale = 4;
            break;
        case xtype::kFloat:
            column.nPrecision = 53;
            break;
        default:
            break;
    }
    return column;
}

CRecordLayout::CRecordLayout(std::vector<ColumnDef> columns, std::uint16_t columnCount)
    : m_Columns(std::move(columns)) {
    m_Places.resize(m_Columns.size());
    for (std::size_t i = 0; i < m_Columns.size(); ++i) {
        const ColumnDef& column = m_Columns[i];
        if (column.IsVariable()) {
            m_Places[i].bVariable = true;
            m_Places[i].nVarIndex = ++m_nVarCount;
        } else {
            m_Places[i].nOffset = m_nFixedEnd;
            m_nFixedEnd = static_cast<std::uint16_t>(m_nFixedEnd + column.nLength);
        }
    }
    m_nColumnCount =
        std::max<std::uint16_t>(columnCount, static_cast<std::uint16_t>(m_Columns.size()));
}

CRecordLayout::CRecordLayout(std::vector<ColumnDef> columns,
                             const std::vector<std::uint16_t>& offsets, std::uint16_t fixedEnd,
                             std::uint16_t columnCount)
    : m_Columns(std::move(columns)), m_nFixedEnd(fixedEnd) {
    if (offsets.size() != m_Columns.size()) throw std::invalid_argument("one offset per column");
    m_Places.resize(m_Columns.size());
    for (std::size_t i = 0; i < m_Columns.size(); ++i) {
        if (offsets[i] == 0) {
            m_Places[i].bVariable = true;
            m_Places[i].nVarIndex = ++m_nVarCount;
        } else {
            m_Places[i].nOffset = offsets[i];
        }
    }
    m_nColumnCount =
        std::max<std::uint16_t>(columnCount, static_cast<std::uint16_t>(m_Columns.size()));
}

std::int16_t CRecordLayout::GetXOffset(std::size_t column) const {
    const ColumnPlace& place = m_Places[column];
    return place.bVariable ? static_cast<std::int16_t>(-place.nVarIndex)
                           : static_cast<std::int16_t>(place.nOffset);
}

Bytes EncodeRecord(const CRecordLayout& layout, const std::vector<Cell>& cells, bool ghost) {
    const auto& columns = layout.GetColumns();
    if (cells.size() != columns.size()) throw std::invalid_argument("one cell per column");

    Bytes record(layout.GetFixedEnd(), 0);
    std::vector<const Cell*> variable(layout.GetVarCount(), nullptr);
    const std::size_t bitmapBytes = (layout.GetColumnCount() + 7) / 8;
    Bytes bitmap(bitmapBytes, 0);
    for (std::size_t bit = columns.size(); bit < layout.GetColumnCount(); ++bit)
        bitmap[bit / 8] = static_cast<std::uint8_t>(bitmap[bit / 8] | 1u << (bit % 8));

    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnPlace& place = layout.GetPlace(i);
        const Cell& cell = cells[i];
        if (!cell.value) bitmap[i / 8] = static_cast<std::uint8_t>(bitmap[i / 8] | 1u << (i % 8));
        if (place.bVariable) {
            variable[place.nVarIndex - 1] = &cell;
            continue;
        }
        if (!cell.value) continue;
        const std::size_t length = static_cast<std::size_t>(columns[i].nLength);
        if (cell.value->size() != length)
            throw std::invalid_argument("fixed value of the wrong length: " + columns[i].name);
        std::copy(cell.value->begin(), cell.value->end(), record.begin() + place.nOffset);
    }

    std::size_t varCount = variable.size();
    while (varCount > 0 && !variable[varCount - 1]->value)
        --varCount;

    record[0] = static_cast<std::uint8_t>(kHasNullBitmap | (varCount > 0 ? kHasVariable : 0) |
                                          (ghost ? kGhost : 0));
    PutLE(&record[2], layout.GetFixedEnd(), 2);
    AppendLE(record, layout.GetColumnCount(), 2);
    record.insert(record.end(), bitmap.begin(), bitmap.end());
    if (varCount > 0) {
        AppendLE(record, varCount, 2);
        const std::size_t endsAt = record.size();
        record.resize(record.size() + 2 * varCount);
        for (std::size_t k = 0; k < varCount; ++k) {
            const Cell& cell = *variable[k];
            if (cell.value) record.insert(record.end(), cell.value->begin(), cell.value->end());
            if (record.size() > kMaxRecordSize) throw std::length_error("record too long");
            const std::uint16_t end =
                static_cast<std::uint16_t>(record.size() | (cell.bComplex ? kComplexColumn : 0));
            PutLE(&record[endsAt + 2 * k], end, 2);
        }
    }
    if (record.size() > kMaxRecordSize) throw std::length_error("record too long");
    return record;
}

}  // namespace mdfw
