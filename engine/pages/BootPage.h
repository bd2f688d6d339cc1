#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The boot page (page 9) says which server last wrote the file: its database version, a
// 16-bit word at page offset 100 (offset 4 of the boot record); the word beside it is the
// version the database was created with.
namespace boot_page {
constexpr std::uint32_t kPage = 9;
constexpr std::uint16_t kHeaderWord = 0x0D01;
constexpr std::size_t kVersion = 100;
constexpr std::size_t kCreateVersion = 102;
// SQL Server 2000's database version, the last of its page format.
constexpr std::uint16_t kVersion2000 = 539;
}  // namespace boot_page

// Why the data file's boot page cannot be trusted, in words ("the boot page (page 9) fails its
// checksum"); empty when it passes its checks or the file ends before it. Every word the
// functions below read comes from a boot page that passes them.
std::u16string DamagedBootPageReason(const std::u16string& path);

// The database version of a data file; none when its boot page cannot be read or fails its
// checks.
std::optional<std::uint16_t> ReadDatabaseVersion(const std::u16string& path);

// The database version the data file was created with; none as ReadDatabaseVersion.
std::optional<std::uint16_t> ReadDatabaseCreateVersion(const std::u16string& path);

// Whether the catalog's row counts of a data file may be stale: SQL Server 2000 kept them
// loosely, and a database created by it keeps such counts after an upgrade until they are
// corrected (DBCC UPDATEUSAGE). Later versions keep them exact.
bool MayKeepStaleRowCounts(const std::u16string& path, bool version2005);

// Whether every record of a table holds each NOT NULL column the table has: SQL Server 2000 to
// 2008 R2 (versions up to 661) write a NOT NULL column added to a table into every row; later
// versions may add one to the catalog alone. False when the version cannot be read.
bool RecordsHoldEveryNotNullColumn(const std::u16string& path);

// The page format of a database version: true for SQL Server 2005 and later (the 2005/2008
// reader), false for SQL Server 2000, its pre-releases and SQL Server 7.0, which wrote versions
// up to 539. Told by the range, so pre-releases and later versions are known too.
bool IsVersion2005Format(std::uint16_t version);
