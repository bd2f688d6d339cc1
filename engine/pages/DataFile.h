#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "File64.h"
#include "PageFormat.h"

using PageBuffer = std::array<std::uint8_t, page::kSize>;

// The header fields of a page that the engine uses.
struct PageHeader {
    std::uint16_t nWord = 0;  // header version | page type << 8
    std::uint16_t nFlags = 0;
    std::uint16_t nIndexId = 0;
    std::uint32_t nPrevPage = 0;
    std::uint32_t nNextPage = 0;
    std::uint16_t nSlotCount = 0;
    std::uint32_t nObjectId = 0;
    std::uint32_t nPageId = 0;
    std::uint16_t nGhostCount = 0;
};

PageHeader DecodePageHeader(const std::uint8_t* header);
// Decodes the header of a page read as page number page; false when the page names another
// number than its own.
bool DecodeOwnPageHeader(std::uint32_t page, const PageBuffer& buffer, PageHeader& header);

// Told of every page header read from one data file while it is installed (see
// CPageReadWatch): pages read whole, in runs or header only.
class IPageReadObserver {
public:
    virtual ~IPageReadObserver() = default;
    virtual const std::u16string& GetPath() const = 0;
    // header: the first page::kHeaderSize bytes read at the page's place, unchecked.
    virtual void OnPageRead(std::uint32_t page, const std::uint8_t* header) = 0;
};

// A primary data file read page by page. Only pages that lie wholly within the file and whose
// header names their own page number are pages of this file: unallocated space can hold
// leftover disk contents shaped like page headers, and those are passed over.
class CDataFile {
public:
    bool Open(const std::u16string& path);
    // Opens the file another CDataFile has open, for reads on another thread: its observer is
    // told of none of them, so that it is told only on the parse's thread (ObservePages).
    bool OpenUnobserved(const CDataFile& other);
    void Close();
    bool IsOpen() const { return m_File.IsOpen(); }
    std::uint64_t GetSize() const { return m_File.GetSize(); }
    std::uint32_t GetPageCount() const;
    bool HoldsPage(std::uint32_t page) const {
        return page::PageOffset(page) + page::kSize <= m_File.GetSize();
    }
    // False when the page lies outside the file, cannot be read or is not this page.
    bool ReadHeader(std::uint32_t page, PageHeader& header);
    // As ReadHeader, with the whole page. A page asked for right after the one before it is
    // read with the pages that follow it (up to kReadAheadPages), and those are then taken
    // from memory: LOB pages are mostly read in file order. This serves the readers that follow
    // links from page to page with no list of what comes next (large values, IAM chains, PFS
    // pages); a table's data pages, whose list is known, go through CPageRunReader instead.
    bool ReadPage(std::uint32_t page, PageBuffer& buffer, PageHeader& header);
    // Reads count consecutive pages from first on into out[0 .. count) with one read, as they
    // stand, without checking them; false when they cannot all be read.
    bool ReadPages(std::uint32_t first, std::uint32_t count, PageBuffer* out);
    // Tells the observer of count consecutive pages read through another CDataFile.
    void ObservePages(std::uint32_t first, std::uint32_t count, const PageBuffer* pages) const;

    static constexpr std::uint32_t kReadAheadPages = 64;  // 512 KiB

private:
    friend class CPageReadWatch;
    // The observer of the data file being parsed; files opened on another path ignore it.
    static IPageReadObserver* s_pObserver;
    void Observe(std::uint32_t page, const std::uint8_t* header) const {
        if (m_pObserver && m_pObserver == s_pObserver) m_pObserver->OnPageRead(page, header);
    }

    // Reads the pages from page on into the read-ahead buffer; false when they cannot be read.
    bool ReadAhead(std::uint32_t page);

    CFile64 m_File;
    std::u16string m_strPath;
    IPageReadObserver* m_pObserver = nullptr;
    std::vector<PageBuffer> m_Ahead;
    std::uint32_t m_nAheadFirst = 0;
    std::uint32_t m_nAheadCount = 0;
    // The page after the one ReadPage was last asked for.
    std::uint64_t m_nNextPage = UINT64_MAX;
};

// Installs an observer of every page header read from its data file for as long as it lives.
// The engine parses on one thread, which alone tells the observer (pages read on another
// thread go through an unobserved handle), so one observer at a time is all there is.
class CPageReadWatch {
public:
    explicit CPageReadWatch(IPageReadObserver& observer) { CDataFile::s_pObserver = &observer; }
    ~CPageReadWatch() { CDataFile::s_pObserver = nullptr; }
    CPageReadWatch(const CPageReadWatch&) = delete;
    CPageReadWatch& operator=(const CPageReadWatch&) = delete;
};
