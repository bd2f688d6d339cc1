#include "PageDirectory.h"

#include <algorithm>


namespace {
// Pages of user allocation units carry index ids from 256 on; the scans look for the
// catalog's own pages and for SQL Server 2000 tables, whose index ids are below.
constexpr std::uint16_t kFirstUserIndexId = 256;
constexpr std::uint32_t kRunPages = 64;
}  // namespace

const CPageDirectory::Key CPageDirectory::kSysObjValuesKey{
    page::kDataPage, kSysObjValuesId};

std::uint32_t CPageDirectory::s_nFrontPages = CPageDirectory::kFrontPages;

bool CPageDirectory::KeyOf(std::uint32_t page, const PageHeader& header, Key& key) {
    // Leftover disk contents name another page than their own: not a page of this file.
    if (header.nPageId != page || header.nSlotCount == 0 || header.nIndexId >= kFirstUserIndexId)
        return false;
    if (header.nWord != page::kDataPage && header.nWord != page::kIamPage) return false;
    key = {header.nWord, header.nObjectId};
    return true;
}

std::uint32_t CPageDirectory::FirstPage(std::uint16_t headerWord, std::uint32_t objectId) {
    const Key key{headerWord, objectId};
    // Pages are noted in ascending order, so the first one noted for a key is its lowest.
    const bool scanned =
        ScanUntil([&] { return m_FirstPages.contains(key) || FrontAnswersSuffice(); });
    if (!scanned) return 0;
    const auto it = m_FirstPages.find(key);
    if (it != m_FirstPages.end()) return it->second;
    if (!m_bComplete) m_Provisional.try_emplace(key, m_nScanned);
    return 0;
}

const std::map<std::uint32_t, std::uint32_t>* CPageDirectory::FirstIamPages() {
    return ScanUntil([] { return false; }) ? &m_FirstIam : nullptr;
}

const std::vector<std::uint32_t> CPageDirectory::kNoPages;

const std::vector<std::uint32_t>* CPageDirectory::IamChainStarts(std::uint32_t objectId) {
    if (!ScanUntil([&] { return FrontAnswersSuffice(); })) return nullptr;
    // The list is whole unless an IAM page of the object lies past the pages scanned.
    if (!m_bComplete) m_Provisional.try_emplace(Key{page::kIamPage, objectId}, m_nScanned);
    const auto it = m_IamChainStarts.find(objectId);
    return it == m_IamChainStarts.end() ? &kNoPages : &it->second;
}

const CPageList* CPageDirectory::SysObjValuesPages() {
    if (!ScanUntil([&] { return FrontAnswersSuffice(); })) return nullptr;
    // The list is whole unless a page of the table lies past the pages scanned.
    if (!m_bComplete) m_Provisional.try_emplace(kSysObjValuesKey, m_nScanned);
    return &m_SysObjValuesPages;
}

template <typename Found>
bool CPageDirectory::ScanUntil(Found found) {
    if (m_bComplete || found()) return true;
    if (!m_File.IsOpen() && !m_File.Open(m_strPath)) return false;
    const std::uint32_t pageCount = m_File.GetPageCount();
    // The file is read in runs of pages, front to back, as fast as the disk gives them.
    std::vector<PageBuffer> run(kRunPages);
    while (m_nScanned < pageCount) {
        if (m_Stop.PollStop()) return false;
        const std::uint32_t first = m_nScanned;
        const std::uint32_t count = std::min(kRunPages, pageCount - first);
        ReadHeaders(m_File, first, count, run,
                    [this](std::uint32_t p, const PageHeader& header) { Note(p, header); });
        m_nScanned = first + count;
        if (found()) break;
    }
    if (m_nScanned >= pageCount) {
        m_bComplete = true;
        m_File.Close();
    }
    return true;
}

template <typename Visit>
void CPageDirectory::ReadHeaders(CDataFile& file, std::uint32_t first, std::uint32_t count,
                                 std::vector<PageBuffer>& run, Visit visit) {
    // The directory's own reads are not a reader's.
    m_bScanning = true;
    const bool runRead = file.ReadPages(first, count, run.data());
    for (std::uint32_t i = 0; i < count; ++i) {
        // A run that cannot be read whole is taken page by page: what can be read counts.
        PageHeader header;
        if (runRead)
            header = DecodePageHeader(run[i].data());
        else if (!file.ReadHeader(first + i, header))
            continue;
        visit(first + i, header);
    }
    m_bScanning = false;
}

void CPageDirectory::Note(std::uint32_t p, const PageHeader& header) {
    if (Key key; KeyOf(p, header, key)) {
        m_FirstPages.try_emplace(key, p);
        NoteLastPage(key, p);
        if (key == kSysObjValuesKey) m_SysObjValuesPages.Append(p);
    }
    if (header.nPageId == p && header.nWord == page::kIamPage && header.nPrevPage == 0) {
        m_FirstIam.try_emplace(header.nObjectId, p);
        m_IamChainStarts[header.nObjectId].push_back(p);
    }
}

void CPageDirectory::OnPageRead(std::uint32_t page, const std::uint8_t* header) {
    if (m_bScanning || m_bComplete || m_bExact || page < m_nScanned) return;
    if (m_Seen.size() <= page) m_Seen.resize(std::max<std::size_t>(page + 1, 2 * m_Seen.size()));
    m_Seen[page] = true;
    if (Key key; KeyOf(page, DecodePageHeader(header), key)) NoteLastPage(key, page);
}

void CPageDirectory::NoteLastPage(const Key& key, std::uint32_t page) {
    const auto [it, added] = m_LastPages.try_emplace(key, page);
    if (!added) it->second = std::max(it->second, page);
}

CPageDirectory::Confirmation CPageDirectory::ConfirmProvisional() {
    if (!m_bComplete && !m_Provisional.empty()) {
        CDataFile file;
        if (!file.Open(m_strPath)) return Confirmation::Wrong;
        if (!ReadUnseen(file)) return Confirmation::Stopped;
    }
    for (const auto& [key, scanned] : m_Provisional) {
        const auto last = m_LastPages.find(key);
        if (last != m_LastPages.end() && last->second >= scanned) return Confirmation::Wrong;
    }
    return Confirmation::Confirmed;
}

bool CPageDirectory::ReadUnseen(CDataFile& file) {
    const std::uint32_t pageCount = file.GetPageCount();
    auto seen = [&](std::uint32_t p) { return p < m_Seen.size() && m_Seen[p]; };
    std::vector<PageBuffer> run(kRunPages);
    for (std::uint32_t p = m_nScanned; p < pageCount;) {
        if (m_Stop.PollStop()) return false;
        // Pages read already are stepped over; a run of unread ones is read at once.
        while (p < pageCount && seen(p))
            ++p;
        std::uint32_t end = p;
        while (end < pageCount && end - p < kRunPages && !seen(end))
            ++end;
        if (end > p)
            ReadHeaders(file, p, end - p, run, [this](std::uint32_t i, const PageHeader& header) {
                if (Key key; KeyOf(i, header, key)) NoteLastPage(key, i);
            });
        p = end;
    }
    return true;
}
