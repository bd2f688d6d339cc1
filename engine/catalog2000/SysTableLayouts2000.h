#pragma once

#include "SysTableLayout.h"

// The eight system tables of a SQL Server 2000 catalog, with the positions of their columns in
// a row of the record file (layout order).
namespace sys2000 {

extern const SysTableLayout kSysObjects;
extern const SysTableLayout kSysColumns;
extern const SysTableLayout kSysIndexes;
extern const SysTableLayout kSysTypes;
extern const SysTableLayout kSysProperties;
extern const SysTableLayout kSysUsers;
extern const SysTableLayout kSysComments;
extern const SysTableLayout kSysReferences;

namespace objects {
enum : std::size_t {
    kName,
    kId,
    kXType,
    kUid,
    kInfo,
    kStatus,
    kBaseSchemaVer,
    kReplInfo,
    kParentObj,
    kCrDate,
    kFtCatId,
    kCount
};
}
namespace columns {
enum : std::size_t {
    kName,
    kId,
    kXType,
    kTypeStat,
    kXUserType,
    kLength,
    kXPrec,
    kXScale,
    kColId,
    kXOffset,
    kBitPos,
    kReserved,
    kColStat,
    kCDefault,
    kDomain,
    kNumber,
    kColOrder,
    kAutoVal,
    kOffset,
    kCollationId,
    kLanguage,
    kCount
};
}
namespace indexes {
enum : std::size_t {
    kId,
    kStatus,
    kFirst,
    kIndId,
    kRoot,
    kMinLen,
    kKeyCnt,
    kGroupId,
    kDPages,
    kReserved,
    kUsed,
    kRowCnt,
    kRowModCtr,
    kReserved3,
    kReserved4,
    kXMaxLen,
    kMaxIRow,
    kOrigFillFactor,
    kStatVersion,
    kReserved2,
    kFirstIAM,
    kImpId,
    kLockFlags,
    kPgModCtr,
    kKeys,
    kName,
    kStatBlob,
    kCount
};
}
namespace types {
enum : std::size_t {
    kName,
    kXType,
    kStatus,
    kXUserType,
    kLength,
    kXPrec,
    kXScale,
    kTDefault,
    kDomain,
    kUid,
    kReserved,
    kCollationId,
    kCount
};
}
namespace properties {
enum : std::size_t { kId, kSmallId, kType, kName, kValue, kCount };
}
namespace users {
enum : std::size_t {
    kUid,
    kStatus,
    kName,
    kSid,
    kRoles,
    kCreateDate,
    kUpdateDate,
    kAltUid,
    kPassword,
    kCount
};
}
namespace comments {
enum : std::size_t { kId, kNumber, kColId, kStatus, kCText, kCount };
}
namespace references {
enum : std::size_t { kConstId, kFKeyId, kRKeyId, kRKeyIndId, kKeyCnt, kForKeys, kRefKeys, kCount };
}

}  // namespace sys2000
