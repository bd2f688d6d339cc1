#pragma once

#include <cstddef>

// The two records of an IAM page that the engine reads.
namespace iam {

// Slot-0 record: the mapped interval's start page, then eight single-page entries.
constexpr std::size_t kStartPage = 40;    // 4-byte page number, then a 2-byte file number
constexpr std::size_t kSinglePages = 46;  // eight entries of 6 bytes: page, file number
constexpr std::size_t kSinglePageEntries = 8;
constexpr std::size_t kSinglePageEntrySize = 6;

// Slot-1 record: its fixed length, then the extent bitmap (bit k of byte j: extent 8j + k).
constexpr std::size_t kBitmapLength = 2;
constexpr std::size_t kBitmap = 4;

constexpr std::size_t kPagesPerExtent = 8;
// Pages one bitmap byte maps (8 extents of 8 pages).
constexpr std::size_t kPagesPerBitmapByte = 64;

}  // namespace iam
