#pragma once

#include <cstdint>

// SQL Server's system type ids (xtype).
namespace sql_type {
constexpr std::uint8_t kImage = 34;
constexpr std::uint8_t kText = 35;
constexpr std::uint8_t kUniqueIdentifier = 36;
constexpr std::uint8_t kDate = 40;
constexpr std::uint8_t kTime = 41;
constexpr std::uint8_t kDateTime2 = 42;
constexpr std::uint8_t kDateTimeOffset = 43;
constexpr std::uint8_t kTinyInt = 48;
constexpr std::uint8_t kSmallInt = 52;
constexpr std::uint8_t kInt = 56;
constexpr std::uint8_t kSmallDateTime = 58;
constexpr std::uint8_t kReal = 59;
constexpr std::uint8_t kMoney = 60;
constexpr std::uint8_t kDateTime = 61;
constexpr std::uint8_t kFloat = 62;
constexpr std::uint8_t kSqlVariant = 98;
constexpr std::uint8_t kNText = 99;
constexpr std::uint8_t kBit = 104;
constexpr std::uint8_t kDecimal = 106;
constexpr std::uint8_t kNumeric = 108;
constexpr std::uint8_t kSmallMoney = 122;
constexpr std::uint8_t kBigInt = 127;
constexpr std::uint8_t kVarBinary = 165;
constexpr std::uint8_t kVarChar = 167;
constexpr std::uint8_t kBinary = 173;
constexpr std::uint8_t kChar = 175;
constexpr std::uint8_t kTimestamp = 189;
constexpr std::uint8_t kNVarChar = 231;
constexpr std::uint8_t kNChar = 239;
constexpr std::uint8_t kXml = 241;
}  // namespace sql_type

// Text, ntext and image values stand in the record as a 16-byte text pointer.
constexpr bool IsTextPointerType(std::uint8_t xtype) {
    return xtype == sql_type::kText || xtype == sql_type::kNText || xtype == sql_type::kImage;
}

// tinyint, smallint, int and bigint: values that hold a whole number.
constexpr bool IsIntegerType(std::uint8_t xtype) {
    return xtype == sql_type::kTinyInt || xtype == sql_type::kSmallInt || xtype == sql_type::kInt ||
           xtype == sql_type::kBigInt;
}
