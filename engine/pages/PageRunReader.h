#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataFile.h"
#include "PageList.h"

// Reads the pages of a page list in the list's order with one read call for each run of
// consecutive listed pages (up to kRunPages at a time), instead of one call per page. Each page
// is still checked to name its own number. The list is walked in order, each page asked for
// once; a page asked for out of that order is read alone.
class CPageRunReader {
public:
    static constexpr std::uint32_t kRunPages = 64;  // 512 KiB

    CPageRunReader(CDataFile& file, const CPageList& pages) : m_File(file), m_Pages(pages) {}

    // The page, which the caller may change in place until its next call; nullptr when it
    // cannot be read or is not this page.
    PageBuffer* Read(std::uint32_t page, PageHeader& header);

private:
    // Reads the run of listed pages that starts at page into the buffers.
    void LoadRun(std::uint32_t page);

    CDataFile& m_File;
    const CPageList& m_Pages;
    // The list's run that held the last page asked for.
    std::size_t m_nListRun = 0;
    std::vector<PageBuffer> m_Buffers;
    std::uint32_t m_nFirst = 0;
    std::uint32_t m_nCount = 0;
    // False when the run could not be read whole: its pages are then read one by one.
    bool m_bRunRead = false;
};
