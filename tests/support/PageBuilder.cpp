#include "PageBuilder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "IAMPage.h"

void PutU16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

PageBuilder::PageBuilder(std::uint32_t pageId, std::uint16_t headerWord) {
    PutU16(&m_Page[page::kHeaderVersion], headerWord);
    PutU32(&m_Page[page::kPageId], pageId);
}

PageBuilder& PageBuilder::ObjectId(std::uint32_t id) {
    PutU32(&m_Page[page::kObjectId], id);
    return *this;
}
PageBuilder& PageBuilder::IndexId(std::uint16_t id) {
    PutU16(&m_Page[page::kIndexId], id);
    return *this;
}
PageBuilder& PageBuilder::Prev(std::uint32_t p) {
    PutU32(&m_Page[page::kPrevPage], p);
    return *this;
}
PageBuilder& PageBuilder::Next(std::uint32_t p) {
    PutU32(&m_Page[page::kNextPage], p);
    return *this;
}
PageBuilder& PageBuilder::Flags(std::uint16_t flags) {
    PutU16(&m_Page[page::kFlags], flags);
    return *this;
}
PageBuilder& PageBuilder::TornBits(std::uint32_t word) {
    PutU32(&m_Page[page::kTornBits], word);
    return *this;
}
PageBuilder& PageBuilder::GhostCount(std::uint16_t count) {
    PutU16(&m_Page[page::kGhostCount], count);
    return *this;
}
PageBuilder& PageBuilder::PageId(std::uint32_t id) {
    PutU32(&m_Page[page::kPageId], id);
    return *this;
}
PageBuilder& PageBuilder::Byte(std::size_t offset, std::uint8_t value) {
    m_Page.at(offset) = value;
    return *this;
}

void PageBuilder::SetSlotCount() {
    PutU16(&m_Page[page::kSlotCount], static_cast<std::uint16_t>(m_nSlots));
}

std::uint16_t PageBuilder::AddRecord(const std::vector<std::uint8_t>& record) {
    const std::uint16_t offset = m_nFreeOffset;
    if (offset + record.size() > page::SlotEntryOffset(m_nSlots + 1))
        throw std::length_error("record does not fit the page");
    std::copy(record.begin(), record.end(), m_Page.begin() + offset);
    m_nFreeOffset = static_cast<std::uint16_t>(offset + record.size());
    Slot(m_nSlots, offset);
    return offset;
}

PageBuilder& PageBuilder::Slot(std::size_t slot, std::uint16_t offset) {
    PutU16(&m_Page[page::SlotEntryOffset(slot)], offset);
    m_nSlots = std::max(m_nSlots, slot + 1);
    SetSlotCount();
    return *this;
}

PageBuilder& PageBuilder::IamSinglePages(const std::vector<std::uint32_t>& pages,
                                         std::uint32_t startPage, std::uint32_t sequence) {
    std::vector<std::uint8_t> record(iam::kSinglePages +
                                     iam::kSinglePageEntries * iam::kSinglePageEntrySize);
    PutU16(&record[iam::kRecordLength], static_cast<std::uint16_t>(record.size()));
    PutU32(&record[iam::kSequence], sequence);
    PutU32(&record[iam::kStartPage], startPage);
    record[iam::kStartPage + 4] = 1;  // file number
    for (std::size_t i = 0; i < pages.size() && i < iam::kSinglePageEntries; ++i) {
        PutU32(&record[iam::kSinglePages + i * iam::kSinglePageEntrySize], pages[i]);
        record[iam::kSinglePages + i * iam::kSinglePageEntrySize + 4] = 1;
    }
    AddRecord(record);
    return *this;
}

PageBuilder& PageBuilder::IamBitmap(const std::vector<std::uint8_t>& bitmap) {
    std::vector<std::uint8_t> record(iam::kBitmap + bitmap.size());
    PutU16(&record[iam::kBitmapLength], static_cast<std::uint16_t>(record.size()));
    std::copy(bitmap.begin(), bitmap.end(), record.begin() + iam::kBitmap);
    AddRecord(record);
    return *this;
}

DataFileBuilder& DataFileBuilder::Put(std::uint32_t p, const PageBuilder& builder) {
    m_Pages[p] = builder.Bytes();
    m_nPageCount = std::max(m_nPageCount, p + 1);
    return *this;
}

DataFileBuilder& DataFileBuilder::PageCount(std::uint32_t count) {
    m_nPageCount = std::max(m_nPageCount, count);
    return *this;
}

void DataFileBuilder::Write(const std::filesystem::path& path, std::size_t truncateBytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const PageBuffer empty{};
    const std::uint64_t total = std::uint64_t{m_nPageCount} * page::kSize;
    const std::uint64_t keep = truncateBytes < total ? total - truncateBytes : 0;
    std::uint64_t written = 0;
    for (std::uint32_t p = 0; p < m_nPageCount && written < keep; ++p) {
        const auto it = m_Pages.find(p);
        const std::uint64_t count = std::min<std::uint64_t>(page::kSize, keep - written);
        written += count;
        // Pages not given are left as holes, which read as zeros: a file of gigabytes costs
        // only its pages given. Its last byte is written, so that the file has its size.
        if (it == m_Pages.end() && written < keep) {
            out.seekp(static_cast<std::streamoff>(count), std::ios::cur);
            continue;
        }
        const PageBuffer& bytes = it == m_Pages.end() ? empty : it->second;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
    }
    if (!out) throw std::runtime_error("cannot write the test data file");
}
