#pragma once

#include <cstdint>
#include <string>

// One user-defined type (catalog types whose user type id is above 256).
class CSqlUserType {
public:
    CSqlUserType() = default;
    virtual ~CSqlUserType() = default;

    // The first type from this one on whose user type id equals the sign-extended 16-bit key.
    CSqlUserType* Search(short id);

    void SetTypeName(std::u16string name) { m_strName = std::move(name); }

    std::u16string GetTypeName() const { return m_strName; }
    std::u16string GetOwnerName() const { return m_strOwnerName; }
    unsigned char GetDataType() const { return m_nXType; }
    unsigned char GetStatus() const { return m_nStatus; }
    unsigned char GetPrecision() const { return m_nPrecision; }
    unsigned char GetScale() const { return m_nScale; }
    short GetLength() const { return m_nLength; }
    short GetOwnerId() const { return m_nOwnerId; }
    short GetReserved() const { return m_nReserved; }
    int GetUserDataType() const { return m_nXUserType; }
    int GetTypeDefId() const { return m_nDefId; }
    int GetTypeRuleId() const { return m_nRuleId; }
    int GetCollationId() const { return m_nCollationId; }
    CSqlUserType* GetNext() const { return m_pNext; }

    CSqlUserType* m_pNext = nullptr;
    std::u16string m_strName;
    std::uint8_t m_nXType = 0;
    std::uint8_t m_nStatus = 0;
    std::int32_t m_nXUserType = 0;
    std::int16_t m_nLength = 0;
    std::uint8_t m_nPrecision = 0;
    std::uint8_t m_nScale = 0;
    std::int32_t m_nDefId = 0;
    std::int32_t m_nRuleId = 0;
    std::int16_t m_nOwnerId = 0;
    std::int16_t m_nReserved = 0;
    std::int32_t m_nCollationId = 0;
    std::u16string m_strOwnerName;
};
