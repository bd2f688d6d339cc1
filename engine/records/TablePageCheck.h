#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "DataFile.h"
#include "PageAllocation.h"
#include "ParseReport.h"
#include "SqlObject.h"

// Tells a table's own pages among those it lists by the ids the catalog gives the table, and
// which of the others are damage. Real files keep, inside extents a table owns, pages that
// once belonged to something else; the PFS pages tell those (not in use) from damage (in use,
// yet not a page of this table).
class CTablePageCheck {
public:
    CTablePageCheck(const CSqlTable& table, CDataFile& file);

    // True when a listed page with this header holds the table's rows: a data page with the
    // table's ids that, for a user table, the PFS does not mark unused (its rows were
    // deleted).
    bool HoldsRows(std::uint32_t page, const PageHeader& header, const PageBuffer& buffer);
    // A listed page that holds none of the table's rows. header: as read, or none when the
    // page could not be read or is not this page. The table's own index pages (where it keeps
    // its rows in a clustered index) and unused data pages, and pages not in use, are passed
    // over in silence; any other page in use is damage, described. When the PFS page cannot be
    // read the page is passed over, and that is said.
    void PassOver(std::uint32_t page, const PageHeader* header);
    // Whether a page is one of the table's data pages and in use, as the PFS says (when it can
    // tell); header receives the page's header.
    bool IsOwnDataPageInUse(std::uint32_t page, PageHeader& header);
    // Notes a page whose rows are read that fails its checksum or was torn in writing; false
    // then.
    bool Verify(std::uint32_t page, const PageBuffer& buffer);
    // Checks a page one of the table's large values leads to, as read (before any torn-page
    // repair); each page is named once however many values lead to it.
    enum class LobVerdict {
        Sound,
        // Its data is kept, as a data page's rows are.
        FailsChecks,
        // Not a LOB page, another page moved there, or one of another owner: no part of the
        // value is taken from it.
        NotOwn,
    };
    LobVerdict VerifyLob(std::uint32_t page, const PageBuffer* buffer, const PageHeader* header);
    // Notes a piece of a large value (a LOB record, by page and slot) that carries another
    // value's blob id (otherValue) or whose length is not the one its parent node gives.
    void LobPieceDisagrees(std::uint32_t page, std::size_t slot, bool otherValue);
    // Notes a page of the table whose slot holds no record that can be read: an offset
    // outside the page's records, one met before, or a record that does not decode.
    void SlotUnreadable(std::uint32_t page, std::size_t slot);

    // An IAM page of the table's chain, as read: notes a failed checksum or torn write, and
    // ids that are not the table's.
    void VerifyIam(std::uint32_t page, const PageBuffer& buffer, const PageHeader& header);
    // An IAM page whose header record (slot 0) or extent map (slot 1) is not what an IAM page
    // holds.
    void IamRecordDamaged(std::uint32_t page, std::size_t slot);
    // The chain's link to a page that was met before in it (loop), or that is no IAM page.
    void IamLinkBroken(std::uint32_t page, bool loop);

    // What was found; the pages beyond those named are counted.
    TableDamage GetDamage() const;
    // The user table's own pages, by its ids, that the PFS marks unused yet that hold records
    // of rows, as damage: in a sound file leftovers of deleted rows, where rows are missing
    // their likely place.
    TableDamage GetUnusedPagesWithRows() const;

    // Pages named one by one in the report; a table with more says how many more.
    static constexpr std::size_t kPagesNamed = 10;

private:
    bool IsOwn(const PageHeader& header) const;
    // Whether an index page with the table's ids can be one of its own: the table keeps its
    // rows in a clustered index, whose upper levels are index pages.
    bool IndexPagesBelong(const PageHeader& header) const;
    // Whether a LOB page carries the ids of the table's large values; true when the catalog
    // gives none to compare with.
    bool IsOwnLob(const PageHeader& header) const;
    // What a page a large value leads to holds instead of the table's large values, in words.
    std::u16string DescribeLob(std::uint32_t page, const PageBuffer* buffer,
                               const PageHeader* header) const;
    // What a page in use that is not the table's holds, in words.
    std::u16string Describe(std::uint32_t page);
    // The page's verdict in words ("page 12 fails its checksum"), or empty when it is sound.
    static std::u16string VerdictText(std::u16string pageText, const PageBuffer& buffer);
    // Counts a page of damage; describe() is asked for its detail only while pages are named.
    template <class Describer>
    void AddPage(unsigned flag, Describer describe);

    CDataFile& m_File;
    CPageAllocation m_Allocation;
    // The catalog's ids: on 2000 files the object id, on 2005/2008 files the allocation unit
    // (0 when the catalog gives none; the first data page listed then fixes the object id).
    std::uint32_t m_nObjectId;
    std::uint64_t m_nAllocUnitId;
    std::optional<std::uint32_t> m_nReference;
    // The catalog's index id of the table's rows: 0 a heap, 1 a clustered index.
    std::int32_t m_nIndexId;
    // A user table's pages come from its IAM chain, whose extents keep pages of its own that
    // were freed. The catalog readers find a system table's pages by their ids and chains,
    // and read what they find.
    bool m_bUserTable;
    TableDamage m_Damage;
    std::size_t m_nPagesNamed = 0;
    std::size_t m_nPagesUnnamed = 0;
    std::unordered_set<std::uint32_t> m_UnreadablePfs;
    TableDamage m_UnusedPagesWithRows;
    std::size_t m_nUnusedPagesUnnamed = 0;
    std::vector<std::uint64_t> m_LobAllocUnitIds;
    // The pages of large values found damaged, each counted once.
    std::unordered_set<std::uint32_t> m_DamagedLobPages;
};
