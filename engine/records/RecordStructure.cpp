#include "RecordStructure.h"

#include "DataRecord.h"
#include "PageFormat.h"

namespace {
// A forwarding stub: its status byte, then the 8-byte address of the row it stands for.
constexpr std::size_t kForwardingStubSize = 9;
// A record address: page id, file id (the data file read: not compared), slot.
constexpr std::size_t kAddressPage = 0;
constexpr std::size_t kAddressSlot = 6;
// A forwarded record's last variable column, a complex column of this id followed by the
// address of its stub.
constexpr std::uint16_t kBackPointerId = 1024;
constexpr std::size_t kBackPointerSize = 10;
constexpr std::size_t kBackPointerAddress = 2;
constexpr std::size_t kVersioningTagSize = 14;
// No record is longer than a page: end offsets never use bits 13 and 14.
constexpr std::uint16_t kUnusedEndOffsetBits = 0x6000;

// The record address at offset at of the page.
RecordAddress AddressAt(const ByteReader& page, std::size_t at) {
    return {page.U32Or(at + kAddressPage), page.U16Or(at + kAddressSlot)};
}

// Whether a record's status word (of a record with columns) holds only bits its format and its
// file's version write: every data record has a null bitmap, and SQL Server 2000 writes neither
// versioning tags nor ghosts of forwarded records.
bool StatusWritten(std::uint16_t status, bool version2005) {
    using namespace data_record;
    std::uint16_t unused = kUnusedStatusBits;
    if (!version2005) unused |= kHasVersioningTag | kGhostForwarded;
    return (status & unused) == 0 && (status & kHasNullBitmap) != 0;
}

// The stub a forwarded record's back pointer names, when its last variable column (from start,
// its end offset columnEnd, both from the record's start r) is a back pointer.
std::optional<RecordAddress> BackPointer(const ByteReader& page, std::size_t r, std::size_t start,
                                         std::uint16_t columnEnd) {
    using namespace data_record;
    const std::size_t end = columnEnd & kEndOffsetMask;
    if ((columnEnd & kComplexColumn) == 0 || end - start != kBackPointerSize ||
        page.U16Or(r + start) != kBackPointerId)
        return std::nullopt;
    return AddressAt(page, r + start + kBackPointerAddress);
}
}  // namespace

std::size_t RecordsEnd(const ByteReader& page, std::size_t slotCount) {
    const std::size_t slotArray =
        slotCount < page::kSize / 2 ? page::kSize - 2 * slotCount : page::kHeaderSize;
    const std::size_t freeData = page.U16Or(page::kFreeData);
    return freeData >= page::kHeaderSize && freeData <= slotArray ? freeData : slotArray;
}

RecordStructure ReadRecordStructure(const ByteReader& page, std::size_t r, std::size_t recordsEnd,
                                    bool version2005) {
    using namespace data_record;
    RecordStructure record;
    std::uint8_t status = 0;
    if (r < page::kHeaderSize || !page.U8(r, status)) return record;
    const std::uint16_t type = status & kTypeMask;
    record.bForwarding = type == kTypeForwardingStub || type == kTypeForwarded;
    if (type == kTypeForwardingStub) {
        record.nEnd = r + kForwardingStubSize;
        // A stub's status is one byte: its address follows.
        record.bReadable = record.nEnd <= recordsEnd && (status & kUnusedStatusBits) == 0;
        record.forwardedTo = AddressAt(page, r + 1);
        return record;
    }
    // Index records, LOB fragments, index ghosts and version ghosts (the 15-byte ghosts of index
    // records that SQL Server 2005 and later keep) stand on other pages than data pages.
    if (type != kTypePrimary && type != kTypeForwarded && type != kTypeGhostData) return record;
    if (!StatusWritten(page.U16Or(r + kStatus), version2005)) return record;

    const std::size_t f = page.U16Or(r + kFixedPartEnd);
    if (f < kFixedPartStart || r + f + 2 > recordsEnd) return record;
    const std::size_t n = page.U16Or(r + f);
    const std::size_t m = (n + 7) / 8;
    std::size_t end = f + 2 + m;
    if (n == 0 || r + end > recordsEnd) return record;
    std::size_t t = 0;
    if (status & kHasVariableColumns) {
        t = page.U16Or(r + end);
        // One variable column more than the columns it counts: a forwarded record keeps the
        // address of its stub as one, and SQL Server 2000 leaves a clustered index's uniquifier
        // out of the count (a table of variable columns alone then holds more than it counts).
        const std::size_t most = n + 1;
        const std::size_t offsets = end + 2;
        if (t > most || r + offsets + 2 * t > recordsEnd) return record;
        end = offsets + 2 * t;
        for (std::size_t k = 0; k < t; ++k) {
            const std::uint16_t columnEnd = page.U16Or(r + offsets + 2 * k);
            const std::size_t at = columnEnd & kEndOffsetMask;
            if ((columnEnd & kUnusedEndOffsetBits) != 0 || at < end) return record;
            if (type == kTypeForwarded && k + 1 == t)
                record.backPointer = BackPointer(page, r, end, columnEnd);
            end = at;
        }
    }
    if (version2005 && (status & kHasVersioningTag)) end += kVersioningTagSize;
    // A forwarded record always keeps the address of its stub.
    if (r + end > recordsEnd || (type == kTypeForwarded && !record.backPointer)) return record;
    record.bReadable = true;
    record.bGhost = type == kTypeGhostData;
    record.bHoldsRow = !record.bGhost;
    record.nEnd = r + end;
    record.nFixedEnd = f;
    record.nColumns = n;
    record.nBitmapBytes = m;
    record.nVariableColumns = t;
    return record;
}
