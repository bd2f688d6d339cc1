#include "PageAllocation.h"

#include "EngineFlags.h"
#include "PageVerification.h"
#include "TextUtil.h"

std::uint32_t CPageAllocation::PfsPageOf(std::uint32_t page) {
    const std::uint32_t first = page / page::kPfsInterval * page::kPfsInterval;
    // Page 0 is the file header: the first interval's PFS page is page 1.
    return first == 0 ? 1 : first;
}

bool CPageAllocation::ReadPfsPage(std::uint32_t pfs, std::u16string* why) {
    const std::u16string name = u"its allocation page (PFS) " + DecimalText(pfs);
    PageHeader header;
    m_nHeld.reset();
    // Torn-page bits touch only the two low bits of a byte, not the allocated bit: the page is
    // read as it stands. A PFS page failing its own checks is as good as unread.
    if (!m_File.ReadPage(pfs, m_Held, header) || header.nWord != page::kPfsPage) {
        if (why) *why = name + u" could not be read";
        return false;
    }
    switch (VerifyPage(m_Held, g_bFileVersion2005)) {
        case PageVerdict::Sound:
            m_nHeld = pfs;
            return true;
        case PageVerdict::ChecksumFailed:
            if (why) *why = name + u" fails its checksum";
            return false;
        case PageVerdict::Torn:
            if (why) *why = name + u" was torn in writing";
            return false;
    }
    return false;
}

std::optional<bool> CPageAllocation::IsAllocated(std::uint32_t page) {
    const std::uint32_t pfs = PfsPageOf(page);
    if (m_Unreadable.contains(pfs)) return std::nullopt;
    if (m_nHeld != pfs && !ReadPfsPage(pfs, nullptr)) {
        m_Unreadable.insert(pfs);
        return std::nullopt;
    }
    return (m_Held[page::kPfsBytes + page % page::kPfsInterval] & page::kPfsAllocated) != 0;
}

std::u16string CPageAllocation::DescribeDamagedPfsPages() {
    std::u16string first;
    std::uint64_t more = 0;
    for (std::uint64_t at = 0; at < m_File.GetPageCount(); at += page::kPfsInterval) {
        const std::uint32_t pfs = PfsPageOf(static_cast<std::uint32_t>(at));
        if (!m_File.HoldsPage(pfs)) break;
        std::u16string why;
        if (ReadPfsPage(pfs, &why)) continue;
        if (first.empty())
            first = std::move(why);
        else
            ++more;
    }
    if (more != 0) first += u" (and " + DecimalText(more) + u" more PFS pages)";
    return first;
}
