#include "PageAllocation.h"

#include "EngineFlags.h"
#include "PageVerification.h"

std::uint32_t CPageAllocation::PfsPageOf(std::uint32_t page) {
    const std::uint32_t first = page / page::kPfsInterval * page::kPfsInterval;
    // Page 0 is the file header: the first interval's PFS page is page 1.
    return first == 0 ? 1 : first;
}

std::optional<bool> CPageAllocation::IsAllocated(std::uint32_t page) {
    const std::uint32_t pfs = PfsPageOf(page);
    if (m_Unreadable.contains(pfs)) return std::nullopt;
    if (m_nHeld != pfs) {
        PageHeader header;
        // Torn-page bits touch only the two low bits of a byte, not the allocated bit: the
        // page is read as it stands. A PFS page failing its own checks is as good as unread.
        if (!m_File.ReadPage(pfs, m_Held, header) || header.nWord != page::kPfsPage ||
            VerifyPage(m_Held, g_bFileVersion2005) != PageVerdict::Sound) {
            m_nHeld.reset();
            m_Unreadable.insert(pfs);
            return std::nullopt;
        }
        m_nHeld = pfs;
    }
    return (m_Held[page::kPfsBytes + page % page::kPfsInterval] & page::kPfsAllocated) != 0;
}
