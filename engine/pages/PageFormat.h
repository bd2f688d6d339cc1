#pragma once

#include <cstddef>
#include <cstdint>

// The layout of a SQL Server data-file page, as far as the engine reads it (both formats).
namespace page {

constexpr std::size_t kSize = 8192;
constexpr std::size_t kHeaderSize = 96;

// Header fields (offsets from the page start; little-endian).
constexpr std::size_t kHeaderVersion = 0;  // read with the page type as one 16-bit word
constexpr std::size_t kFlags = 4;          // 16-bit
constexpr std::size_t kIndexId = 6;        // 16-bit; 256 and above on user allocation units
constexpr std::size_t kPrevPage = 8;       // first 4 bytes of the 6-byte previous-page pointer
constexpr std::size_t kNextPage = 16;      // first 4 bytes of the 6-byte next-page pointer
constexpr std::size_t kSlotCount = 22;     // 16-bit unsigned
constexpr std::size_t kObjectId = 24;      // 32-bit owner object (2000) or allocation unit part
constexpr std::size_t kFreeData = 30;      // 16-bit offset where the page's records end
constexpr std::size_t kPageId = 32;        // the page's own number; another value: not our page
constexpr std::size_t kGhostCount = 58;    // 16-bit: how many ghost records the page holds
constexpr std::size_t kTornBits = 60;      // 32-bit

// Header flags: the torn-bits word is in force; the same word holds the page's checksum.
constexpr std::uint16_t kFlagTornBits = 0x0100;
constexpr std::uint16_t kFlagChecksum = 0x0200;

// Header word = header version | page type << 8.
constexpr std::uint16_t kDataPage = 0x0101;
constexpr std::uint16_t kIndexPage = 0x0201;
constexpr std::uint16_t kLobPage = 0x0301;
constexpr std::uint16_t kLobPage2 = 0x0401;
constexpr std::uint16_t kIamPage = 0x0A01;
constexpr std::uint16_t kPfsPage = 0x0B01;

// A PFS page keeps one byte per page for the kPfsInterval pages from its own number on (from
// page 0 for the first one, page 1); bit kPfsAllocated of the byte: the page is in use.
constexpr std::uint32_t kPfsInterval = 8088;
constexpr std::size_t kPfsBytes = 100;
constexpr std::uint8_t kPfsAllocated = 0x40;

// Byte offset of slot i's 16-bit record offset; slots are stored backwards from the page end.
constexpr std::size_t SlotEntryOffset(std::size_t slot) {
    return kSize - 2 * (slot + 1);
}
// A slot's record offset is usable when it lies after the header and inside the page.
constexpr bool IsRecordOffset(std::uint32_t offset) {
    return offset >= kHeaderSize && offset < kSize;
}

constexpr std::uint64_t PageOffset(std::uint32_t page) {
    return std::uint64_t{page} * kSize;
}

}  // namespace page
