#pragma once

#include <cstdint>
#include <string>

// Identity data of a column as the catalog holds it.
struct STColumnIdentity {
    std::uint8_t bPresent = 0;      // 1 when the catalog holds identity data for the column
    std::int32_t nFirstValue = 0;   // the 32-bit value at offset 8 of the identity data
    std::int32_t nSecondValue = 0;  // the 32-bit value at offset 4 of the identity data
};

// One column of a table. Fields are written directly by the catalog readers.
class CSqlColumn {
public:
    CSqlColumn() = default;
    virtual ~CSqlColumn() = default;

    // The first column from this one on (itself included) whose column id equals colid.
    CSqlColumn* Search(unsigned long colid);

    void SetColName(std::u16string name) { m_strName = std::move(name); }
    void SetIndexName(std::u16string name) { m_strIndexName = std::move(name); }
    void SetDescriptionName(std::u16string name) { m_strDescriptionName = std::move(name); }
    void SetDescriptionValue(std::u16string value) { m_strDescriptionValue = std::move(value); }

    std::u16string GetColName() const { return m_strName; }
    std::u16string GetAutoVal() const { return m_strAutoVal; }
    std::u16string GetIndexName() const { return m_strIndexName; }
    std::u16string GetDescriptionName() const { return m_strDescriptionName; }
    std::u16string GetDescriptionValue() const { return m_strDescriptionValue; }
    unsigned long GetColObjId() const { return m_nObjId; }
    unsigned long GetColId() const { return m_nColId; }
    unsigned long GetColDefId() const { return m_nDefId; }
    unsigned long GetColRuleId() const { return m_nRuleId; }
    unsigned char GetDataType() const { return m_nXType; }
    unsigned char GetTypeState() const { return m_nTypeState; }
    unsigned char GetPrecision() const { return m_nPrecision; }
    unsigned char GetScale() const { return m_nScale; }
    unsigned char GetBitPos() const { return m_nBitPos; }
    unsigned char GetReserved() const { return m_nReserved; }
    unsigned char GetIndexFillFactor() const { return m_nIndexFillFactor; }
    short GetUserDataType() const { return m_nXUserType; }
    short GetLength() const { return m_nLength; }
    short GetXOffset() const { return m_nXOffset; }
    short GetColStat() const { return m_nColStat; }
    short GetNumber() const { return m_nNumber; }
    short GetColOrder() const { return m_nColOrder; }
    short GetOffset() const { return m_nOffset; }
    short GetIndexId() const { return m_nIndexId; }
    short GetIndexOrder() const { return m_nIndexOrder; }
    int GetCollationId() const { return m_nCollationId; }
    int GetLanguage() const { return m_nLanguage; }
    int GetIndexStatus() const { return m_nIndexStatus; }
    STColumnIdentity GetColumnIdentity() const { return m_Identity; }
    CSqlColumn* GetNext() const { return m_pNext; }
    // Whether the catalog gives its values a place in the records: a null-bitmap position and
    // an offset (a computed column that is not persisted has neither).
    bool HasRecordPlace() const { return m_nColOrder >= 1 && m_nXOffset != 0; }

    CSqlColumn* m_pNext = nullptr;
    std::u16string m_strName;
    std::uint32_t m_nObjId = 0;
    std::uint8_t m_nXType = 0;
    std::uint8_t m_nTypeState = 0;
    std::int16_t m_nXUserType = 0;
    std::int16_t m_nLength = 0;
    std::uint8_t m_nPrecision = 0;
    std::uint8_t m_nScale = 0;
    std::uint32_t m_nColId = 0;
    // Positive: byte offset of a fixed-length value from the record start; -k: k-th variable
    // column.
    std::int16_t m_nXOffset = 0;
    std::uint8_t m_nBitPos = 0;
    std::uint8_t m_nReserved = 0;
    std::int16_t m_nColStat = 0;
    std::uint32_t m_nDefId = 0;
    std::uint32_t m_nRuleId = 0;
    std::int16_t m_nNumber = 0;
    // 1-based position of the column in a record's null bitmap.
    std::int16_t m_nColOrder = 0;
    // 2005/2008: a computed column, whose values the records keep only when it is persisted.
    bool m_bComputed = false;
    std::u16string m_strAutoVal;
    std::int16_t m_nOffset = 0;
    std::int32_t m_nCollationId = 0;
    std::int32_t m_nLanguage = 0;
    STColumnIdentity m_Identity;
    std::int16_t m_nIndexId = 0;
    std::u16string m_strIndexName;
    std::uint8_t m_nIndexFillFactor = 0;
    std::u16string m_strDescriptionName;
    std::u16string m_strDescriptionValue;
    std::int32_t m_nIndexStatus = 0;
    std::int16_t m_nIndexOrder = 0;
};
