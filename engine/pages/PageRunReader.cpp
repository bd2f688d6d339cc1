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
    if (m_nListRun >= runs.size()) m_nListRun = 0;  // asked out of order: the search starts over
    while (m_nListRun < runs.size() && !holds(runs[m_nListRun]))
        ++m_nListRun;
    std::uint32_t count = 1;
    if (m_nListRun < runs.size()) {
        const CPageList::Run& run = runs[m_nListRun];
        count = std::min(kRunPages, run.nCount - (page - run.nFirst));
    }
    m_nFirst = page;
    m_nCount = count;
    if (!TakeRunReadAhead(page, count)) {
        if (m_Buffers.size() < count) m_Buffers.resize(count);
        m_bRunRead = m_File.ReadPages(page, count, m_Buffers.data());
    }
    ReadAhead();
}

bool CPageRunReader::TakeRunReadAhead(std::uint32_t page, std::uint32_t count) {
    if (m_nAheadCount == 0) return false;
    const bool read = m_pReader->Wait().bDone;
    const bool asked = page == m_nAheadFirst && count == m_nAheadCount;
    m_nAheadCount = 0;
    if (!asked) return false;
    m_Buffers.swap(m_AheadBuffers);
    m_bRunRead = read;
    if (read) m_File.ObservePages(page, count, m_Buffers.data());
    return true;
}

void CPageRunReader::ReadAhead() {
    const std::vector<CPageList::Run>& runs = m_Pages.GetRuns();
    if (m_nListRun >= runs.size()) return;
    // The rest of the loaded run's list run, or else the list run after it.
    const CPageList::Run* run = &runs[m_nListRun];
    std::uint64_t first = std::uint64_t{m_nFirst} + m_nCount;
    if (first >= std::uint64_t{run->nFirst} + run->nCount) {
        if (m_nListRun + 1 >= runs.size()) return;
        run = &runs[m_nListRun + 1];
        first = run->nFirst;
    }
    const auto count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kRunPages, std::uint64_t{run->nFirst} + run->nCount - first));
    if (!m_pReader) {
        if (!m_AheadFile.OpenUnobserved(m_File)) return;
        m_pReader = std::make_unique<CBackgroundJob>();
    }
    if (m_AheadBuffers.size() < count) m_AheadBuffers.resize(count);
    const auto from = static_cast<std::uint32_t>(first);
    // A run not read ahead is read when it is asked for.
    if (!m_pReader->Start([this, from, count] {
            return m_AheadFile.ReadPages(from, count, m_AheadBuffers.data());
        }))
        return;
    m_nAheadFirst = from;
    m_nAheadCount = count;
}
