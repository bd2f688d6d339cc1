#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BackgroundJob.h"
#include "DataFile.h"
#include "PageList.h"

// Reads the pages of a page list in the list's order with one read call for each run of
// consecutive listed pages (up to kRunPages at a time), instead of one call per page. Each page
// is still checked to name its own number. The list is walked in order, each page asked for
// once; a page asked for out of that order is read alone.
//
// While the caller decodes a run, the run the list names next is read on a thread of its own,
// through a handle of its own, so that the kernel's copy of the pages overlaps the decoding.
// It is taken only when that is the run asked for next, and then treated as if read at that
// moment: the same pages, the same checks, and the page-read observer told on this thread.
//
// CDataFile's own read-ahead stays for the readers without a list: it can only guess, from pages
// asked for in file order, and reads on the caller's thread. Here the list says what comes next,
// so no page outside it is read and the next run is read while this one is decoded.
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
    // Takes the run read ahead into the buffers when it is the one from page on, count pages
    // long; false when it is not (or none was read ahead).
    bool TakeRunReadAhead(std::uint32_t page, std::uint32_t count);
    // Starts reading the run of listed pages that follows the loaded one, if any.
    void ReadAhead();

    CDataFile& m_File;
    const CPageList& m_Pages;
    // The list's run that held the last page asked for; size() when that page was not listed.
    std::size_t m_nListRun = 0;
    std::vector<PageBuffer> m_Buffers;
    std::uint32_t m_nFirst = 0;
    std::uint32_t m_nCount = 0;
    // False when the run could not be read whole: its pages are then read one by one.
    bool m_bRunRead = false;

    // The run being read ahead: m_nAheadCount pages (0: none) from m_nAheadFirst on.
    CDataFile m_AheadFile;
    std::vector<PageBuffer> m_AheadBuffers;
    std::uint32_t m_nAheadFirst = 0;
    std::uint32_t m_nAheadCount = 0;
    // Started by the first run read ahead, so that a table of one run costs no thread. Last:
    // it ends, its read done, before the buffers and the handle it uses go.
    std::unique_ptr<CBackgroundJob> m_pReader;
};
