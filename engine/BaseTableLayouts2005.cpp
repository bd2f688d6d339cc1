#include "BaseTableLayouts2005.h"

#include "SqlTableParser2005.h"
#include "SystemTableLayout.h"

// Column layouts of the base tables as their records hold them: type id, user type id,
// length, and the fixed offset or -k for the k-th variable column.
namespace {

constexpr std::uint8_t kTinyInt = 48, kSmallInt = 52, kInt = 56, kDateTime = 61, kSqlVariant = 98,
                       kBigInt = 127, kVarBinary = 165, kBinary = 173, kChar = 175, kNVarChar = 231;
constexpr std::int16_t kSysName = 256;

constexpr LayoutColumn kSysSchObjs[] = {
    {u"id", kInt, kInt, 4, 4},
    {u"name", kNVarChar, kSysName, 256, -1},
    {u"nsid", kInt, kInt, 4, 8},
    {u"nsclass", kTinyInt, kTinyInt, 1, 12},
    {u"status", kInt, kInt, 4, 13},
    {u"type", kChar, kChar, 2, 17},
    {u"pid", kInt, kInt, 4, 19},
    {u"pclass", kTinyInt, kTinyInt, 1, 23},
    {u"intprop", kInt, kInt, 4, 24},
    {u"created", kDateTime, kDateTime, 8, 28},
    {u"modified", kDateTime, kDateTime, 8, 36},
};

constexpr LayoutColumn kSysRowsets[] = {
    {u"rowsetid", kBigInt, kBigInt, 8, 4},    {u"ownertype", kTinyInt, kTinyInt, 1, 12},
    {u"idmajor", kInt, kInt, 4, 13},          {u"idminor", kInt, kInt, 4, 17},
    {u"numpart", kInt, kInt, 4, 21},          {u"status", kInt, kInt, 4, 25},
    {u"fgidfs", kSmallInt, kSmallInt, 2, 29}, {u"rcrows", kBigInt, kBigInt, 8, 31},
};

constexpr LayoutColumn kSysColPars[] = {
    {u"id", kInt, kInt, 4, 4},
    {u"number", kSmallInt, kSmallInt, 2, 8},
    {u"colid", kInt, kInt, 4, 10},
    {u"name", kNVarChar, kSysName, 256, -1},
    {u"xtype", kTinyInt, kTinyInt, 1, 14},
    {u"utype", kInt, kInt, 4, 15},
    {u"length", kSmallInt, kSmallInt, 2, 19},
    {u"prec", kTinyInt, kTinyInt, 1, 21},
    {u"scale", kTinyInt, kTinyInt, 1, 22},
    {u"collationid", kInt, kInt, 4, 23},
    {u"status", kInt, kInt, 4, 27},
    {u"maxinrow", kSmallInt, kSmallInt, 2, 31},
    {u"xmlns", kInt, kInt, 4, 33},
    {u"dflt", kInt, kInt, 4, 37},
    {u"chk", kInt, kInt, 4, 41},
    {u"idtval", kVarBinary, kVarBinary, 64, -2},
};

constexpr LayoutColumn kSysRowsetColumns[] = {
    {u"rowsetid", kBigInt, kBigInt, 8, 4},    {u"rowsetcolid", kInt, kInt, 4, 12},
    {u"hobtcolid", kInt, kInt, 4, 16},        {u"status", kInt, kInt, 4, 20},
    {u"rcmodified", kBigInt, kBigInt, 8, 24}, {u"maxinrowlen", kSmallInt, kSmallInt, 2, 32},
};

constexpr LayoutColumn kSysHobtColumns[] = {
    {u"hobtid", kBigInt, kBigInt, 8, 4},
    {u"hobtcolumnid", kInt, kInt, 4, 12},
    {u"status", kInt, kInt, 4, 16},
    {u"ordkey", kSmallInt, kSmallInt, 2, 20},
    {u"xtype", kTinyInt, kTinyInt, 1, 22},
    {u"length", kSmallInt, kSmallInt, 2, 23},
    {u"prec", kTinyInt, kTinyInt, 1, 25},
    {u"scale", kTinyInt, kTinyInt, 1, 26},
    {u"collationid", kInt, kInt, 4, 27},
    {u"offsetleaf", kSmallInt, kSmallInt, 2, 31},
    {u"offsetint", kSmallInt, kSmallInt, 2, 33},
    {u"bitposleaf", kTinyInt, kTinyInt, 1, 35},
    {u"bitposint", kTinyInt, kTinyInt, 1, 36},
    {u"nullbitleaf", kSmallInt, kSmallInt, 2, 37},
    {u"nullbitint", kSmallInt, kSmallInt, 2, 39},
};

// SQL Server 2008 keeps in one table what 2005 splits between sysrowsetcolumns and
// syshobtcolumns; "offset" and "nullbit" hold the leaf values in their low 16 bits.
constexpr LayoutColumn kSysRsCols[] = {
    {u"rsid", kBigInt, kBigInt, 8, 4},
    {u"rscolid", kInt, kInt, 4, 12},
    {u"hbcolid", kInt, kInt, 4, 16},
    {u"rcmodified", kBigInt, kBigInt, 8, 20},
    {u"ti", kInt, kInt, 4, 28},
    {u"cid", kInt, kInt, 4, 32},
    {u"ordkey", kSmallInt, kSmallInt, 2, 36},
    {u"maxinrowlen", kSmallInt, kSmallInt, 2, 38},
    {u"status", kInt, kInt, 4, 40},
    {u"offset", kInt, kInt, 4, 44},
    {u"nullbit", kInt, kInt, 4, 48},
    {u"bitpos", kSmallInt, kSmallInt, 2, 52},
    {u"colguid", kVarBinary, kVarBinary, 16, -1},
};

constexpr LayoutColumn kSysAllocUnits[] = {
    {u"auid", kBigInt, kBigInt, 8, 4},        {u"type", kTinyInt, kTinyInt, 1, 12},
    {u"ownerid", kBigInt, kBigInt, 8, 13},    {u"status", kInt, kInt, 4, 21},
    {u"fgid", kSmallInt, kSmallInt, 2, 25},   {u"pgfirst", kBinary, kBinary, 6, 27},
    {u"pgroot", kBinary, kBinary, 6, 33},     {u"pgfirstiam", kBinary, kBinary, 6, 39},
    {u"pcused", kBigInt, kBigInt, 8, 45},     {u"pcdata", kBigInt, kBigInt, 8, 53},
    {u"pcreserved", kBigInt, kBigInt, 8, 61},
};

// "intprop" is declared 2 bytes wide although 4 are stored: the loader compares its low half.
constexpr LayoutColumn kSysIsCols[] = {
    {u"idmajor", kInt, kInt, 4, 4},
    {u"idminor", kInt, kInt, 4, 8},
    {u"subid", kInt, kInt, 4, 12},
    {u"status", kInt, kInt, 4, 16},
    {u"intprop", kInt, kInt, 2, 20},
    {u"tinyprop1", kTinyInt, kTinyInt, 1, 24},
    {u"tinyprop2", kTinyInt, kTinyInt, 1, 25},
};

constexpr LayoutColumn kSysIdxStats[] = {
    {u"id", kInt, kInt, 4, 4},
    {u"indid", kInt, kInt, 4, 8},
    {u"name", kNVarChar, kSysName, 256, -1},
    {u"status", kInt, kInt, 4, 12},
    {u"intprop", kInt, kInt, 4, 16},
    {u"fillfact", kTinyInt, kTinyInt, 1, 20},
    {u"type", kTinyInt, kTinyInt, 1, 21},
    {u"tinyprop", kTinyInt, kTinyInt, 1, 22},
    {u"dataspace", kInt, kInt, 4, 23},
    {u"lobds", kInt, kInt, 4, 27},
    {u"rowset", kBigInt, kBigInt, 8, 31},
};

constexpr LayoutColumn kSysScalarTypes[] = {
    {u"id", kInt, kInt, 4, 4},
    {u"schid", kInt, kInt, 4, 8},
    {u"name", kNVarChar, kSysName, 256, -1},
    {u"xtype", kTinyInt, kTinyInt, 1, 12},
    {u"length", kSmallInt, kSmallInt, 2, 13},
    {u"prec", kTinyInt, kTinyInt, 1, 15},
    {u"scale", kTinyInt, kTinyInt, 1, 16},
    {u"collationid", kInt, kInt, 4, 17},
    {u"status", kInt, kInt, 4, 21},
    {u"created", kDateTime, kDateTime, 8, 25},
    {u"modified", kDateTime, kDateTime, 8, 33},
    {u"dflt", kInt, kInt, 4, 41},
    {u"chk", kInt, kInt, 4, 45},
};

constexpr LayoutColumn kSysXProps[] = {
    {u"class", kTinyInt, kTinyInt, 1, 4},
    {u"id", kInt, kInt, 4, 5},
    {u"subid", kInt, kInt, 4, 9},
    {u"name", kNVarChar, kSysName, 256, -1},
    {u"value", kSqlVariant, kSqlVariant, 8016, -2},
};

constexpr LayoutColumn kSysOwners[] = {
    {u"id", kInt, kInt, 4, 4},
    {u"name", kNVarChar, kSysName, 256, -1},
    {u"type", kChar, kChar, 1, 8},
    {u"sid", kVarBinary, kVarBinary, 85, -2},
    {u"password", kVarBinary, kVarBinary, 256, -3},
    {u"dfltsch", kNVarChar, kSysName, 256, -4},
    {u"status", kInt, kInt, 4, 9},
    {u"created", kDateTime, kDateTime, 8, 13},
    {u"modified", kDateTime, kDateTime, 8, 21},
};

// "imageval" is declared with length -1 (max).
constexpr LayoutColumn kSysObjValues[] = {
    {u"valclass", kTinyInt, kTinyInt, 1, 4},
    {u"objid", kInt, kInt, 4, 5},
    {u"subobjid", kInt, kInt, 4, 9},
    {u"valnum", kInt, kInt, 4, 13},
    {u"value", kSqlVariant, kSqlVariant, 8016, -1},
    {u"imageval", kVarBinary, kVarBinary, -1, -2},
};

constexpr LayoutColumn kSysSingleObjRefs[] = {
    {u"class", kTinyInt, kTinyInt, 1, 4}, {u"depid", kInt, kInt, 4, 5},
    {u"depsubid", kInt, kInt, 4, 9},      {u"indepid", kInt, kInt, 4, 13},
    {u"indepsubid", kInt, kInt, 4, 17},   {u"status", kInt, kInt, 4, 21},
};

bool Append(CSqlTable* table, std::span<const LayoutColumn> layout) {
    if (!table) return false;
    AppendLayoutColumns(*table, layout);
    return true;
}

}  // namespace

bool CSqlTableParser2005::AddSysSchObjsLayout(CSqlTable* table) {
    return Append(table, kSysSchObjs);
}
bool CSqlTableParser2005::AddSysRowsetsLayout(CSqlTable* table) {
    return Append(table, kSysRowsets);
}
bool CSqlTableParser2005::AddSysColParsLayout(CSqlTable* table) {
    return Append(table, kSysColPars);
}
bool CSqlTableParser2005::AddSysRowsetColumnsLayout(CSqlTable* table) {
    return Append(table, kSysRowsetColumns);
}
bool CSqlTableParser2005::AddSysHobtColumnsLayout(CSqlTable* table) {
    return Append(table, kSysHobtColumns);
}
bool CSqlTableParser2005::AddSysRsColsLayout(CSqlTable* table) {
    return Append(table, kSysRsCols);
}
bool CSqlTableParser2005::AddSysAllocUnitsLayout(CSqlTable* table) {
    return Append(table, kSysAllocUnits);
}
bool CSqlTableParser2005::AddSysIsColsLayout(CSqlTable* table) {
    return Append(table, kSysIsCols);
}
bool CSqlTableParser2005::AddSysIdxStatsLayout(CSqlTable* table) {
    return Append(table, kSysIdxStats);
}
bool CSqlTableParser2005::AddSysScalarTypesLayout(CSqlTable* table) {
    return Append(table, kSysScalarTypes);
}
bool CSqlTableParser2005::AddSysXPropsLayout(CSqlTable* table) {
    return Append(table, kSysXProps);
}
bool CSqlTableParser2005::AddSysOwnersLayout(CSqlTable* table) {
    return Append(table, kSysOwners);
}
bool CSqlTableParser2005::AddSysObjValuesLayout(CSqlTable* table) {
    return Append(table, kSysObjValues);
}
bool CSqlTableParser2005::AddSysSingleObjRefsLayout(CSqlTable* table) {
    return Append(table, kSysSingleObjRefs);
}
