#include "IAMPageParser.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "ByteReader.h"
#include "EngineFlags.h"
#include "IAMPage.h"
#include "PageVerification.h"
#include "ParseReport.h"
#include "TablePageCheck.h"

namespace {
// The record offset of a slot, or 0 when the slot entry holds no usable offset.
std::size_t SlotRecordOffset(const PageBuffer& buffer, std::size_t slot) {
    const std::uint16_t offset = ByteReader(buffer).U16Or(page::SlotEntryOffset(slot));
    return page::IsRecordOffset(offset) ? offset : 0;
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
        std::uint32_t startPage = 0;
        if (const std::size_t slot0 = SlotRecordOffset(buffer, 0)) {
            startPage = reader.U32Or(slot0 + iam::kStartPage);
            for (std::size_t entry = 0; entry < iam::kSinglePageEntries; ++entry) {
                std::uint32_t single = 0;
                if (reader.U32(slot0 + iam::kSinglePages + entry * iam::kSinglePageEntrySize,
                               single) &&
                    single != 0)
                    table.m_Pages.Append(single);
            }
        }
        if (const std::size_t slot1 = SlotRecordOffset(buffer, 1);
            slot1 + iam::kBitmap < page::kSize) {
            // One bitmap byte maps 64 pages; no more bytes are read than the file has pages
            // from the interval's start, nor than the bitmap record holds.
            std::size_t bytesNeeded = 0;
            if (startPage < pageCount)
                bytesNeeded = (pageCount - startPage + iam::kPagesPerBitmapByte - 1) /
                              iam::kPagesPerBitmapByte;
            const std::uint16_t recordLength = reader.U16Or(slot1 + iam::kBitmapLength);
            if (recordLength >= iam::kBitmap)
                bytesNeeded = std::min<std::size_t>(bytesNeeded, recordLength - iam::kBitmap);
            if (slot1 != 0) ParseExtentBitmap(table, buffer, slot1, bytesNeeded, startPage);
            // Extents mapped past the end of the file were lost with the file's end.
            if (slot1 != 0 && recordLength >= iam::kBitmap &&
                MapsAnyExtent(buffer, slot1 + iam::kBitmap + bytesNeeded, slot1 + recordLength))
                m_nDamage |= table_damage::kPagesPastEnd;
        }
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
