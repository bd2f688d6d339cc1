#include "PageDirectory.h"

#include "DataFile.h"
#include "SqlDataContainer.h"

namespace {
// Pages of user allocation units carry index ids from 256 on; the scans look for the
// catalog's own pages and for SQL Server 2000 tables, whose index ids are below.
constexpr std::uint16_t kFirstUserIndexId = 256;
}  // namespace

bool CPageDirectory::Build(const std::u16string& path, const CSqlDataContainer& container) {
    m_strPath.clear();
    m_FirstPages.clear();
    m_FirstIam.clear();
    if (container.PollStop()) return false;
    CDataFile file;
    if (!file.Open(path)) return false;
    const std::uint32_t pageCount = file.GetPageCount();
    for (std::uint32_t p = 0; p < pageCount; ++p) {
        if (container.PollStop()) return false;
        PageHeader header;
        if (!file.ReadHeader(p, header)) continue;
        if (header.nWord != page::kDataPage && header.nWord != page::kIamPage) continue;
        if (header.nSlotCount != 0 && header.nIndexId < kFirstUserIndexId)
            m_FirstPages.try_emplace({header.nWord, header.nObjectId}, p);
        if (header.nWord == page::kIamPage && header.nPrevPage == 0)
            m_FirstIam.try_emplace(header.nObjectId, p);
    }
    m_strPath = path;
    return true;
}

std::uint32_t CPageDirectory::FirstPage(std::uint16_t headerWord, std::uint32_t objectId) const {
    const auto it = m_FirstPages.find({headerWord, objectId});
    return it == m_FirstPages.end() ? 0 : it->second;
}
