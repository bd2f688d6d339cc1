#include "RecordStructure.h"

#include "DataRecord.h"
#include "PageFormat.h"

namespace {
// A forwarding stub: its status byte, then the 8-byte address of the row it stands for.
constexpr std::size_t kForwardingStubSize = 9;
// SQL Server 2005 and later put a 14-byte versioning tag after a record that has one.
constexpr std::uint8_t kHasVersioningTag = 0x40;
constexpr std::size_t kVersioningTagSize = 14;
// No record is longer than a page: end offsets never use bits 13 and 14.
constexpr std::uint16_t kUnusedEndOffsetBits = 0x6000;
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
        record.bReadable = record.nEnd <= recordsEnd;
        return record;
    }
    // Index records, LOB fragments, index ghosts and version ghosts (the 15-byte ghosts of index
    // records that SQL Server 2005 and later keep) stand on other pages than data pages.
    if (type != kTypePrimary && type != kTypeForwarded && type != kTypeGhostData) return record;

    const std::size_t f = page.U16Or(r + kFixedPartEnd);
    if (f < kFixedPartStart || r + f + 2 > recordsEnd) return record;
    const std::size_t n = page.U16Or(r + f);
    const std::size_t m = (n + 7) / 8;
    std::size_t end = f + 2 + m;
    if (n == 0 || r + end > recordsEnd) return record;
    std::size_t t = 0;
    if (status & kHasVariableColumns) {
        t = page.U16Or(r + end);
        // A forwarded record keeps the address of its stub as one more variable column.
        const std::size_t most = type == kTypeForwarded ? n + 1 : n;
        const std::size_t offsets = end + 2;
        if (t > most || r + offsets + 2 * t > recordsEnd) return record;
        end = offsets + 2 * t;
        for (std::size_t k = 0; k < t; ++k) {
            const std::uint16_t columnEnd = page.U16Or(r + offsets + 2 * k);
            const std::size_t at = columnEnd & kEndOffsetMask;
            if ((columnEnd & kUnusedEndOffsetBits) != 0 || at < end) return record;
            end = at;
        }
    }
    if (version2005 && (status & kHasVersioningTag)) end += kVersioningTagSize;
    if (r + end > recordsEnd) return record;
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
