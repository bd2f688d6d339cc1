#pragma once

#include <cstddef>
#include <cstdint>

// A data record on a data page, as the decoder reads it (offsets from the record start).
namespace data_record {

constexpr std::size_t kStatus = 0;          // status bits A and B
constexpr std::size_t kFixedPartEnd = 2;    // offset of the column-count word
constexpr std::size_t kFixedPartStart = 4;  // first byte of the fixed-length values

// Status bits A: bits 1-3 the record type, then what the record carries.
constexpr std::uint16_t kTypeMask = 0x000E;
constexpr std::uint16_t kTypePrimary = 0x0000;
constexpr std::uint16_t kTypeForwarded = 0x0002;
constexpr std::uint16_t kTypeForwardingStub = 0x0004;
constexpr std::uint16_t kTypeGhostData = 0x000C;
constexpr std::uint16_t kHasNullBitmap = 0x0010;
constexpr std::uint16_t kHasVariableColumns = 0x0020;
// SQL Server 2005 and later put a 14-byte versioning tag after a record that has one.
constexpr std::uint16_t kHasVersioningTag = 0x0040;
// Bits no data record sets: bit 0 and bit 7 of status bits A, and of status bits B (the second
// byte) all but the one marking a ghost of a forwarded record, which only 2005 and later write.
constexpr std::uint16_t kUnusedStatusBits = 0xFD81;
constexpr std::uint16_t kGhostForwarded = 0x0200;

// Variable-column end offsets: bit 15 marks a complex column (a value kept off the row).
constexpr std::uint16_t kComplexColumn = 0x8000;
constexpr std::uint16_t kEndOffsetMask = 0x1FFF;

// Only primary and forwarded records hold rows. Ghosts (with or without a version tag),
// forwarding stubs, index records and LOB fragments do not.
constexpr bool HoldsRow(std::uint16_t status) {
    const std::uint16_t type = status & kTypeMask;
    return type == kTypePrimary || type == kTypeForwarded;
}

}  // namespace data_record

// A LOB record on a text page, reached through a text pointer or an in-row root.
namespace lob_record {

constexpr std::size_t kLength = 2;      // 16-bit record length
constexpr std::size_t kBlobId = 4;      // 64-bit id of the value the record is a piece of
constexpr std::size_t kType = 12;       // 16-bit LOB record type
constexpr std::size_t kSmallSize = 14;  // small root: byte count of its data
constexpr std::size_t kSmallData = 20;
constexpr std::size_t kData = 14;  // data record: L - 14 bytes of data
constexpr std::size_t kChildCount = 16;
constexpr std::size_t kInternalChildren = 20;  // 16-byte text pointers
constexpr std::size_t kInternalChildSize = 16;
constexpr std::size_t kLargeRootChildren = 24;  // 12-byte root entries
constexpr std::size_t kLargeRootChildSize = 12;
// A node's child entry begins with where the child's part of the value ends (32-bit), counted
// from the node's first byte of value.
constexpr std::size_t kChildEndOffset = 0;

constexpr std::uint16_t kSmallRoot = 0;
constexpr std::uint16_t kInternal = 2;
constexpr std::uint16_t kDataRecord = 3;
constexpr std::uint16_t kLargeRoot = 4;
constexpr std::uint16_t kLargeRootYukon = 5;

// Text pointer: page number at 8, file number at 12 (ignored), slot at 14.
constexpr std::size_t kTextPointerSize = 16;
constexpr std::size_t kPointerPage = 8;
constexpr std::size_t kPointerSlot = 14;
// In-row root of a complex column: a 12-byte head, then 12-byte root entries, each a text
// pointer without its first four bytes.
constexpr std::size_t kRootEntrySize = 12;
constexpr std::size_t kRootEntryPointerOffset = 4;
// The in-row root of a text, ntext or image value kept in a "text in row" table's row holds one
// to five links (24 to 72 bytes), as many as the row had room for.
constexpr std::size_t kInRowRootMinLinks = 1;
constexpr std::size_t kInRowRootMaxLinks = 5;

}  // namespace lob_record
