#include "DataFile.h"

#include <algorithm>

#include "ByteReader.h"

PageHeader DecodePageHeader(const std::uint8_t* header) {
    const ByteReader reader({header, page::kHeaderSize});
    PageHeader fields;
    fields.nWord = reader.U16Or(page::kHeaderVersion);
    fields.nFlags = reader.U16Or(page::kFlags);
    fields.nIndexId = reader.U16Or(page::kIndexId);
    fields.nPrevPage = reader.U32Or(page::kPrevPage);
    fields.nNextPage = reader.U32Or(page::kNextPage);
    fields.nSlotCount = reader.U16Or(page::kSlotCount);
    fields.nObjectId = reader.U32Or(page::kObjectId);
    fields.nPageId = reader.U32Or(page::kPageId);
    return fields;
}

std::uint32_t CDataFile::GetPageCount() const {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(m_File.GetSize() / page::kSize, UINT32_MAX));
}

bool CDataFile::ReadHeader(std::uint32_t page, PageHeader& header) {
    std::uint8_t bytes[page::kHeaderSize];
    if (!HoldsPage(page) || !m_File.ReadAt(page::PageOffset(page), bytes, sizeof bytes))
        return false;
    header = DecodePageHeader(bytes);
    return header.nPageId == page;
}

bool CDataFile::ReadPage(std::uint32_t page, PageBuffer& buffer, PageHeader& header) {
    if (!HoldsPage(page) || !m_File.ReadAt(page::PageOffset(page), buffer.data(), buffer.size()))
        return false;
    header = DecodePageHeader(buffer.data());
    return header.nPageId == page;
}

bool CDataFile::ReadPages(std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
    if (count == 0 || !HoldsPage(first + count - 1)) return false;
    return m_File.ReadAt(page::PageOffset(first), out, std::size_t{count} * page::kSize);
}
