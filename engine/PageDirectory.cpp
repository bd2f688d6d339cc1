#include "PageDirectory.h"

#include <algorithm>
#include <vector>

#include "BaseTableLayouts2005.h"
#include "DataFile.h"
#include "SqlDataContainer.h"

namespace {
// Pages of user allocation units carry index ids from 256 on; the scans look for the
// catalog's own pages and for SQL Server 2000 tables, whose index ids are below.
constexpr std::uint16_t kFirstUserIndexId = 256;
constexpr std::uint32_t kRunPages = 64;
}  // namespace

bool CPageDirectory::Build(const std::u16string& path, const CSqlDataContainer& container) {
    m_strPath.clear();
    m_FirstPages.clear();
    m_FirstIam.clear();
    m_SysObjValuesPages.Clear();
    if (container.PollStop()) return false;
    CDataFile file;
    if (!file.Open(path)) return false;
    const std::uint32_t pageCount = file.GetPageCount();
    // The file is read in runs of pages, front to back, as fast as the disk gives them.
    std::vector<PageBuffer> run(kRunPages);
    for (std::uint32_t first = 0; first < pageCount; first += kRunPages) {
        const std::uint32_t count = std::min(kRunPages, pageCount - first);
        const bool runRead = file.ReadPages(first, count, run.data());
        for (std::uint32_t i = 0; i < count; ++i) {
            if (container.PollStop()) return false;
            // A run that cannot be read whole is taken page by page: what can be read counts.
            PageHeader header;
            if (runRead)
                Note(first + i, DecodePageHeader(run[i].data()));
            else if (file.ReadHeader(first + i, header))
                Note(first + i, header);
        }
    }
    m_strPath = path;
    return true;
}

void CPageDirectory::Note(std::uint32_t p, const PageHeader& header) {
    // Leftover disk contents name another page than their own: not a page of this file.
    if (header.nPageId != p) return;
    if (header.nWord != page::kDataPage && header.nWord != page::kIamPage) return;
    if (header.nSlotCount != 0 && header.nIndexId < kFirstUserIndexId) {
        m_FirstPages.try_emplace({header.nWord, header.nObjectId}, p);
        if (header.nWord == page::kDataPage &&
            header.nObjectId == static_cast<std::uint32_t>(base_table::kSysObjValues))
            m_SysObjValuesPages.Append(p);
    }
    if (header.nWord == page::kIamPage && header.nPrevPage == 0)
        m_FirstIam.try_emplace(header.nObjectId, p);
}

std::uint32_t CPageDirectory::FirstPage(std::uint16_t headerWord, std::uint32_t objectId) const {
    const auto it = m_FirstPages.find({headerWord, objectId});
    return it == m_FirstPages.end() ? 0 : it->second;
}
