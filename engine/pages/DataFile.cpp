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
    fields.nGhostCount = reader.U16Or(page::kGhostCount);
    return fields;
}

bool DecodeOwnPageHeader(std::uint32_t page, const PageBuffer& buffer, PageHeader& header) {
    header = DecodePageHeader(buffer.data());
    return header.nPageId == page;
}

std::uint32_t CDataFile::GetPageCount() const {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(m_File.GetSize() / page::kSize, UINT32_MAX));
}

IPageReadObserver* CDataFile::s_pObserver = nullptr;

bool CDataFile::ReadHeader(std::uint32_t page, PageHeader& header) {
    std::uint8_t bytes[page::kHeaderSize];
    if (!HoldsPage(page) || !m_File.ReadAt(page::PageOffset(page), bytes, sizeof bytes))
        return false;
    Observe(page, bytes);
    header = DecodePageHeader(bytes);
    return header.nPageId == page;
}

bool CDataFile::Open(const std::u16string& path) {
    Close();
    if (!m_File.Open(path)) return false;
    m_strPath = path;
    m_pObserver = s_pObserver && s_pObserver->GetPath() == path ? s_pObserver : nullptr;
    return true;
}

bool CDataFile::OpenUnobserved(const CDataFile& other) {
    Close();
    if (!other.IsOpen() || !m_File.Open(other.m_strPath)) return false;
    m_strPath = other.m_strPath;
    return true;
}

void CDataFile::Close() {
    m_File.Close();
    m_strPath.clear();
    m_pObserver = nullptr;
    m_nAheadCount = 0;
    m_nNextPage = UINT64_MAX;
}

bool CDataFile::ReadPage(std::uint32_t page, PageBuffer& buffer, PageHeader& header) {
    if (!HoldsPage(page)) return false;
    const bool following = page == m_nNextPage;
    m_nNextPage = std::uint64_t{page} + 1;
    const bool ahead = page >= m_nAheadFirst && page - m_nAheadFirst < m_nAheadCount;
    if (ahead || (following && ReadAhead(page)))
        buffer = m_Ahead[page - m_nAheadFirst];
    else if (m_File.ReadAt(page::PageOffset(page), buffer.data(), buffer.size()))
        Observe(page, buffer.data());
    else
        return false;
    return DecodeOwnPageHeader(page, buffer, header);
}

bool CDataFile::ReadAhead(std::uint32_t page) {
    const auto count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kReadAheadPages, GetPageCount() - std::uint64_t{page}));
    if (m_Ahead.size() < count) m_Ahead.resize(count);
    m_nAheadFirst = page;
    m_nAheadCount = ReadPages(page, count, m_Ahead.data()) ? count : 0;
    return m_nAheadCount != 0;
}

bool CDataFile::ReadPages(std::uint32_t first, std::uint32_t count, PageBuffer* out) {
    static_assert(sizeof(PageBuffer) == page::kSize, "pages lie back to back in an array");
    const std::uint64_t last = std::uint64_t{first} + count - 1;
    if (count == 0 || last > UINT32_MAX || !HoldsPage(static_cast<std::uint32_t>(last)))
        return false;
    if (!m_File.ReadAt(page::PageOffset(first), static_cast<void*>(out),
                       std::size_t{count} * page::kSize))
        return false;
    ObservePages(first, count, out);
    return true;
}

void CDataFile::ObservePages(std::uint32_t first, std::uint32_t count,
                             const PageBuffer* pages) const {
    for (std::uint32_t i = 0; i < count; ++i)
        Observe(first + i, pages[i].data());
}
