#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "DataFile.h"

// Whether pages are in use, as the file's PFS pages record it. Asked only about the few pages
// that are not what their list promised, so one PFS page is kept at a time: a table's pages
// are asked about in file order.
class CPageAllocation {
public:
    explicit CPageAllocation(CDataFile& file) : m_File(file) {}

    // The PFS page that records a page's state.
    static std::uint32_t PfsPageOf(std::uint32_t page);
    // True when the page is allocated, false when it is not; none when its PFS page cannot be
    // read (outside the file, not this page, no PFS page, or failing its own checks).
    std::optional<bool> IsAllocated(std::uint32_t page);
    // What is wrong with the first of the file's PFS pages that cannot be read, in words, and
    // how many more there are; empty when every PFS page within the file is sound.
    std::u16string DescribeDamagedPfsPages();

private:
    // Reads a PFS page into m_Held; false, with why in words, when it cannot be read.
    bool ReadPfsPage(std::uint32_t pfs, std::u16string* why);

    CDataFile& m_File;
    // The PFS page held, or none yet.
    std::optional<std::uint32_t> m_nHeld;
    PageBuffer m_Held;
    std::unordered_set<std::uint32_t> m_Unreadable;
};
