#include "BaseTableLayouts2005.h"

#include "SysTableLayout.h"

namespace {

using namespace sql_type;

constexpr SysColumnLayout kSysSchObjsLayout[] = {
    {u"id", kInt, 4, 4},
    {u"name", kNVarChar, 256, -1},
    {u"nsid", kInt, 4, 8},
    {u"nsclass", kTinyInt, 1, 12},
    {u"status", kInt, 4, 13},
    {u"type", kChar, 2, 17},
    {u"pid", kInt, 4, 19},
    {u"pclass", kTinyInt, 1, 23},
    {u"intprop", kInt, 4, 24},
    {u"created", kDateTime, 8, 28},
    {u"modified", kDateTime, 8, 36},
};

constexpr SysColumnLayout kSysRowsetsLayout[] = {
    {u"rowsetid", kBigInt, 8, 4},  {u"ownertype", kTinyInt, 1, 12}, {u"idmajor", kInt, 4, 13},
    {u"idminor", kInt, 4, 17},     {u"numpart", kInt, 4, 21},       {u"status", kInt, 4, 25},
    {u"fgidfs", kSmallInt, 2, 29}, {u"rcrows", kBigInt, 8, 31},
};

constexpr SysColumnLayout kSysColParsLayout[] = {
    {u"id", kInt, 4, 4},           {u"number", kSmallInt, 2, 8},
    {u"colid", kInt, 4, 10},       {u"name", kNVarChar, 256, -1},
    {u"xtype", kTinyInt, 1, 14},   {u"utype", kInt, 4, 15},
    {u"length", kSmallInt, 2, 19}, {u"prec", kTinyInt, 1, 21},
    {u"scale", kTinyInt, 1, 22},   {u"collationid", kInt, 4, 23},
    {u"status", kInt, 4, 27},      {u"maxinrow", kSmallInt, 2, 31},
    {u"xmlns", kInt, 4, 33},       {u"dflt", kInt, 4, 37},
    {u"chk", kInt, 4, 41},         {u"idtval", kVarBinary, 64, -2},
};

constexpr SysColumnLayout kSysRowsetColumnsLayout[] = {
    {u"rowsetid", kBigInt, 8, 4},    {u"rowsetcolid", kInt, 4, 12},
    {u"hobtcolid", kInt, 4, 16},     {u"status", kInt, 4, 20},
    {u"rcmodified", kBigInt, 8, 24}, {u"maxinrowlen", kSmallInt, 2, 32},
};

constexpr SysColumnLayout kSysHobtColumnsLayout[] = {
    {u"hobtid", kBigInt, 8, 4},        {u"hobtcolumnid", kInt, 4, 12},
    {u"status", kInt, 4, 16},          {u"ordkey", kSmallInt, 2, 20},
    {u"xtype", kTinyInt, 1, 22},       {u"length", kSmallInt, 2, 23},
    {u"prec", kTinyInt, 1, 25},        {u"scale", kTinyInt, 1, 26},
    {u"collationid", kInt, 4, 27},     {u"offsetleaf", kSmallInt, 2, 31},
    {u"offsetint", kSmallInt, 2, 33},  {u"bitposleaf", kTinyInt, 1, 35},
    {u"bitposint", kTinyInt, 1, 36},   {u"nullbitleaf", kSmallInt, 2, 37},
    {u"nullbitint", kSmallInt, 2, 39},
};

// SQL Server 2008 keeps in one table what 2005 splits between sysrowsetcolumns and
// syshobtcolumns; "offset" and "nullbit" hold the leaf values in their low 16 bits.
constexpr SysColumnLayout kSysRsColsLayout[] = {
    {u"rsid", kBigInt, 8, 4},
    {u"rscolid", kInt, 4, 12},
    {u"hbcolid", kInt, 4, 16},
    {u"rcmodified", kBigInt, 8, 20},
    {u"ti", kInt, 4, 28},
    {u"cid", kInt, 4, 32},
    {u"ordkey", kSmallInt, 2, 36},
    {u"maxinrowlen", kSmallInt, 2, 38},
    {u"status", kInt, 4, 40},
    {u"offset", kInt, 4, 44},
    {u"nullbit", kInt, 4, 48},
    {u"bitpos", kSmallInt, 2, 52},
    {u"colguid", kVarBinary, 16, -1},
};

constexpr SysColumnLayout kSysAllocUnitsLayout[] = {
    {u"auid", kBigInt, 8, 4},    {u"type", kTinyInt, 1, 12},      {u"ownerid", kBigInt, 8, 13},
    {u"status", kInt, 4, 21},    {u"fgid", kSmallInt, 2, 25},     {u"pgfirst", kBinary, 6, 27},
    {u"pgroot", kBinary, 6, 33}, {u"pgfirstiam", kBinary, 6, 39}, {u"pcused", kBigInt, 8, 45},
    {u"pcdata", kBigInt, 8, 53}, {u"pcreserved", kBigInt, 8, 61},
};

// "intprop" is declared 2 bytes wide although 4 are stored: the loader compares its low half.
constexpr SysColumnLayout kSysIsColsLayout[] = {
    {u"idmajor", kInt, 4, 4},        {u"idminor", kInt, 4, 8},  {u"subid", kInt, 4, 12},
    {u"status", kInt, 4, 16},        {u"intprop", kInt, 2, 20}, {u"tinyprop1", kTinyInt, 1, 24},
    {u"tinyprop2", kTinyInt, 1, 25},
};

constexpr SysColumnLayout kSysIdxStatsLayout[] = {
    {u"id", kInt, 4, 4},        {u"indid", kInt, 4, 8},         {u"name", kNVarChar, 256, -1},
    {u"status", kInt, 4, 12},   {u"intprop", kInt, 4, 16},      {u"fillfact", kTinyInt, 1, 20},
    {u"type", kTinyInt, 1, 21}, {u"tinyprop", kTinyInt, 1, 22}, {u"dataspace", kInt, 4, 23},
    {u"lobds", kInt, 4, 27},    {u"rowset", kBigInt, 8, 31},
};

constexpr SysColumnLayout kSysScalarTypesLayout[] = {
    {u"id", kInt, 4, 4},
    {u"schid", kInt, 4, 8},
    {u"name", kNVarChar, 256, -1},
    {u"xtype", kTinyInt, 1, 12},
    {u"length", kSmallInt, 2, 13},
    {u"prec", kTinyInt, 1, 15},
    {u"scale", kTinyInt, 1, 16},
    {u"collationid", kInt, 4, 17},
    {u"status", kInt, 4, 21},
    {u"created", kDateTime, 8, 25},
    {u"modified", kDateTime, 8, 33},
    {u"dflt", kInt, 4, 41},
    {u"chk", kInt, 4, 45},
};

constexpr SysColumnLayout kSysXPropsLayout[] = {
    {u"class", kTinyInt, 1, 4},
    {u"id", kInt, 4, 5},
    {u"subid", kInt, 4, 9},
    {u"name", kNVarChar, 256, -1},
    {u"value", kSqlVariant, 8016, -2},
};

constexpr SysColumnLayout kSysOwnersLayout[] = {
    {u"id", kInt, 4, 4},
    {u"name", kNVarChar, 256, -1},
    {u"type", kChar, 1, 8},
    {u"sid", kVarBinary, 85, -2},
    {u"password", kVarBinary, 256, -3},
    {u"dfltsch", kNVarChar, 256, -4},
    {u"status", kInt, 4, 9},
    {u"created", kDateTime, 8, 13},
    {u"modified", kDateTime, 8, 21},
};

// "imageval" is declared with length -1 (max).
constexpr SysColumnLayout kSysObjValuesLayout[] = {
    {u"valclass", kTinyInt, 1, 4},     {u"objid", kInt, 4, 5},
    {u"subobjid", kInt, 4, 9},         {u"valnum", kInt, 4, 13},
    {u"value", kSqlVariant, 8016, -1}, {u"imageval", kVarBinary, -1, -2},
};

constexpr SysColumnLayout kSysSingleObjRefsLayout[] = {
    {u"class", kTinyInt, 1, 4}, {u"depid", kInt, 4, 5},       {u"depsubid", kInt, 4, 9},
    {u"indepid", kInt, 4, 13},  {u"indepsubid", kInt, 4, 17}, {u"status", kInt, 4, 21},
};

}  // namespace

namespace base_layout {
const std::span<const SysColumnLayout> kSysSchObjs{kSysSchObjsLayout};
const std::span<const SysColumnLayout> kSysRowsets{kSysRowsetsLayout};
const std::span<const SysColumnLayout> kSysColPars{kSysColParsLayout};
const std::span<const SysColumnLayout> kSysRowsetColumns{kSysRowsetColumnsLayout};
const std::span<const SysColumnLayout> kSysHobtColumns{kSysHobtColumnsLayout};
const std::span<const SysColumnLayout> kSysRsCols{kSysRsColsLayout};
const std::span<const SysColumnLayout> kSysAllocUnits{kSysAllocUnitsLayout};
const std::span<const SysColumnLayout> kSysIsCols{kSysIsColsLayout};
const std::span<const SysColumnLayout> kSysIdxStats{kSysIdxStatsLayout};
const std::span<const SysColumnLayout> kSysScalarTypes{kSysScalarTypesLayout};
const std::span<const SysColumnLayout> kSysXProps{kSysXPropsLayout};
const std::span<const SysColumnLayout> kSysOwners{kSysOwnersLayout};
const std::span<const SysColumnLayout> kSysObjValues{kSysObjValuesLayout};
const std::span<const SysColumnLayout> kSysSingleObjRefs{kSysSingleObjRefsLayout};
}  // namespace base_layout
