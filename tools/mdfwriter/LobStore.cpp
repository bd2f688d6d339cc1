#include "LobStore.h"

#include <stdexcept>

namespace mdfw {
namespace {

constexpr std::size_t kDataChunk = 8040;
constexpr std::size_t kRootLinks = 5;
constexpr std::size_t kNodeLinks = 501;
// LOB record types.
constexpr std::uint16_t kInternal = 2, kData = 3, kLargeRoot2000 = 4, kLargeRoot = 5;
// Every LOB record starts with this status word (a blob fragment).
constexpr std::uint8_t kBlobFragment = 0x08;
// The in-row root of a (max) value: its type byte, then 12-byte links from byte 12.
constexpr std::uint8_t kInRowRoot = 0x04;

Bytes LobHeader(std::size_t length, std::uint32_t blobId, std::uint16_t type) {
    Bytes record(14, 0);
    record[0] = kBlobFragment;
    PutLE(&record[2], length, 2);
    PutLE(&record[6], blobId, 4);
    PutLE(&record[12], type, 2);
    return record;
}

void AppendRootLink(Bytes& out, std::uint64_t end, std::uint32_t page, std::uint16_t slot) {
    AppendLE(out, end, 4);
    const Bytes pointer = PagePointer(page);
    out.insert(out.end(), pointer.begin(), pointer.end());
    AppendLE(out, slot, 2);
}

}  // namespace

CLobStore::CLobStore(CDataFileWriter& file, AllocationUnit& unit, std::uint32_t& nextBlobId)
    : m_File(file), m_Unit(unit), m_nNextBlobId(nextBlobId) {}

CLobStore::~CLobStore() = default;

CLobStore::Link CLobStore::PutRecord(const Bytes& record, bool tree) {
    std::unique_ptr<CPageImage>& current = tree ? m_pTree : m_pMix;
    if (current && !current->Fits(record.size())) {
        m_File.WritePage(*current);
        current.reset();
    }
    if (!current) {
        current = std::make_unique<CPageImage>(m_File.AllocatePage(m_Unit),
                                               tree ? PageType::TextTree : PageType::TextMix);
        current->SetObject(m_Unit.nHeaderObjectId, m_Unit.nHeaderIndexId);
    }
    const std::uint16_t slot = current->AddRecord(record);
    return Link{0, current->GetPageId(), slot};
}

std::vector<CLobStore::Link> CLobStore::WriteChildren(const Bytes& value, std::uint32_t blobId,
                                                      std::size_t maxLinks, std::uint8_t& level) {
    std::vector<Link> data;
    for (std::size_t at = 0; at < value.size() || (at == 0 && data.empty()); at += kDataChunk) {
        const std::size_t size = std::min(kDataChunk, value.size() - at);
        Bytes record = LobHeader(14 + size, blobId, kData);
        record.insert(record.end(), value.begin() + static_cast<std::ptrdiff_t>(at),
                      value.begin() + static_cast<std::ptrdiff_t>(at + size));
        Link link = PutRecord(record, false);
        link.nEnd = at + size;
        data.push_back(link);
        if (value.empty()) break;
    }
    level = 0;
    if (data.size() <= maxLinks) return data;
    if (data.size() > maxLinks * kNodeLinks) throw std::length_error("value too large");

    level = 1;
    std::vector<Link> nodes;
    for (std::size_t first = 0; first < data.size(); first += kNodeLinks) {
        const std::size_t count = std::min(kNodeLinks, data.size() - first);
        Bytes record = LobHeader(20 + 16 * count, blobId, kInternal);
        AppendLE(record, kNodeLinks, 2);
        AppendLE(record, count, 2);
        AppendLE(record, 0, 2);
        for (std::size_t i = first; i < first + count; ++i) {
            AppendLE(record, data[i].nEnd, 8);
            const Bytes pointer = PagePointer(data[i].nPage);
            record.insert(record.end(), pointer.begin(), pointer.end());
            AppendLE(record, data[i].nSlot, 2);
        }
        Link link = PutRecord(record, true);
        link.nEnd = data[first + count - 1].nEnd;
        nodes.push_back(link);
    }
    return nodes;
}

Bytes CLobStore::WriteTextValue(const Bytes& value) {
    const std::uint32_t blobId = m_nNextBlobId++;
    std::uint8_t level = 0;
    const std::vector<Link> children = WriteChildren(value, blobId, kRootLinks, level);
    const bool is2000 = m_File.GetFormat() == MdfFormat::Sql2000;
    Bytes root = LobHeader(24 + 12 * kRootLinks, blobId, is2000 ? kLargeRoot2000 : kLargeRoot);
    AppendLE(root, kRootLinks, 2);
    AppendLE(root, children.size(), 2);
    AppendLE(root, level, 2);
    AppendLE(root, 0, 4);
    for (const Link& child : children)
        AppendRootLink(root, child.nEnd, child.nPage, child.nSlot);
    root.resize(24 + 12 * kRootLinks, 0);
    const Link at = PutRecord(root, false);

    // Text pointer: the value's timestamp, then the root's page pointer and slot.
    Bytes pointer = LE(blobId, 8);
    const Bytes page = PagePointer(at.nPage);
    pointer.insert(pointer.end(), page.begin(), page.end());
    AppendLE(pointer, at.nSlot, 2);
    return pointer;
}

Bytes CLobStore::WriteMaxValue(const Bytes& value) {
    const std::uint32_t blobId = m_nNextBlobId++;
    std::uint8_t level = 0;
    const std::vector<Link> children = WriteChildren(value, blobId, kRootLinks, level);
    Bytes root = {kInRowRoot, level, 0, 0};
    AppendLE(root, 1, 4);  // update sequence
    AppendLE(root, blobId, 4);
    for (const Link& child : children)
        AppendRootLink(root, child.nEnd, child.nPage, child.nSlot);
    return root;
}

void CLobStore::Flush() {
    if (m_pMix) m_File.WritePage(*m_pMix);
    if (m_pTree) m_File.WritePage(*m_pTree);
    m_pMix.reset();
    m_pTree.reset();
}

}  // namespace mdfw
