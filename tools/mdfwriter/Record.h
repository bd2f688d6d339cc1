#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"

namespace mdfw {

// SQL Server system type ids the writer knows.
namespace xtype {
constexpr std::uint8_t kImage = 34, kText = 35, kUniqueIdentifier = 36, kTinyInt = 48,
                       kSmallInt = 52, kInt = 56, kSmallDateTime = 58, kReal = 59, kMoney = 60,
                       kDateTime = 61, kFloat = 62, kSqlVariant = 98, kNText = 99, kBit = 104,
                       kDecimal = 106, kNumeric = 108, kSmallMoney = 122, kBigInt = 127,
                       kVarBinary = 165, kVarChar = 167, kBinary = 173, kChar = 175,
                       kTimestamp = 189, kNVarChar = 231, kNChar = 239, kXml = 241;
}

// A column as the catalog declares it. Length -1 marks a (max) type.
struct ColumnDef {
    std::string name;
    std::uint8_t nXType = 0;
    std::uint16_t nUserType = 0;  // 0: the same as nXType
    std::int16_t nLength = 0;
    std::uint8_t nPrecision = 0;
    std::uint8_t nScale = 0;
    bool bNullable = true;

    std::uint16_t GetUserType() const { return nUserType != 0 ? nUserType : nXType; }
    bool IsVariable() const;
    // text, ntext and image: the row holds a 16-byte text pointer.
    bool IsTextPointer() const;
    bool IsMax() const { return nLength == -1; }
    bool HasCollation() const;
};

ColumnDef Col(const std::string& name, std::uint8_t type, std::int16_t length,
              bool nullable = true);

// Where each column of a table lies in its records.
struct ColumnPlace {
    bool bVariable = false;
    std::uint16_t nOffset = 0;    // fixed columns: byte offset from the record start
    std::uint16_t nVarIndex = 0;  // variable columns: 1-based index among them
};

class CRecordLayout {
public:
    // columnCount above the number of columns marks further (computed) columns as NULL in the
    // bitmap, as the system tables of SQL Server 2000 do.
    explicit CRecordLayout(std::vector<ColumnDef> columns, std::uint16_t columnCount = 0);
    // A layout with fixed offsets given per column (system tables whose fixed part has gaps);
    // offset 0 marks a variable column.
    CRecordLayout(std::vector<ColumnDef> columns, const std::vector<std::uint16_t>& offsets,
                  std::uint16_t fixedEnd, std::uint16_t columnCount);

    const std::vector<ColumnDef>& GetColumns() const { return m_Columns; }
    const ColumnPlace& GetPlace(std::size_t column) const { return m_Places[column]; }
    std::uint16_t GetFixedEnd() const { return m_nFixedEnd; }
    std::uint16_t GetColumnCount() const { return m_nColumnCount; }
    std::uint16_t GetVarCount() const { return m_nVarCount; }
    // The signed record offset the catalog stores: the byte offset, or -k for variable column k.
    std::int16_t GetXOffset(std::size_t column) const;

private:
    std::vector<ColumnDef> m_Columns;
    std::vector<ColumnPlace> m_Places;
    std::uint16_t m_nFixedEnd = 4;
    std::uint16_t m_nColumnCount = 0;
    std::uint16_t m_nVarCount = 0;
};

// One value as stored; no value is NULL. bComplex marks an in-row root of a value kept off
// the row.
struct Cell {
    std::optional<Bytes> value;
    bool bComplex = false;
};

// The largest record a data page takes.
constexpr std::size_t kMaxRecordSize = 8060;

// Encodes a data record: status bytes, fixed part, column count, null bitmap, variable part.
// Trailing NULL variable columns are left out, as SQL Server does. A ghost is a deleted record
// not yet cleaned up.
Bytes EncodeRecord(const CRecordLayout& layout, const std::vector<Cell>& cells, bool ghost = false);

}  // namespace mdfw
