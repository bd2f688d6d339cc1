#pragma once

#include <cstdint>
#include <span>

#include "PageDirectory.h"
#include "SysTableLayout.h"

// Fixed object ids of the SQL Server 2005/2008 system base tables the catalog reader extracts.
namespace base_table {
constexpr std::int32_t kSysRsCols = 3;  // 2008 and later: record positions of rowset columns
constexpr std::int32_t kSysRowsetColumns = 4;
constexpr std::int32_t kSysRowsets = 5;
constexpr std::int32_t kSysAllocUnits = 7;
constexpr std::int32_t kSysHobtColumns = 13;
constexpr std::int32_t kSysOwners = 27;
constexpr std::int32_t kSysSchObjs = 34;
constexpr std::int32_t kSysColPars = 41;
constexpr std::int32_t kSysXProps = 49;
constexpr std::int32_t kSysScalarTypes = 50;
constexpr std::int32_t kSysIdxStats = 54;
constexpr std::int32_t kSysIsCols = 55;
constexpr std::int32_t kSysObjValues = CPageDirectory::kSysObjValuesId;
constexpr std::int32_t kSysSingleObjRefs = 74;
}  // namespace base_table

// Column layouts of the base tables as their records hold them: type id, length, and the
// fixed offset or -k for the k-th variable column.
namespace base_layout {
extern const std::span<const SysColumnLayout> kSysSchObjs;
extern const std::span<const SysColumnLayout> kSysRowsets;
extern const std::span<const SysColumnLayout> kSysColPars;
extern const std::span<const SysColumnLayout> kSysRowsetColumns;
extern const std::span<const SysColumnLayout> kSysHobtColumns;
extern const std::span<const SysColumnLayout> kSysRsCols;
extern const std::span<const SysColumnLayout> kSysAllocUnits;
extern const std::span<const SysColumnLayout> kSysIsCols;
extern const std::span<const SysColumnLayout> kSysIdxStats;
extern const std::span<const SysColumnLayout> kSysScalarTypes;
extern const std::span<const SysColumnLayout> kSysXProps;
extern const std::span<const SysColumnLayout> kSysOwners;
extern const std::span<const SysColumnLayout> kSysObjValues;
extern const std::span<const SysColumnLayout> kSysSingleObjRefs;
}  // namespace base_layout
