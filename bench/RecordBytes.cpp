#include "RecordBytes.h"

#include <algorithm>
#include <cstdint>

#include "ByteReader.h"
#include "DataRecord.h"
#include "PageFormat.h"
#include "PageVerification.h"

namespace {
class CPageBytes {
public:
    explicit CPageBytes(std::vector<RecordByte>& out) : m_Out(out) {}
    // Bytes [from, to) of the page as one part; nothing past the page.
    void Add(std::size_t from, std::size_t to, const char* part, bool value = false) {
        for (std::size_t at = from; at < to && at < page::kSize; ++at)
            m_Out.push_back({at, part, value});
    }

private:
    std::vector<RecordByte>& m_Out;
};

void DataRecordBytes(const ByteReader& page, std::size_t r, bool version2005, CPageBytes& out) {
    using namespace data_record;
    std::uint8_t status = 0;
    page.U8(r, status);
    const std::uint16_t type = status & kTypeMask;
    if (type == kTypeForwardingStub) {
        out.Add(r, r + 1, "status");
        out.Add(r + 1, r + 9, "forwarding address");
        return;
    }
    out.Add(r, r + 2, "status");
    const std::size_t f = page.U16Or(r + kFixedPartEnd);
    out.Add(r + 2, r + 4, "fixed-part end");
    if (f < kFixedPartStart || r + f + 2 > page::kSize) return;
    out.Add(r + kFixedPartStart, r + f, "fixed values", true);
    const std::size_t n = page.U16Or(r + f);
    out.Add(r + f, r + f + 2, "column count");
    const std::size_t m = (n + 7) / 8;
    out.Add(r + f + 2, r + f + 2 + m, "null bitmap");
    std::size_t end = f + 2 + m;
    if (status & kHasVariableColumns) {
        const std::size_t t = page.U16Or(r + end);
        out.Add(r + end, r + end + 2, "variable-column count");
        const std::size_t offsets = end + 2;
        out.Add(r + offsets, r + offsets + 2 * t, "end offsets");
        std::size_t start = offsets + 2 * t;
        for (std::size_t k = 0; k < t && r + offsets + 2 * k + 2 <= page::kSize; ++k) {
            const std::uint16_t columnEnd = page.U16Or(r + offsets + 2 * k);
            const std::size_t stop = columnEnd & kEndOffsetMask;
            if (stop < start) break;
            // A value kept off the row leaves only its pointer in the record.
            if (columnEnd & kComplexColumn)
                out.Add(r + start, r + stop, version2005 ? "off-row root" : "text pointer");
            else
                out.Add(r + start, r + stop, "variable values", true);
            start = stop;
        }
        end = start;
    }
    if (version2005 && (status & 0x40)) out.Add(r + end, r + end + 14, "versioning tag");
}

void LobRecordBytes(const ByteReader& page, std::size_t q, CPageBytes& out) {
    using namespace lob_record;
    out.Add(q, q + 2, "LOB status");
    out.Add(q + kLength, q + kLength + 2, "LOB length");
    out.Add(q + 4, q + kType, "LOB blob id");
    out.Add(q + kType, q + kType + 2, "LOB type");
    const std::uint16_t type = page.U16Or(q + kType);
    const std::uint16_t children = page.U16Or(q + kChildCount);
    switch (type) {
        case kSmallRoot:
            out.Add(q + kSmallSize, q + kSmallData, "LOB size");
            out.Add(q + kSmallData, q + kSmallData + page.U16Or(q + kSmallSize), "LOB data", true);
            break;
        case kDataRecord:
            out.Add(q + kData, q + page.U16Or(q + kLength), "LOB data", true);
            break;
        case kInternal:
            out.Add(q + 14, q + kInternalChildren, "LOB node head");
            out.Add(q + kInternalChildren, q + kInternalChildren + kInternalChildSize * children,
                    "LOB links");
            break;
        case kLargeRoot:
        case kLargeRootYukon:
            out.Add(q + 14, q + kLargeRootChildren, "LOB node head");
            out.Add(q + kLargeRootChildren, q + kLargeRootChildren + kLargeRootChildSize * children,
                    "LOB links");
            break;
        default:
            break;
    }
}
}  // namespace

std::vector<std::vector<RecordByte>> RecordBytesOfPage(const unsigned char* stored,
                                                       bool version2005) {
    std::vector<std::vector<RecordByte>> records;
    // The page as SQL Server wrote it: the torn-page bits put back.
    PageBuffer restored;
    std::copy(stored, stored + page::kSize, restored.begin());
    RepairTornPage(restored);
    const ByteReader page(restored);
    const std::uint16_t word = page.U16Or(0);
    if (word != page::kDataPage && word != page::kLobPage && word != page::kLobPage2)
        return records;
    const std::size_t slots = page.U16Or(page::kSlotCount);
    for (std::size_t slot = 0; slot < slots && 2 * (slot + 1) <= page::kSize; ++slot) {
        const std::size_t r = page.U16Or(page::SlotEntryOffset(slot));
        if (!page::IsRecordOffset(static_cast<std::uint32_t>(r))) continue;
        std::vector<RecordByte> bytes;
        CPageBytes out(bytes);
        if (word == page::kDataPage)
            DataRecordBytes(page, r, version2005, out);
        else
            LobRecordBytes(page, r, out);
        if (!bytes.empty()) records.push_back(std::move(bytes));
    }
    return records;
}
