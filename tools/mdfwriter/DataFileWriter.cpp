#include "DataFileWriter.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "IAMPage.h"

namespace mdfw {
namespace {

constexpr std::uint32_t kPagesPerExtent = 8;
// One PFS page describes this many pages; one GAM, SGAM or IAM page this many.
constexpr std::uint32_t kPfsInterval = 8088;
constexpr std::uint32_t kGamInterval = 511232;
constexpr std::uint32_t kBootPage = 9;
// Bitmap bytes of a GAM, SGAM or IAM page: 63904 extents.
constexpr std::size_t kBitmapBytes = kGamInterval / kPagesPerExtent / 8;

// PFS byte: allocated, in a mixed extent, an IAM page, holding ghost records; the low bits say
// how full it is.
constexpr std::uint8_t kPfsAllocated = 0x40;
constexpr std::uint8_t kPfsMixed = 0x20;
constexpr std::uint8_t kPfsIam = 0x10;
constexpr std::uint8_t kPfsGhosts = 0x08;

// The fixed record that opens GAM, SGAM, IAM, DCM and BCM pages (94 bytes) and the bitmap record
// that follows it (4-byte record head and the bitmap).
Bytes AllocationHeaderRecord(std::uint32_t startPage, const std::vector<std::uint32_t>& singles) {
    Bytes record(94, 0);
    record[2] = 94;
    PutLE(&record[iam::kStartPage], startPage, 4);
    PutLE(&record[iam::kStartPage + 4], 1, 2);
    for (std::size_t i = 0; i < singles.size() && i < iam::kSinglePageEntries; ++i) {
        const Bytes pointer = PagePointer(singles[i]);
        std::copy(pointer.begin(), pointer.end(),
                  record.begin() + iam::kSinglePages + i * iam::kSinglePageEntrySize);
    }
    return record;
}

Bytes BitmapRecord(const std::vector<std::uint8_t>& bitmap) {
    Bytes record(4 + kBitmapBytes, 0);
    PutLE(&record[iam::kBitmapLength], record.size(), 2);
    std::copy_n(bitmap.begin(), std::min(bitmap.size(), kBitmapBytes), record.begin() + 4);
    return record;
}

std::uint8_t Fullness(std::size_t freeBytes) {
    const std::size_t used = page::kSize - page::kHeaderSize - freeBytes;
    const std::size_t percent = used * 100 / (page::kSize - page::kHeaderSize);
    if (used == 0) return 0;
    if (percent <= 50) return 1;
    if (percent <= 80) return 2;
    if (percent <= 95) return 3;
    return 4;
}

}  // namespace

CDataFileWriter::CDataFileWriter(MdfFormat format, const std::filesystem::path& path)
    : m_Format(format), m_File(path, std::ios::binary | std::ios::out | std::ios::trunc) {
    if (!m_File) throw std::runtime_error("cannot create " + path.string());
    m_Pfs.assign(2 * kPagesPerExtent, 0);
    m_MixedExtent.assign(2, true);
}

CDataFileWriter::~CDataFileWriter() = default;

AllocationUnit& CDataFileWriter::NewAllocationUnit(std::uint32_t headerObjectId,
                                                   std::uint16_t headerIndexId) {
    auto unit = std::make_unique<AllocationUnit>();
    unit->nHeaderObjectId = headerObjectId;
    unit->nHeaderIndexId = headerIndexId;
    m_Units.push_back(std::move(unit));
    return *m_Units.back();
}

bool CDataFileWriter::IsReservedPage(std::uint32_t p) const {
    if (p < kPagesPerExtent || p == kBootPage) return true;
    if (p % kPfsInterval == 0) return true;
    const std::uint32_t inGam = p % kGamInterval;
    return p >= kGamInterval &&
           (inGam == 0 || inGam == 1 || inGam == 2 || inGam == 6 || inGam == 7);
}

bool CDataFileWriter::ExtentHasReservedPage(std::uint32_t extent) const {
    for (std::uint32_t i = 0; i < kPagesPerExtent; ++i)
        if (IsReservedPage(extent * kPagesPerExtent + i)) return true;
    return false;
}

void CDataFileWriter::MarkPage(std::uint32_t p, std::uint8_t state) {
    if (p >= m_Pfs.size()) {
        const std::size_t size = (std::size_t{p} / kPagesPerExtent + 1) * kPagesPerExtent;
        m_Pfs.resize(size, 0);
        m_MixedExtent.resize(size / kPagesPerExtent, false);
    }
    m_Pfs[p] = state;
}

std::uint32_t CDataFileWriter::NewUniformExtent() {
    while (ExtentHasReservedPage(m_nNextExtent)) {
        // An extent holding allocation pages serves single pages instead.
        ++m_nNextExtent;
    }
    return m_nNextExtent++;
}

std::uint32_t CDataFileWriter::NextMixedPage() {
    for (;;) {
        if (m_nMixedNext >= (m_nMixedExtent + 1) * kPagesPerExtent) {
            m_nMixedExtent =
                m_nNextFrontExtent <= kFrontMixedExtents ? m_nNextFrontExtent++ : m_nNextExtent++;
            m_nMixedNext = m_nMixedExtent * kPagesPerExtent;
            MarkPage(m_nMixedNext, 0);
            m_MixedExtent[m_nMixedExtent] = true;
        }
        const std::uint32_t p = m_nMixedNext++;
        if (!IsReservedPage(p)) return p;
    }
}

std::uint32_t CDataFileWriter::AllocatePage(AllocationUnit& unit) {
    std::uint32_t p = 0;
    if (unit.singlePages.size() < iam::kSinglePageEntries) {
        p = NextMixedPage();
        unit.singlePages.push_back(p);
        MarkPage(p, kPfsAllocated | kPfsMixed);
    } else {
        if (unit.nUsedInExtent == kPagesPerExtent) {
            unit.extents.push_back(NewUniformExtent());
            unit.nUsedInExtent = 0;
        }
        p = unit.extents.back() * kPagesPerExtent + unit.nUsedInExtent++;
        MarkPage(p, kPfsAllocated);
    }
    if (unit.nPageCount++ == 0) unit.nFirstPage = p;
    return p;
}

std::uint32_t CDataFileWriter::AllocateIamPage() {
    const std::uint32_t p = NextMixedPage();
    MarkPage(p, kPfsAllocated | kPfsMixed | kPfsIam);
    return p;
}

void CDataFileWriter::WriteRaw(std::uint32_t p, const std::uint8_t* bytes) {
    m_File.seekp(static_cast<std::streamoff>(page::PageOffset(p)));
    m_File.write(reinterpret_cast<const char*>(bytes), page::kSize);
    if (!m_File) throw std::runtime_error("cannot write the data file");
}

void CDataFileWriter::WritePage(CPageImage& image) {
    image.SetLsn(1, m_nLsn / 65536 + 16, static_cast<std::uint16_t>(m_nLsn % 65536));
    ++m_nLsn;
    image.Seal(m_Format);
    const std::uint32_t p = image.GetPageId();
    if (p < m_Pfs.size() && (m_Pfs[p] & kPfsAllocated))
        m_Pfs[p] = static_cast<std::uint8_t>((m_Pfs[p] & 0xF0) |
                                             (image.GetGhostCount() != 0 ? kPfsGhosts : 0) |
                                             Fullness(image.GetFreeBytes()));
    WriteRaw(p, image.Data());
}

void CDataFileWriter::WriteIamPages() {
    for (auto& unit : m_Units) {
        if (unit->nPageCount == 0) continue;
        // Extent bitmaps per 4 GB interval; the single pages go on the first IAM page.
        std::map<std::uint32_t, std::vector<std::uint8_t>> intervals;
        intervals[unit->singlePages.empty() ? unit->extents.front() * kPagesPerExtent / kGamInterval
                                            : 0];
        for (std::uint32_t extent : unit->extents) {
            const std::uint32_t interval = extent * kPagesPerExtent / kGamInterval;
            auto& bitmap = intervals[interval];
            bitmap.resize(kBitmapBytes, 0);
            const std::uint32_t bit = extent - interval * (kGamInterval / kPagesPerExtent);
            bitmap[bit / 8] = static_cast<std::uint8_t>(bitmap[bit / 8] | 1u << (bit % 8));
        }
        std::vector<std::uint32_t> iamPages;
        for (std::size_t i = 0; i < intervals.size(); ++i)
            iamPages.push_back(AllocateIamPage());
        unit->nFirstIam = iamPages.front();
        std::size_t i = 0;
        for (auto& [interval, bitmap] : intervals) {
            CPageImage image(iamPages[i], PageType::Iam);
            image.SetObject(unit->nHeaderObjectId, unit->nHeaderIndexId);
            image.SetMinLength(90);
            if (i > 0) image.SetPrev(iamPages[i - 1]);
            if (i + 1 < iamPages.size()) image.SetNext(iamPages[i + 1]);
            image.AddRecord(
                AllocationHeaderRecord(interval * kGamInterval,
                                       i == 0 ? unit->singlePages : std::vector<std::uint32_t>{}));
            image.AddRecord(BitmapRecord(bitmap));
            WritePage(image);
            ++i;
        }
    }
}

void CDataFileWriter::WriteAllocationPages() {
    const std::uint32_t pageCount = GetPageCount();
    // PFS pages: one byte per page of their interval.
    for (std::uint32_t start = 0; start < pageCount; start += kPfsInterval) {
        CPageImage image(start == 0 ? 1 : start, PageType::Pfs);
        image.SetObject(99, 0);
        Bytes record(4, 0);
        PutLE(&record[2], 4 + kPfsInterval, 2);
        for (std::uint32_t p = start; p < start + kPfsInterval; ++p)
            record.push_back(p < pageCount ? m_Pfs[p] : 0);
        image.AddRecord(record);
        WritePage(image);
    }
    // GAM (bit set: extent free) and SGAM (bit set: mixed extent with free pages) per interval.
    for (std::uint32_t start = 0; start < pageCount; start += kGamInterval) {
        std::vector<std::uint8_t> gam(kBitmapBytes, 0xFF), sgam(kBitmapBytes, 0);
        for (std::uint32_t e = 0; e < kGamInterval / kPagesPerExtent; ++e) {
            const std::uint32_t extent = start / kPagesPerExtent + e;
            if (std::size_t{extent} * kPagesPerExtent >= pageCount) break;
            bool used = false, free = false;
            for (std::uint32_t k = 0; k < kPagesPerExtent; ++k) {
                const bool allocated = (m_Pfs[extent * kPagesPerExtent + k] & kPfsAllocated) != 0 ||
                                       IsReservedPage(extent * kPagesPerExtent + k);
                used = used || allocated;
                free = free || !allocated;
            }
            if (used) gam[e / 8] = static_cast<std::uint8_t>(gam[e / 8] & ~(1u << (e % 8)));
            if (used && free && m_MixedExtent[extent])
                sgam[e / 8] = static_cast<std::uint8_t>(sgam[e / 8] | 1u << (e % 8));
        }
        // The first interval keeps its GAM and SGAM after the file header and the first PFS.
        const std::uint32_t gamAt = start == 0 ? 2 : start;
        const std::pair<std::uint32_t, PageType> pages[] = {{gamAt, PageType::Gam},
                                                            {gamAt + 1, PageType::Sgam},
                                                            {start + 6, PageType::Dcm},
                                                            {start + 7, PageType::Bcm}};
        for (const auto& [at, type] : pages) {
            CPageImage image(at, type);
            image.SetObject(99, 0);
            image.SetMinLength(90);
            image.AddRecord(AllocationHeaderRecord(start, {}));
            image.AddRecord(BitmapRecord(type == PageType::Gam    ? gam
                                         : type == PageType::Sgam ? sgam
                                                                  : std::vector<std::uint8_t>{}));
            WritePage(image);
        }
    }
}

void CDataFileWriter::Finish(std::uint32_t firstSysIndexes) {
    // The file header page: its record's fifth variable-length column is the file's size in
    // pages, by which a reader tells a file cut short. The columns before it are left empty.
    CPageImage header(0, PageType::FileHeader);
    header.SetObject(99, 0);
    constexpr std::size_t kVariableColumns = 5;
    constexpr std::size_t kSizeAt = 4 + 2 + 1 + 2 + 2 * kVariableColumns;
    Bytes fileRecord(kSizeAt + 4, 0);
    fileRecord[0] = 0x30;  // a null bitmap and variable-length columns
    PutLE(&fileRecord[2], 4, 2);
    PutLE(&fileRecord[4], kVariableColumns, 2);
    PutLE(&fileRecord[7], kVariableColumns, 2);
    for (std::size_t column = 0; column < kVariableColumns; ++column)
        PutLE(&fileRecord[9 + 2 * column], column + 1 < kVariableColumns ? kSizeAt : kSizeAt + 4,
              2);
    PutLE(&fileRecord[kSizeAt], GetPageCount(), 4);
    header.AddRecord(fileRecord);
    WritePage(header);

    // The boot page: the database versions and the root of the catalog.
    CPageImage boot(kBootPage, PageType::Boot);
    boot.SetObject(99, 0);
    const std::uint16_t fixedEnd = m_Format == MdfFormat::Sql2000   ? 552
                                   : m_Format == MdfFormat::Sql2005 ? 732
                                                                    : 1444;
    Bytes bootRecord(fixedEnd + 2, 0);
    PutLE(&bootRecord[2], fixedEnd, 2);
    PutLE(&bootRecord[4], DatabaseVersion(m_Format), 2);
    PutLE(&bootRecord[6], DatabaseVersion(m_Format), 2);
    const Bytes pointer = PagePointer(firstSysIndexes);
    // dbi_firstSysIndexes lies at page offset 612 in every format.
    std::copy(pointer.begin(), pointer.end(), bootRecord.begin() + (612 - page::kHeaderSize));
    boot.AddRecord(bootRecord);
    WritePage(boot);

    WriteAllocationPages();

    // The file ends with its last extent.
    const std::uint32_t pageCount = GetPageCount();
    m_File.seekp(0, std::ios::end);
    const auto end = static_cast<std::uint64_t>(m_File.tellp());
    if (end < page::PageOffset(pageCount)) {
        std::vector<std::uint8_t> zero(page::kSize, 0);
        for (std::uint64_t p = end / page::kSize; p < pageCount; ++p)
            WriteRaw(static_cast<std::uint32_t>(p), zero.data());
    }
    m_File.flush();
    if (!m_File) throw std::runtime_error("cannot write the data file");
    m_File.close();
}

}  // namespace mdfw
