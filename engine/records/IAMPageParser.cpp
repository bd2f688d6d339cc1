#include "IAMPageParser.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "ByteReader.h"
#include "EngineFlags.h"
#include "IAMPage.h"
#include "PageVerification.h"
#include "ParseReport.h"
#include "RecordStructure.h"
#include "TablePageCheck.h"

namespace {
// The two records of an IAM page that hold what it maps, where they stand; an offset of 0
// marks a record that is not what an IAM page holds.
struct IamRecords {
    std::size_t nHeader = 0;
    std::size_t nBitmap = 0;
    std::uint16_t nBitmapLength = 0;
};

// Finds the header and extent-map records of an IAM page: each must lie inside the page's
// records, with the length its kind has, and neither may begin inside the other.
IamRecords FindIamRecords(const ByteReader& reader, std::uint16_t slotCount) {
    IamRecords records;
    if (slotCount < 2) return records;
    const std::size_t end = RecordsEnd(reader, slotCount);
    const std::size_t header = reader.U16Or(page::SlotEntryOffset(0));
    const std::size_t bitmap = reader.U16Or(page::SlotEntryOffset(1));
    const bool headerFits = page::IsRecordOffset(static_cast<std::uint32_t>(header)) &&
                            header + iam::kHeaderLength <= end &&
                            reader.U16Or(header + iam::kRecordLength) == iam::kHeaderLength;
    const std::uint16_t bitmapLength = reader.U16Or(bitmap + iam::kRecordLength);
    const bool bitmapFits = page::IsRecordOffset(static_cast<std::uint32_t>(bitmap)) &&
                            bitmapLength >= iam::kBitmap && bitmap + bitmapLength <= end;
    if (headerFits && !(bitmapFits && header >= bitmap && header < bitmap + bitmapLength))
        records.nHeader = header;
    if (bitmapFits && !(headerFits && bitmap >= header && bitmap < header + iam::kHeaderLength)) {
        records.nBitmap = bitmap;
        records.nBitmapLength = bitmapLength;
    }
    return records;
}

// Whether the header record's fields are what they must be: its place in the chain (sequence),
// the start of an interval that the file holds, and no ids but its owner's (servers leave them
// 0).
bool HeaderFieldsHold(const ByteReader& reader, std::size_t header, std::uint32_t sequence,
                      std::uint32_t pageCount, const PageHeader& pageHeader,
                      const CSqlTable& table) {
    const std::uint32_t start = reader.U32Or(header + iam::kStartPage);
    const std::uint32_t objectId = reader.U32Or(header + iam::kObjectId);
    const std::uint16_t indexId = reader.U16Or(header + iam::kIndexId);
    return reader.U32Or(header + iam::kSequence) == sequence && start % iam::kIntervalPages == 0 &&
           (start == 0 || start < pageCount) &&
           (objectId == 0 || objectId == pageHeader.nObjectId ||
            objectId == static_cast<std::uint32_t>(table.m_nObjId)) &&
           (indexId == 0 || indexId == pageHeader.nIndexId ||
            indexId == static_cast<std::uint32_t>(table.m_nIndexId));
}

// True when a bitmap byte in [first, end) of the page marks an extent.
bool MapsAnyExtent(const PageBuffer& buffer, std::size_t first, std::size_t end) {
    for (std::size_t at = first; at < std::min(end, page::kSize); ++at)
        if (buffer[at] != 0) return true;
    return false;
}
}  // namespace

bool CSqlIAMPageParser::ParseIAMChain(CSqlTable& table, const std::u16string& path) {
    m_nDamage = table_damage::kNone;
    m_DamageDetails.clear();
    if (g_bStopParsing) return false;
    CDataFile file;
    if (!file.Open(path)) {
        if (table.m_nFirstIAM != 0) m_nDamage = table_damage::kPageMapBroken;
        return false;
    }
    const std::uint32_t pageCount = file.GetPageCount();
    CTablePageCheck check(table, file);
    std::unordered_set<std::uint32_t> visited;
    PageBuffer buffer;
    std::uint32_t sequence = 0;
    for (std::uint32_t current = table.m_nFirstIAM; current != 0;) {
        if (g_bStopParsing) return false;
        PageHeader header;
        // A chain that loops or leads to a page that is no IAM page of this file was damaged:
        // the pages its lost part maps are missing from the list.
        const bool loop = !visited.insert(current).second;
        if (loop || !file.ReadPage(current, buffer, header) || header.nWord != page::kIamPage) {
            if (!file.HoldsPage(current)) {
                m_nDamage |= table_damage::kPagesPastEnd;
            } else {
                check.IamLinkBroken(current, loop);
            }
            break;
        }
        // An IAM page that fails its checks or is another table's still maps what it maps:
        // the data pages' own checks tell which of those hold the table's rows.
        check.VerifyIam(current, buffer, header);
        RepairTornPage(buffer);
        const ByteReader reader(buffer);
        const IamRecords records = FindIamRecords(reader, header.nSlotCount);
        std::uint32_t startPage = 0;
        if (records.nHeader != 0 &&
            HeaderFieldsHold(reader, records.nHeader, sequence, pageCount, header, table)) {
            startPage = reader.U32Or(records.nHeader + iam::kStartPage);
            for (std::size_t entry = 0; entry < iam::kSinglePageEntries; ++entry) {
                const std::uint32_t single = reader.U32Or(
                    records.nHeader + iam::kSinglePages + entry * iam::kSinglePageEntrySize);
                if (single != 0) table.m_Pages.Append(single);
            }
        } else {
            // Its single pages cannot be told; its extents are taken from the interval's start.
            check.IamRecordDamaged(current, 0);
        }
        if (const std::size_t slot1 = records.nBitmap; slot1 != 0) {
            // One bitmap byte maps 64 pages; no more bytes are read than the file has pages
            // from the interval's start, nor than the bitmap record holds.
            std::size_t bytesNeeded = 0;
            if (startPage < pageCount)
                bytesNeeded = (pageCount - startPage + iam::kPagesPerBitmapByte - 1) /
                              iam::kPagesPerBitmapByte;
            const std::uint16_t recordLength = records.nBitmapLength;
            bytesNeeded = std::min<std::size_t>(bytesNeeded, recordLength - iam::kBitmap);
            ParseExtentBitmap(table, buffer, slot1, bytesNeeded, startPage);
            // Extents mapped past the end of the file were lost with the file's end.
            if (MapsAnyExtent(buffer, slot1 + iam::kBitmap + bytesNeeded, slot1 + recordLength))
                m_nDamage |= table_damage::kPagesPastEnd;
        } else {
            check.IamRecordDamaged(current, 1);
        }
        ++sequence;
        current = header.nNextPage;
    }
    const TableDamage found = check.GetDamage();
    m_nDamage |= found.nFlags;
    m_DamageDetails = found.details;
    return !g_bStopParsing;
}

bool CSqlIAMPageParser::ParseExtentBitmap(CSqlTable& table, const PageBuffer& iamPage,
                                          std::size_t slot1Offset, std::size_t byteCount,
                                          std::uint32_t startPage) {
    if (g_bStopParsing) return false;
    if (slot1Offset + iam::kBitmap + byteCount > page::kSize) return false;
    const std::uint8_t* bitmap = iamPage.data() + slot1Offset + iam::kBitmap;
    while (byteCount > 0 && bitmap[byteCount - 1] == 0)
        --byteCount;
    std::vector<std::uint32_t> extents;
    for (std::size_t j = 0; j < byteCount; ++j) {
        if (g_bStopParsing) return false;
        if (bitmap[j] == 0) continue;
        for (unsigned k = 0; k < 8; ++k) {
            if (g_bStopParsing) return false;
            if (bitmap[j] >> k & 1) extents.push_back(static_cast<std::uint32_t>(8 * j + k));
        }
    }
    for (std::uint32_t extent : extents) {
        for (std::uint32_t i = 0; i < iam::kPagesPerExtent; ++i) {
            if (g_bStopParsing) return false;
            const std::uint64_t pageNumber =
                std::uint64_t{startPage} + extent * iam::kPagesPerExtent + i;
            if (pageNumber > UINT32_MAX) return true;
            table.m_Pages.Append(static_cast<std::uint32_t>(pageNumber));
        }
    }
    return true;
}
