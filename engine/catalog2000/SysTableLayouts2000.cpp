#include "SysTableLayouts2000.h"

namespace sys2000 {
namespace {

using namespace sql_type;

// Bytes 10 and 11 of a sysobjects record are a gap: "uid" starts at byte 12.
constexpr SysColumnLayout kSysObjectsColumns[] = {
    {u"name", kNVarChar, 256, -1},     {u"id", kInt, 4, 4},
    {u"xtype", kChar, 2, 8},           {u"uid", kSmallInt, 2, 12},
    {u"info", kSmallInt, 2, 14},       {u"status", kInt, 4, 16},
    {u"base_schema_ver", kInt, 4, 20}, {u"replinfo", kInt, 4, 24},
    {u"parent_obj", kInt, 4, 28},      {u"crdate", kDateTime, 8, 32},
    {u"ftcatid", kSmallInt, 2, 40},
};

constexpr SysColumnLayout kSysColumnsColumns[] = {
    {u"name", kNVarChar, 256, -1},    {u"id", kInt, 4, 4},
    {u"xtype", kTinyInt, 1, 8},       {u"typestat", kTinyInt, 1, 9},
    {u"xusertype", kSmallInt, 2, 10}, {u"length", kSmallInt, 2, 12},
    {u"xprec", kTinyInt, 1, 14},      {u"xscale", kTinyInt, 1, 15},
    {u"colid", kSmallInt, 2, 16},     {u"xoffset", kSmallInt, 2, 18},
    {u"bitpos", kTinyInt, 1, 20},     {u"reserved", kTinyInt, 1, 21},
    {u"colstat", kSmallInt, 2, 22},   {u"cdefault", kInt, 4, 24},
    {u"domain", kInt, 4, 28},         {u"number", kSmallInt, 2, 32},
    {u"colorder", kSmallInt, 2, 34},  {u"autoval", kVarBinary, 8000, -2},
    {u"offset", kSmallInt, 2, 36},    {u"collationid", kInt, 4, 38},
    {u"language", kInt, 4, 42},
};

constexpr SysColumnLayout kSysIndexesColumns[] = {
    {u"id", kInt, 4, 4},
    {u"status", kInt, 4, 8},
    {u"first", kBinary, 6, 12},
    {u"indid", kSmallInt, 2, 18},
    {u"root", kBinary, 6, 20},
    {u"minlen", kSmallInt, 2, 26},
    {u"keycnt", kSmallInt, 2, 28},
    {u"groupid", kSmallInt, 2, 30},
    {u"dpages", kInt, 4, 32},
    {u"reserved", kInt, 4, 36},
    {u"used", kInt, 4, 40},
    {u"rowcnt", kBigInt, 8, 44},
    {u"rowmodctr", kInt, 4, 52},
    {u"reserved3", kTinyInt, 1, 56},
    {u"reserved4", kTinyInt, 1, 57},
    {u"xmaxlen", kSmallInt, 2, 58},
    {u"maxirow", kSmallInt, 2, 60},
    {u"OrigFillFactor", kTinyInt, 1, 62},
    {u"StatVersion", kTinyInt, 1, 63},
    {u"reserved2", kInt, 4, 64},
    {u"FirstIAM", kBinary, 6, 68},
    {u"impid", kSmallInt, 2, 74},
    {u"lockflags", kSmallInt, 2, 76},
    {u"pgmodctr", kInt, 4, 78},
    {u"keys", kVarBinary, 1088, -1},
    {u"name", kNVarChar, 256, -2},
    {u"statblob", kImage, 16, -3},
};

constexpr SysColumnLayout kSysTypesColumns[] = {
    {u"name", kNVarChar, 256, -1},   {u"xtype", kTinyInt, 1, 4},      {u"status", kTinyInt, 1, 5},
    {u"xusertype", kSmallInt, 2, 6}, {u"length", kSmallInt, 2, 8},    {u"xprec", kTinyInt, 1, 10},
    {u"xscale", kTinyInt, 1, 11},    {u"tdefault", kInt, 4, 12},      {u"domain", kInt, 4, 16},
    {u"uid", kSmallInt, 2, 20},      {u"reserved", kSmallInt, 2, 22}, {u"collationid", kInt, 4, 24},
};

constexpr SysColumnLayout kSysPropertiesColumns[] = {
    {u"id", kInt, 4, 4},           {u"smallid", kSmallInt, 2, 8},     {u"type", kTinyInt, 1, 10},
    {u"name", kNVarChar, 256, -1}, {u"value", kSqlVariant, 8016, -2},
};

// The fixed-length columns 6 to 8 follow the variable-length ones in layout order.
constexpr SysColumnLayout kSysUsersColumns[] = {
    {u"uid", kSmallInt, 2, 4},          {u"status", kSmallInt, 2, 6},
    {u"name", kNVarChar, 256, -1},      {u"sid", kVarBinary, 85, -2},
    {u"roles", kVarBinary, 2048, -3},   {u"createdate", kDateTime, 8, 8},
    {u"updatedate", kDateTime, 8, 16},  {u"altuid", kSmallInt, 2, 24},
    {u"password", kVarBinary, 256, -4},
};

constexpr SysColumnLayout kSysCommentsColumns[] = {
    {u"id", kInt, 4, 4},           {u"number", kSmallInt, 2, 8},     {u"colid", kSmallInt, 2, 10},
    {u"status", kSmallInt, 2, 12}, {u"ctext", kVarBinary, 8000, -1},
};

constexpr SysColumnLayout kSysReferencesColumns[] = {
    {u"constid", kInt, 4, 4},         {u"fkeyid", kInt, 4, 8},
    {u"rkeyid", kInt, 4, 12},         {u"rkeyindid", kSmallInt, 2, 16},
    {u"keycnt", kSmallInt, 2, 18},    {u"forkeys", kVarBinary, 32, -1},
    {u"refkeys", kVarBinary, 32, -2},
};

static_assert(std::size(kSysObjectsColumns) == objects::kCount);
static_assert(std::size(kSysColumnsColumns) == columns::kCount);
static_assert(std::size(kSysIndexesColumns) == indexes::kCount);
static_assert(std::size(kSysTypesColumns) == types::kCount);
static_assert(std::size(kSysPropertiesColumns) == properties::kCount);
static_assert(std::size(kSysUsersColumns) == users::kCount);
static_assert(std::size(kSysCommentsColumns) == comments::kCount);
static_assert(std::size(kSysReferencesColumns) == references::kCount);

}  // namespace

const SysTableLayout kSysObjects{u"sysobjects", 1, kSysObjectsColumns};
const SysTableLayout kSysColumns{u"syscolumns", 3, kSysColumnsColumns};
const SysTableLayout kSysIndexes{u"sysindexes", 2, kSysIndexesColumns};
const SysTableLayout kSysTypes{u"systypes", 4, kSysTypesColumns};
const SysTableLayout kSysProperties{u"sysproperties", 11, kSysPropertiesColumns};
const SysTableLayout kSysUsers{u"sysusers", 10, kSysUsersColumns};
const SysTableLayout kSysComments{u"syscomments", 6, kSysCommentsColumns};
const SysTableLayout kSysReferences{u"sysreferences", 14, kSysReferencesColumns};

}  // namespace sys2000
