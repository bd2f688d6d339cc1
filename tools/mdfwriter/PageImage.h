#pragma once

#include <array>
#include <cstdint>

#include "Bytes.h"
#include "MdfFormat.h"
#include "PageFormat.h"
#include "PageVerification.h"

namespace mdfw {

// Page types as SQL Server numbers them in the header's second byte.
enum class PageType : std::uint8_t {
    Data = 1,
    Index = 2,
    TextMix = 3,
    TextTree = 4,
    Gam = 8,
    Sgam = 9,
    Iam = 10,
    Pfs = 11,
    Boot = 13,
    FileHeader = 15,
    Dcm = 16,
    Bcm = 17,
};

// One 8192-byte page under construction: header fields, records with their slot array, and at
// the end the protection SQL Server writes (torn bits for 2000, a checksum for 2005/2008).
class CPageImage {
public:
    CPageImage(std::uint32_t pageId, PageType type);

    std::uint32_t GetPageId() const { return m_nPageId; }
    void SetObject(std::uint32_t objectId, std::uint16_t indexId);
    void SetPrev(std::uint32_t page);
    void SetNext(std::uint32_t page);
    void SetLevel(std::uint8_t level) { m_Page[3] = level; }
    // The fixed-length part of the records on the page (pminlen).
    void SetMinLength(std::uint16_t length);
    void SetLsn(std::uint32_t file, std::uint32_t offset, std::uint16_t slot);

    std::uint16_t GetSlotCount() const { return m_nSlots; }
    // Counts one more ghost record on the page, in its header as SQL Server does.
    void CountGhost();
    std::uint16_t GetGhostCount() const;
    // Room for one more record of this size with its slot entry.
    bool Fits(std::size_t recordSize) const;
    std::size_t GetFreeBytes() const;
    // Appends the record and a slot entry for it; returns the slot number.
    std::uint16_t AddRecord(const Bytes& record);
    // A record at a fixed offset (IAM pages keep theirs in place); returns the slot number.
    std::uint16_t PutRecordAt(std::uint16_t offset, const Bytes& record);
    std::uint8_t* Data() { return m_Page.data(); }
    const std::uint8_t* Data() const { return m_Page.data(); }

    // Fills the free-space fields and applies the format's page protection; the page is final.
    void Seal(MdfFormat format);

private:
    std::array<std::uint8_t, page::kSize> m_Page{};
    std::uint32_t m_nPageId;
    std::uint16_t m_nFreeData = page::kHeaderSize;
    std::uint16_t m_nSlots = 0;
};

// Moves the low two bits of the last byte of sectors 1 to 15 into the torn-bits word and puts
// the write pattern in their place, as a torn-page-protected write does.
void ApplyTornBits(std::uint8_t* page, std::uint32_t pattern);

}  // namespace mdfw
