#include "PageRunReader.h"

#include <algorithm>

PageBuffer* CPageRunReader::Read(std::uint32_t page, PageHeader& header) {
    if (page < m_nFirst || page - m_nFirst >= m_nCount) LoadRun(page);
    PageBuffer& buffer = m_Buffers[page - m_nFirst];
    // A run that cannot be read whole is taken page by page: what can be read counts.
    const bool read = m_bRunRead ? DecodeOwnPageHeader(page, buffer, header)
                                 : m_File.ReadPage(page, buffer, header);
    return read ? &buffer : nullptr;
}

void CPageRunReader::LoadRun(std::uint32_t page) {
    const std::vector<CPageList::Run>& runs = m_Pages.GetRuns();
    auto holds = [page](const CPageList::Run& run) {
        return page >= run.nFirst && page - run.nFirst < run.nCount;
    };
    while (m_nListRun < runs.size() && !holds(runs[m_nListRun]))
        ++m_nListRun;
    std::uint32_t count = 1;
    if (m_nListRun < runs.size()) {
        const CPageList::Run& run = runs[m_nListRun];
        count = std::min(kRunPages, run.nCount - (page - run.nFirst));
    } else {
        m_nListRun = 0;  // asked out of order: the next search starts over
    }
    if (m_Buffers.size() < count) m_Buffers.resize(count);
    m_nFirst = page;
    m_nCount = count;
    m_bRunRead = m_File.ReadPages(page, count, m_Buffers.data());
}
