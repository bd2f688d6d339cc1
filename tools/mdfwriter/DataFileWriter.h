#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "MdfFormat.h"
#include "PageImage.h"

namespace mdfw {

// The pages of one allocation unit (SQL Server 2000: of one object and index id) and what its
// IAM pages will say about them: the first eight pages come one by one from mixed extents,
// later pages from extents of its own.
struct AllocationUnit {
    std::uint32_t nHeaderObjectId = 0;  // the page header's object id
    std::uint16_t nHeaderIndexId = 0;   // the page header's index id
    std::vector<std::uint32_t> singlePages;
    std::vector<std::uint32_t> extents;  // extent numbers (first page / 8)
    std::uint32_t nPageCount = 0;
    std::uint32_t nFirstPage = 0;
    std::uint32_t nFirstIam = 0;
    std::uint8_t nUsedInExtent = 8;
};

// A primary data file written page by page at page number × 8192. Pages are written as soon as
// they are final, so memory stays bounded however large the file grows; what stays in memory
// is one byte of allocation state per page and the extent lists of the allocation units.
class CDataFileWriter {
public:
    CDataFileWriter(MdfFormat format, const std::filesystem::path& path);
    ~CDataFileWriter();
    CDataFileWriter(const CDataFileWriter&) = delete;
    CDataFileWriter& operator=(const CDataFileWriter&) = delete;

    MdfFormat GetFormat() const { return m_Format; }
    AllocationUnit& NewAllocationUnit(std::uint32_t headerObjectId, std::uint16_t headerIndexId);
    std::vector<std::unique_ptr<AllocationUnit>>& GetAllocationUnits() { return m_Units; }

    std::uint32_t AllocatePage(AllocationUnit& unit);
    // A page of its own for an IAM page (allocation pages are not listed in any IAM).
    std::uint32_t AllocateIamPage();
    // Seals the page and writes it; the allocation state remembers how full it is.
    void WritePage(CPageImage& page);

    // Gives every allocation unit with pages its IAM chain (one IAM page per 4 GB interval).
    void WriteIamPages();
    // Writes the file header, the boot page and the PFS, GAM and SGAM pages, and sets the file
    // length; firstSysIndexes is the page the boot page names for the catalog's root table.
    void Finish(std::uint32_t firstSysIndexes);

    std::uint32_t GetPageCount() const { return static_cast<std::uint32_t>(m_Pfs.size()); }

private:
    std::uint32_t NextMixedPage();
    std::uint32_t NewUniformExtent();
    bool IsReservedPage(std::uint32_t page) const;
    bool ExtentHasReservedPage(std::uint32_t extent) const;
    void MarkPage(std::uint32_t page, std::uint8_t state);
    void WriteAllocationPages();
    void WriteRaw(std::uint32_t page, const std::uint8_t* bytes);

    MdfFormat m_Format;
    std::ofstream m_File;
    std::vector<std::unique_ptr<AllocationUnit>> m_Units;
    std::vector<std::uint8_t> m_Pfs;  // one PFS byte per page
    std::vector<bool> m_MixedExtent;
    // SQL Server creates a database's system tables first, and their first pages are single
    // pages of mixed extents: so mixed extents come from the front of the file, up to this
    // many, and uniform extents after them.
    static constexpr std::uint32_t kFrontMixedExtents = 64;
    std::uint32_t m_nNextFrontExtent = 2;
    std::uint32_t m_nNextExtent = kFrontMixedExtents + 1;
    std::uint32_t m_nMixedExtent = 1;
    std::uint32_t m_nMixedNext = 8;
    std::uint32_t m_nLsn = 1;
};

}  // namespace mdfw
