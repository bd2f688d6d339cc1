#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Why a user table could not be read whole; one table can have several at once.
namespace table_damage {
constexpr unsigned kNone = 0;
// Its IAM chain could not be followed to its end.
constexpr unsigned kPageMapBroken = 1;
// Pages it lists lie past the end of the file.
constexpr unsigned kPagesPastEnd = 2;
// Pages it lists could not be read or failed their page checks.
constexpr unsigned kPagesDamaged = 4;
// Rows could not be written to its record file.
constexpr unsigned kRowsNotWritten = 8;
// Large values were cut short: a LOB record missing, met twice or too much to be true.
constexpr unsigned kValuesCutShort = 16;
// Pages whose rows were read fail their checksum or were torn in writing.
constexpr unsigned kPagesFailChecks = 32;
// Pages it lists that are not its own could not be told unused: a PFS page is unreadable.
constexpr unsigned kAllocationUnknown = 64;
// Its records differ in number from the catalog's row count (said by a detail alone).
constexpr unsigned kRowCountDiffers = 128;
// Its pages' next links loop or lead to a page that is not its own (a catalog table's chain).
constexpr unsigned kPageChainBroken = 256;
// The catalog's entry for it is damaged: no place for its rows, no name, columns missing.
constexpr unsigned kCatalogEntryDamaged = 512;
// Rows could not be written to its record file because the working folder is full: no damage
// in the file (it stands in place of kRowsNotWritten).
constexpr unsigned kWorkFolderFull = 1024;
// None of its rows were read: the load ended before them, its catalog not read whole. It looks
// like an empty table, which it may not be.
constexpr unsigned kRowsNotRead = 2048;
}  // namespace table_damage

// Why one user table was not read whole: table_damage flags and, in words, what was found
// where (a page and what it holds, the rows read against the catalog's count).
struct TableDamage {
    unsigned nFlags = table_damage::kNone;
    std::vector<std::u16string> details;
    // Set, with nothing else, when only its records' number differs from the catalog's row
    // count and the count may be stale: the rows read.
    std::optional<std::uint64_t> staleCountRead;

    bool IsNone() const { return nFlags == table_damage::kNone && details.empty(); }
    void Add(unsigned flag, std::u16string detail) {
        nFlags |= flag;
        details.push_back(std::move(detail));
    }
};

// What a parse could not do, in words the user can read: the reason the file as a whole
// failed, and each user table that was not read whole with its reasons. Empty after a parse
// that read everything. The parse keeps whatever it did read either way.
class CParseReport {
public:
    struct TableEntry {
        std::u16string strTable;
        std::u16string strReason;
        // How many rows fewer than the catalog's row count were read, where fewer were.
        std::optional<std::uint64_t> nRowsMissing = std::nullopt;
        unsigned nDamage = table_damage::kNone;  // the table_damage flags of every reason
        // A table of the catalog: the tables, names and columns it holds may be wrong.
        bool bCatalog = false;

        // True when every row of the table was read, only some from pages failing checks.
        bool KeptEveryRow() const {
            return (nDamage & ~table_damage::kPagesFailChecks) == 0 && !nRowsMissing;
        }
    };
    // A table read whole whose row count in the catalog differs, where the count may be stale.
    struct StaleCount {
        std::u16string strTable;
        std::uint64_t nRead;
        std::uint64_t nStated;
    };

    void Clear();
    // The file's own reason; the first one given stays.
    void SetFileReason(std::u16string reason);
    // A table not read whole, with the table_damage flags that say why and the details, and
    // the rows it lacks against the catalog's count where it is known. A table named before
    // keeps its one entry, which the new reasons extend.
    void AddTable(const std::u16string& table, unsigned damage,
                  const std::vector<std::u16string>& details = {},
                  std::optional<std::uint64_t> rowsMissing = std::nullopt);
    // A table of the catalog that was not read whole: the tables, names and columns it holds
    // may be missing or wrong. A table named before keeps its one entry, as above.
    void AddCatalogTable(const std::u16string& table, unsigned damage,
                         const std::vector<std::u16string>& details);
    // Drops the tables named so far, whose findings cannot be judged.
    void ForgetTables() {
        m_Tables.clear();
        m_DamagedNames.clear();
    }

    // A table whose count differs while no damage was found on its pages: no failure.
    void AddStaleCount(const std::u16string& table, std::uint64_t read, std::uint64_t stated);
    const std::vector<StaleCount>& GetStaleCounts() const { return m_StaleCounts; }
    // The stale counts in plain words, for the load's message; empty when there are none.
    std::u16string StaleCountsText() const;

    // Tables named one by one in the stale counts' words; more are counted.
    static constexpr std::size_t kStaleCountsNamed = 20;

    // The working folder filled during the parse: its path and the system's words. What could
    // not be written to it is lost to this load, but it is no damage in the data file.
    struct WorkFolderFull {
        std::u16string strFolder;
        std::u16string strReason;
    };
    void SetWorkFolderFull(std::u16string folder, std::u16string reason);
    const std::optional<WorkFolderFull>& GetWorkFolderFull() const { return m_WorkFolderFull; }

    // True when nothing failed; stale counts are no failure.
    bool IsEmpty() const {
        return m_strFileReason.empty() && m_Tables.empty() && !m_WorkFolderFull;
    }
    const std::u16string& GetFileReason() const { return m_strFileReason; }
    const std::vector<TableEntry>& GetTables() const { return m_Tables; }
    // True when the file failed beyond its user tables' own pages (its catalog, its size, its
    // format): a table it holds may be missing from the catalog read, or be there unnamed.
    bool MayMissTables() const;
    // Whether the table of that name (as the report names it) is one whose rows the load ended
    // before.
    bool RowsNotRead(const std::u16string& table) const;

    // A name in the catalog that SQL Server cannot have written, kept as read: the object goes
    // by it, and a name looked for may be this one.
    struct DamagedName {
        std::u16string strKind;   // "table", "column", "index", "type"
        std::u16string strTable;  // of a column or index: its table, as the report names it
        std::u16string strRead;   // the name as read (what could be taken of it)
        std::u16string strWhere;  // "page 26, slot 6", where the record was kept
    };
    void AddDamagedName(DamagedName name) { m_DamagedNames.push_back(std::move(name)); }
    const std::vector<DamagedName>& GetDamagedNames() const { return m_DamagedNames; }

private:
    std::u16string m_strFileReason;
    std::vector<TableEntry> m_Tables;
    std::vector<StaleCount> m_StaleCounts;
    std::optional<WorkFolderFull> m_WorkFolderFull;
    std::vector<DamagedName> m_DamagedNames;
};

// The file-level reasons.
namespace parse_reason {
inline constexpr char16_t kFormat2000[] = u"the file is in the SQL Server 2000 format";
inline constexpr char16_t kFormat2005[] = u"the file is in the SQL Server 2005/2008 format";
inline constexpr char16_t kCatalogUnreadable[] = u"the list of tables could not be read";
inline constexpr char16_t kNoSystemTables[] =
    u"no system table of the chosen format was found in the file";
inline constexpr char16_t kCatalogCutShort[] =
    u"the list of tables lies partly past the end of the file; some tables may be missing";
inline constexpr char16_t kCatalogDamaged[] =
    u"its catalog is damaged: tables, their names or their columns may be missing";
inline constexpr char16_t kTablesIncomplete[] = u"some tables could not be read whole";
inline constexpr char16_t kStopped[] = u"the load was stopped";
inline constexpr char16_t kCatalogNotWritten[] =
    u"its list of tables could not all be written to the working folder, so no table was read";

// A file shorter than the size its own header gives: pages whole pages of headerPages.
std::u16string CutShortReason(std::uint32_t pages, std::uint32_t headerPages);
}  // namespace parse_reason
