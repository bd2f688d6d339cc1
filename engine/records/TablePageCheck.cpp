#include "TablePageCheck.h"

#include <algorithm>
#include <string>

#include "ByteReader.h"
#include "DataRecord.h"
#include "EngineFlags.h"
#include "PageVerification.h"
#include "TextUtil.h"

namespace {
std::u16string PageText(std::uint32_t page) {
    return u"page " + DecimalText(page);
}

// The allocation unit whose pages carry these header ids on 2005/2008 files.
// The records of a data page, as read, that hold rows.
std::size_t RowRecords(const PageHeader& header, const PageBuffer& read) {
    // The slot array ends at the last sector's last byte, whose low bits torn-page detection
    // keeps in the header: they are put back in a copy.
    PageBuffer buffer = read;
    const ByteReader original(read);
    if (original.U16Or(page::kFlags) & page::kFlagTornBits) {
        const std::uint32_t word = original.U32Or(page::kTornBits);
        for (std::size_t sector = 1; sector < page::kSize / 512; ++sector) {
            std::uint8_t& last = buffer[512 * sector + 511];
            last = static_cast<std::uint8_t>((last & 0xFC) | (word >> (2 * sector) & 3));
        }
    }
    const ByteReader reader(buffer);
    std::size_t rows = 0;
    for (std::size_t slot = 0; slot < header.nSlotCount && 2 * (slot + 1) <= page::kSize; ++slot) {
        const std::uint16_t r = reader.U16Or(page::SlotEntryOffset(slot));
        if (page::IsRecordOffset(r) &&
            data_record::HoldsRow(reader.U16Or(r + data_record::kStatus)))
            ++rows;
    }
    return rows;
}

std::uint64_t AllocUnitOf(const PageHeader& header) {
    return std::uint64_t{header.nIndexId} << 48 | std::uint64_t{header.nObjectId} << 16;
}
}  // namespace

CTablePageCheck::CTablePageCheck(const CSqlTable& table, CDataFile& file)
    : m_File(file),
      m_Allocation(file),
      m_nObjectId(static_cast<std::uint32_t>(table.m_nObjId)),
      m_nAllocUnitId(table.m_nAllocUnitId),
      m_nIndexId(table.m_nIndexId),
      m_bUserTable(table.m_strType == u"U "),
      m_LobAllocUnitIds(table.m_LobAllocUnitIds) {}

bool CTablePageCheck::IsOwn(const PageHeader& header) const {
    // SQL Server 2000 gives data pages index id 0, a clustered index's upper levels 1.
    const auto ownIn2000 = [&header](std::uint32_t objectId) {
        return header.nObjectId == objectId && header.nIndexId <= 1;
    };
    if (!g_bFileVersion2005) return ownIn2000(m_nObjectId);
    if (m_nAllocUnitId == 0) return m_nReference == header.nObjectId;
    if (AllocUnitOf(header) == m_nAllocUnitId) return true;
    // A table upgraded from SQL Server 2000 keeps an allocation unit made of its object id and
    // index id 0 or 1, and the pages 2000 wrote keep their 2000 ids.
    return (m_nAllocUnitId & 0xFFFF) == 0 && (m_nAllocUnitId >> 48) <= 1 &&
           ownIn2000(static_cast<std::uint32_t>(m_nAllocUnitId >> 16));
}

bool CTablePageCheck::IndexPagesBelong(const PageHeader& header) const {
    // SQL Server 2000 gives a clustered index's upper levels index id 1, and no index page
    // index id 0; a table's pages upgraded from it keep those ids.
    if (!g_bFileVersion2005) return header.nIndexId == 1;
    if (m_nAllocUnitId == 0) return true;
    if (AllocUnitOf(header) != m_nAllocUnitId) return header.nIndexId == 1;
    // Later versions give a table's allocation unit index pages when it keeps its rows in a
    // clustered index. The catalog's own tables all do.
    return !m_bUserTable || m_nIndexId != 0;
}

bool CTablePageCheck::HoldsRows(std::uint32_t page, const PageHeader& header,
                                const PageBuffer& buffer) {
    if (header.nWord != page::kDataPage) return false;
    if (g_bFileVersion2005 && m_nAllocUnitId == 0 && !m_nReference) m_nReference = header.nObjectId;
    if (!IsOwn(header)) return false;
    // A SQL Server 2000 data page has index id 0; 1 stands on its clustered index's pages. Its
    // rows are read all the same.
    if (!g_bFileVersion2005 && header.nIndexId != 0)
        AddPage(table_damage::kPagesDamaged, [page] {
            return PageText(page) + u" is a data page where only index pages belong";
        });
    if (!m_bUserTable) return true;
    // A PFS page that cannot be read leaves the page to its ids.
    if (m_Allocation.IsAllocated(page).value_or(true)) return true;
    const std::size_t rows = RowRecords(header, buffer);
    if (rows == 0) return false;
    if (m_UnusedPagesWithRows.details.size() == kPagesNamed) {
        ++m_nUnusedPagesUnnamed;
        return false;
    }
    m_UnusedPagesWithRows.Add(table_damage::kPagesDamaged,
                              PageText(page) + u" holds " + DecimalText(rows) +
                                  u" rows of it, yet its allocation page (PFS) marks it unused");
    return false;
}

bool CTablePageCheck::IsOwnDataPageInUse(std::uint32_t page, PageHeader& header) {
    return m_File.ReadHeader(page, header) && header.nWord == page::kDataPage && IsOwn(header) &&
           m_Allocation.IsAllocated(page).value_or(true);
}

TableDamage CTablePageCheck::GetUnusedPagesWithRows() const {
    TableDamage damage = m_UnusedPagesWithRows;
    if (m_nUnusedPagesUnnamed != 0)
        damage.details.push_back(u"and " + DecimalText(m_nUnusedPagesUnnamed) +
                                 u" more pages like these");
    return damage;
}

template <class Describer>
void CTablePageCheck::AddPage(unsigned flag, Describer describe) {
    if (m_nPagesNamed == kPagesNamed) {
        m_Damage.nFlags |= flag;
        ++m_nPagesUnnamed;
        return;
    }
    ++m_nPagesNamed;
    m_Damage.Add(flag, describe());
}

void CTablePageCheck::PassOver(std::uint32_t page, const PageHeader* header) {
    // Page 0 is the file header: a catalog that names it as a first page names none.
    if (page == 0) return;
    if (header && header->nWord == page::kDataPage && IsOwn(*header)) return;
    if (header && header->nWord == page::kIndexPage && IsOwn(*header)) {
        // One the PFS marks unused is a leftover, whatever it holds.
        if (!IndexPagesBelong(*header) && m_Allocation.IsAllocated(page).value_or(true))
            AddPage(table_damage::kPagesDamaged, [page] {
                return PageText(page) + u" is an index page where only data pages belong";
            });
        return;
    }
    const std::optional<bool> allocated = m_Allocation.IsAllocated(page);
    if (!allocated) {
        const std::uint32_t pfs = CPageAllocation::PfsPageOf(page);
        if (m_UnreadablePfs.insert(pfs).second)
            m_Damage.Add(table_damage::kAllocationUnknown,
                         u"its allocation page (PFS) " + DecimalText(pfs) + u" could not be read");
        return;
    }
    if (*allocated) AddPage(table_damage::kPagesDamaged, [&] { return Describe(page); });
}

std::u16string CTablePageCheck::VerdictText(std::u16string pageText, const PageBuffer& buffer) {
    switch (VerifyPage(buffer, g_bFileVersion2005)) {
        case PageVerdict::Sound:
            break;
        case PageVerdict::ChecksumFailed:
            return pageText + u" fails its checksum";
        case PageVerdict::Torn:
            return pageText + u" was torn in writing";
    }
    return {};
}

bool CTablePageCheck::Verify(std::uint32_t page, const PageBuffer& buffer) {
    std::u16string verdict = VerdictText(PageText(page), buffer);
    if (verdict.empty()) return true;
    AddPage(table_damage::kPagesFailChecks, [&verdict] { return std::move(verdict); });
    return false;
}

void CTablePageCheck::SlotUnreadable(std::uint32_t page, std::size_t slot) {
    AddPage(table_damage::kPagesDamaged, [&] {
        return PageText(page) + u" holds a record that cannot be read (slot " + DecimalText(slot) +
               u")";
    });
}

void CTablePageCheck::VerifyIam(std::uint32_t page, const PageBuffer& buffer,
                                const PageHeader& header) {
    const std::u16string iamPage = u"IAM " + PageText(page);
    std::u16string verdict = VerdictText(iamPage, buffer);
    if (!verdict.empty())
        AddPage(table_damage::kPageMapBroken, [&verdict] { return std::move(verdict); });
    // On 2005/2008 files a table without an allocation unit in the catalog has no ids to
    // compare with before its first data page.
    if ((g_bFileVersion2005 && m_nAllocUnitId == 0) || IsOwn(header)) return;
    AddPage(table_damage::kPageMapBroken, [&] {
        return iamPage + u" belongs to another table (object id " + DecimalText(header.nObjectId) +
               u", index id " + DecimalText(header.nIndexId) + u")";
    });
}

void CTablePageCheck::IamRecordDamaged(std::uint32_t page, std::size_t slot) {
    AddPage(table_damage::kPageMapBroken, [&] {
        return u"IAM " + PageText(page) +
               (slot == 0 ? u" has a damaged header record (slot 0)"
                          : u" has a damaged extent map (slot 1)");
    });
}

void CTablePageCheck::IamLinkBroken(std::uint32_t page, bool loop) {
    AddPage(table_damage::kPageMapBroken, [&] {
        if (loop) return u"IAM " + PageText(page) + u" is met twice: the chain of IAM pages loops";
        return u"the chain of IAM pages leads to a page that is no IAM page: " + Describe(page);
    });
}

bool CTablePageCheck::IsOwnLob(const PageHeader& header) const {
    if (!g_bFileVersion2005) return header.nObjectId == m_nObjectId;
    if (m_LobAllocUnitIds.empty()) return true;
    return std::find(m_LobAllocUnitIds.begin(), m_LobAllocUnitIds.end(), AllocUnitOf(header)) !=
           m_LobAllocUnitIds.end();
}

CTablePageCheck::LobVerdict CTablePageCheck::VerifyLob(std::uint32_t page, const PageBuffer* buffer,
                                                       const PageHeader* header) {
    LobVerdict verdict = LobVerdict::Sound;
    const bool lobPage =
        buffer && header && (header->nWord == page::kLobPage || header->nWord == page::kLobPage2);
    // A page holding another page's header (moved there whole) holds that page's records.
    if (!lobPage || header->nPageId != page || !IsOwnLob(*header))
        verdict = LobVerdict::NotOwn;
    else if (VerifyPage(*buffer, g_bFileVersion2005) != PageVerdict::Sound)
        verdict = LobVerdict::FailsChecks;
    if (verdict == LobVerdict::Sound || !m_DamagedLobPages.insert(page).second) return verdict;
    if (verdict == LobVerdict::NotOwn) {
        AddPage(table_damage::kValuesCutShort, [&] { return DescribeLob(page, buffer, header); });
    } else {
        const bool torn = VerifyPage(*buffer, g_bFileVersion2005) == PageVerdict::Torn;
        AddPage(table_damage::kPagesFailChecks, [page, torn] {
            return PageText(page) + u", of its large values, " +
                   (torn ? u"was torn in writing" : u"fails its checksum");
        });
    }
    return verdict;
}

void CTablePageCheck::LobPieceDisagrees(std::uint32_t page, std::size_t slot, bool otherValue) {
    AddPage(table_damage::kValuesCutShort, [&] {
        return PageText(page) + u" holds a piece of one of its large values " +
               (otherValue ? u"that belongs to another value"
                           : u"whose length its root does not give") +
               u" (slot " + DecimalText(slot) + u")";
    });
}

std::u16string CTablePageCheck::DescribeLob(std::uint32_t page, const PageBuffer* buffer,
                                            const PageHeader* header) const {
    const std::u16string at = PageText(page) + u", which one of its large values leads to, ";
    if (!buffer || !header) return at + u"could not be read";
    if (std::all_of(buffer->begin(), buffer->end(), [](std::uint8_t byte) { return byte == 0; }))
        return at + u"is blank";
    if (header->nPageId != page)
        return at + u"holds page " + DecimalText(header->nPageId) + u" instead";
    if ((header->nWord & 0xFF) != 1) return at + u"has a damaged header";
    if (header->nWord != page::kLobPage && header->nWord != page::kLobPage2)
        return at + u"holds no large values (page type " + DecimalText(header->nWord >> 8) + u")";
    return at + u"belongs to another table (object id " + DecimalText(header->nObjectId) +
           u", index id " + DecimalText(header->nIndexId) + u")";
}

std::u16string CTablePageCheck::Describe(std::uint32_t page) {
    PageBuffer buffer;
    if (!m_File.ReadPages(page, 1, &buffer)) return PageText(page) + u" could not be read";
    if (std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t byte) { return byte == 0; }))
        return PageText(page) + u" is blank";
    const PageHeader header = DecodePageHeader(buffer.data());
    if (header.nPageId != page)
        return PageText(page) + u" holds page " + DecimalText(header.nPageId) + u" instead";
    // Every page of the file has header version 1.
    if ((header.nWord & 0xFF) != 1) return PageText(page) + u" has a damaged header";
    if (header.nWord != page::kDataPage && header.nWord != page::kIndexPage)
        return PageText(page) + u" is no data page (page type " + DecimalText(header.nWord >> 8) +
               u")";
    return PageText(page) + u" belongs to another table (object id " +
           DecimalText(header.nObjectId) + u", index id " + DecimalText(header.nIndexId) + u")";
}

TableDamage CTablePageCheck::GetDamage() const {
    TableDamage damage = m_Damage;
    if (m_nPagesUnnamed != 0)
        damage.details.push_back(u"and " + DecimalText(m_nPagesUnnamed) +
                                 u" more pages like these");
    return damage;
}
