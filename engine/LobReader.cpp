#include <vector>

#include "ByteReader.h"
#include "DataPageParser.h"
#include "DataRecord.h"
#include "EngineFlags.h"
#include "ValueFile.h"

namespace {
// LOB trees are a few levels deep; anything deeper is a damaged file.
constexpr int kMaxLobDepth = 16;

std::uint64_t VisitKey(std::uint32_t page, std::uint16_t slot) {
    return std::uint64_t{page} << 16 | slot;
}

// The bytes of a small root or data record, or an empty view when they are not wholly inside
// the page.
std::span<const std::uint8_t> LobData(const ByteReader& reader, std::size_t q, std::uint16_t type) {
    using namespace lob_record;
    std::int32_t count = 0;
    std::size_t start = 0;
    if (type == kSmallRoot) {
        start = q + kSmallData;
        count = reader.I16Or(q + kSmallSize);
    } else {
        start = q + kData;
        count = static_cast<std::int16_t>(reader.U16Or(q + kLength) - kData);
    }
    if (count <= 0) return {};
    return reader.Bytes(start, static_cast<std::size_t>(count));
}
}  // namespace

bool CDataPageParser::LoadLobRecord(const LobRef& ref, std::size_t& q) {
    if (ref.nPage != m_nLobPage || m_nLobPage == 0) {
        m_nLobPage = 0;
        PageHeader header;
        if (!m_DataFile.ReadPage(ref.nPage, m_LobPage, header) ||
            (header.nWord != page::kLobPage && header.nWord != page::kLobPage2) ||
            !RepairTornPage(m_LobPage))
            return false;
        m_nLobPage = ref.nPage;
    }
    // The slot number plus one is taken in 16 bits: slot 65535 has no entry in the page.
    const auto slots = static_cast<std::uint16_t>(ref.nSlot + 1);
    // The slot entry itself must lie after the page header.
    if (slots == 0 || 2 * std::size_t{slots} > page::kSize - page::kHeaderSize) return false;
    q = ByteReader(m_LobPage).U16Or(page::SlotEntryOffset(slots - 1u));
    return page::IsRecordOffset(static_cast<std::uint32_t>(q)) &&
           q + lob_record::kType + 2 <= page::kSize;
}

bool CDataPageParser::AppendLobValue(const LobRef& ref, int depth, LobVisits& visits,
                                     CValueFile& out) {
    using namespace lob_record;
    // A pointer loop or a tree deeper than any real one gives nothing for the part cut off.
    if (depth > kMaxLobDepth || !visits.insert(VisitKey(ref.nPage, ref.nSlot)).second) return true;
    if (PollStop()) return false;
    std::size_t q = 0;
    if (!LoadLobRecord(ref, q)) return true;
    const ByteReader reader(m_LobPage);
    const std::uint16_t type = reader.U16Or(q + kType);
    if (type == kSmallRoot || type == kDataRecord) return out.Append(LobData(reader, q, type));

    std::size_t first = 0;
    std::size_t size = 0;
    std::size_t pointerOffset = 0;
    if (type == kInternal) {
        first = q + kInternalChildren;
        size = kInternalChildSize;
        pointerOffset = 0;
    } else if (type == kLargeRoot || type == kLargeRootYukon) {
        first = q + kLargeRootChildren;
        size = kLargeRootChildSize;
        pointerOffset = kRootEntryPointerOffset;
    } else {
        return true;
    }
    // The children are taken from the page before it is replaced by theirs.
    std::vector<LobRef> children;
    const std::uint16_t count = reader.U16Or(q + kChildCount);
    for (std::size_t j = 0; j < count && reader.Has(first + j * size, size); ++j) {
        const std::size_t child = first + j * size - pointerOffset;
        children.push_back(
            {reader.U32Or(child + kPointerPage), reader.U16Or(child + kPointerSlot)});
    }
    for (const LobRef& child : children)
        if (!AppendLobValue(child, depth + 1, visits, out)) return false;
    return true;
}

std::uint16_t CDataPageParser::ReadLob(std::vector<std::uint8_t>& buffer,
                                       const std::u16string& path) {
    using namespace lob_record;
    if (buffer.size() < kTextPointerSize || PollStop()) return 0;
    const bool openedHere = !m_DataFile.IsOpen();
    if (openedHere && !OpenDataFile(path)) return 0;
    struct CloseWhenDone {
        CDataFile& file;
        bool close;
        ~CloseWhenDone() {
            if (close) file.Close();
        }
    } closer{m_DataFile, openedHere};

    const ByteReader pointer(buffer);
    const LobRef root{pointer.U32Or(kPointerPage), pointer.U16Or(kPointerSlot)};
    std::size_t q = 0;
    if (!LoadLobRecord(root, q)) return 0;
    const ByteReader reader(m_LobPage);
    const std::uint16_t type = reader.U16Or(q + kType);
    if (type == kSmallRoot || type == kDataRecord) {
        const auto data = LobData(reader, q, type);
        if (data.empty() || data.size() > record_file::kLengthMask) return 0;
        buffer.assign(data.begin(), data.end());
        return static_cast<std::uint16_t>(data.size());
    }
    if (type != kInternal && type != kLargeRoot && type != kLargeRootYukon) return 0;
    CValueFile value;
    if (!value.Create()) return 0;
    LobVisits visits;
    if (!AppendLobValue(root, 0, visits, value)) {
        if (!g_bStopParsing) m_bWriteFailed = true;
        return 0;
    }
    if (!value.Finish()) {
        m_bWriteFailed = true;
        return 0;
    }
    buffer = Utf16LeBytes(value.GetPath());
    return static_cast<std::uint16_t>(buffer.size() | record_file::kValueFileFlag);
}

void CDataPageParser::AddLobColumn(std::span<const std::uint8_t> textPointer,
                                   const std::u16string& path) {
    std::vector<std::uint8_t> buffer(textPointer.begin(), textPointer.end());
    const std::uint16_t word = ReadLob(buffer, path);
    if (word == 0)
        m_RecordFile.AddNull();
    else
        m_RecordFile.AddItem(word, buffer);
}

void CDataPageParser::AddComplexColumn(std::span<const std::uint8_t> root) {
    using namespace lob_record;
    CValueFile value;
    if (!value.Create()) {
        m_RecordFile.AddNull();
        return;
    }
    LobVisits visits;
    const ByteReader reader(root);
    for (std::size_t i = 1; kRootEntrySize * i + kRootEntrySize <= root.size(); ++i) {
        const std::size_t entry = kRootEntrySize * i - kRootEntryPointerOffset;
        const LobRef ref{reader.U32Or(entry + kPointerPage), reader.U16Or(entry + kPointerSlot)};
        if (!AppendLobValue(ref, 0, visits, value)) {
            if (!g_bStopParsing) m_bWriteFailed = true;
            m_RecordFile.AddNull();
            return;
        }
    }
    if (!value.Finish()) {
        m_bWriteFailed = true;
        m_RecordFile.AddNull();
        return;
    }
    m_RecordFile.AddValueFilePath(value.GetPath());
}
