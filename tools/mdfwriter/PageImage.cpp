#include "PageImage.h"

#include <algorithm>
#include <stdexcept>

namespace mdfw {
namespace {

// Header fields the engine's reader does not name.
constexpr std::size_t kType = 1;
constexpr std::size_t kMinLength = 14;
constexpr std::size_t kFreeCount = 28;
constexpr std::size_t kFreeData = 30;
constexpr std::size_t kLsn = 40;

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kSectors = page::kSize / kSectorSize;

}  // namespace

CPageImage::CPageImage(std::uint32_t pageId, PageType type) : m_nPageId(pageId) {
    m_Page[page::kHeaderVersion] = 1;
    m_Page[kType] = static_cast<std::uint8_t>(type);
    PutLE(&m_Page[page::kPageId], pageId, 4);
    PutLE(&m_Page[page::kPageId + 4], 1, 2);
    SetLsn(1, 16, 1);
}

void CPageImage::SetObject(std::uint32_t objectId, std::uint16_t indexId) {
    PutLE(&m_Page[page::kObjectId], objectId, 4);
    PutLE(&m_Page[page::kIndexId], indexId, 2);
}

void CPageImage::SetPrev(std::uint32_t p) {
    PutLE(&m_Page[page::kPrevPage], p, 4);
    PutLE(&m_Page[page::kPrevPage + 4], p == 0 ? 0 : 1, 2);
}

void CPageImage::SetNext(std::uint32_t p) {
    PutLE(&m_Page[page::kNextPage], p, 4);
    PutLE(&m_Page[page::kNextPage + 4], p == 0 ? 0 : 1, 2);
}

void CPageImage::SetMinLength(std::uint16_t length) {
    PutLE(&m_Page[kMinLength], length, 2);
}

void CPageImage::SetLsn(std::uint32_t file, std::uint32_t offset, std::uint16_t slot) {
    PutLE(&m_Page[kLsn], file, 4);
    PutLE(&m_Page[kLsn + 4], offset, 4);
    PutLE(&m_Page[kLsn + 8], slot, 2);
}

void CPageImage::CountGhost() {
    PutLE(&m_Page[page::kGhostCount], GetGhostCount() + 1u, 2);
}

std::uint16_t CPageImage::GetGhostCount() const {
    return static_cast<std::uint16_t>(m_Page[page::kGhostCount] |
                                      m_Page[page::kGhostCount + 1] << 8);
}

std::size_t CPageImage::GetFreeBytes() const {
    const std::size_t slotArray = 2 * std::size_t{m_nSlots};
    return page::kSize - slotArray - m_nFreeData;
}

bool CPageImage::Fits(std::size_t recordSize) const {
    return recordSize + 2 <= GetFreeBytes();
}

std::uint16_t CPageImage::AddRecord(const Bytes& record) {
    if (!Fits(record.size())) throw std::length_error("record does not fit the page");
    return PutRecordAt(m_nFreeData, record);
}

std::uint16_t CPageImage::PutRecordAt(std::uint16_t offset, const Bytes& record) {
    if (offset < page::kHeaderSize ||
        offset + record.size() > page::SlotEntryOffset(std::size_t{m_nSlots}))
        throw std::length_error("record does not fit the page");
    std::copy(record.begin(), record.end(), m_Page.begin() + offset);
    const std::uint16_t slot = m_nSlots++;
    PutLE(&m_Page[page::SlotEntryOffset(slot)], offset, 2);
    PutLE(&m_Page[page::kSlotCount], m_nSlots, 2);
    m_nFreeData =
        std::max<std::uint16_t>(m_nFreeData, static_cast<std::uint16_t>(offset + record.size()));
    return slot;
}

void CPageImage::Seal(MdfFormat format) {
    PutLE(&m_Page[kFreeData], m_nFreeData, 2);
    PutLE(&m_Page[kFreeCount], GetFreeBytes(), 2);
    std::uint16_t flags =
        static_cast<std::uint16_t>(m_Page[page::kFlags] | m_Page[page::kFlags + 1] << 8);
    PutLE(&m_Page[page::kTornBits], 0, 4);
    if (format == MdfFormat::Sql2000) {
        flags |= page::kFlagTornBits;
        PutLE(&m_Page[page::kFlags], flags, 2);
        // Alternate the write pattern between pages, as successive writes do.
        ApplyTornBits(m_Page.data(), (m_nPageId & 1) ? 2u : 1u);
    } else {
        flags |= page::kFlagChecksum;
        PutLE(&m_Page[page::kFlags], flags, 2);
        PutLE(&m_Page[page::kTornBits], PageChecksum(m_Page.data()), 4);
    }
}

void ApplyTornBits(std::uint8_t* p, std::uint32_t pattern) {
    std::uint32_t word = pattern & 3;
    for (std::size_t sector = 1; sector < kSectors; ++sector) {
        std::uint8_t& last = p[sector * kSectorSize + kSectorSize - 1];
        word |= std::uint32_t{last & 3u} << (2 * sector);
        last = static_cast<std::uint8_t>((last & 0xFC) | (pattern & 3));
    }
    PutLE(p + page::kTornBits, word, 4);
}

}  // namespace mdfw
