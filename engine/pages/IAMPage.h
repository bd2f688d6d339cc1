#pragma once

#include <cstddef>
#include <cstdint>

// The two records of an IAM page that the engine reads.
namespace iam {

// Slot-0 record, the IAM page's header: its length, the page's place in the chain, the ids of
// what it maps (0 where the server leaves them out), the mapped interval's start page, then
// eight single-page entries.
constexpr std::size_t kRecordLength = 2;  // 16-bit, in both records
constexpr std::size_t kHeaderLength = 94;
constexpr std::size_t kSequence = 4;     // 32-bit: 0 for the chain's first page, then on by one
constexpr std::size_t kObjectId = 32;    // 32-bit
constexpr std::size_t kIndexId = 36;     // 16-bit
constexpr std::size_t kStartPage = 40;    // 4-byte page number, then a 2-byte file number
constexpr std::size_t kSinglePages = 46;  // eight entries of 6 bytes: page, file number
constexpr std::size_t kSinglePageEntries = 8;
constexpr std::size_t kSinglePageEntrySize = 6;

// Slot-1 record: its fixed length, then the extent bitmap (bit k of byte j: extent 8j + k).
constexpr std::size_t kBitmapLength = kRecordLength;
constexpr std::size_t kBitmap = 4;

constexpr std::size_t kPagesPerExtent = 8;
// Pages one bitmap byte maps (8 extents of 8 pages).
constexpr std::size_t kPagesPerBitmapByte = 64;
// The pages one IAM page maps (a GAM interval): its start page is a multiple of this.
constexpr std::uint32_t kIntervalPages = 511232;

}  // namespace iam
