#include "PageList.h"

bool CPageList::Contains(std::uint32_t page) const {
    if (page >= kBitmapLimit) return m_HighPages.count(page) != 0;
    const std::size_t word = page / 64;
    return word < m_Bitmap.size() && (m_Bitmap[word] >> (page % 64) & 1) != 0;
}

bool CPageList::Append(std::uint32_t page) {
    if (Contains(page)) return false;
    if (page >= kBitmapLimit) {
        m_HighPages.insert(page);
    } else {
        const std::size_t word = page / 64;
        if (word >= m_Bitmap.size()) m_Bitmap.resize(word + 1 + word / 2, 0);
        m_Bitmap[word] |= std::uint64_t{1} << (page % 64);
    }
    if (!m_Runs.empty() && m_Runs.back().nFirst + m_Runs.back().nCount == page &&
        m_Runs.back().nCount < UINT32_MAX) {
        ++m_Runs.back().nCount;
    } else {
        m_Runs.push_back({page, 1});
    }
    ++m_nSize;
    return true;
}

void CPageList::Clear() {
    m_Runs.clear();
    m_nSize = 0;
    m_Bitmap.clear();
    m_HighPages.clear();
}

std::vector<std::uint32_t> CPageList::ToVector() const {
    std::vector<std::uint32_t> pages;
    pages.reserve(m_nSize);
    for (std::uint32_t page : *this)
        pages.push_back(page);
    return pages;
}
