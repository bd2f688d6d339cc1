#include <algorithm>
#include <utility>
#include <vector>

#include "ByteReader.h"
#include "DataPageParser.h"
#include "DataRecord.h"
#include "EngineFlags.h"
#include "PageVerification.h"
#include "ParseReport.h"
#include "TablePageCheck.h"
#include "ValueFile.h"

void CDataPageParser::ValueCutShort() {
    m_nDamage |= table_damage::kValuesCutShort;
    m_bValueDamaged = true;
}

namespace {
// LOB trees are a few levels deep; anything deeper is a damaged file.
constexpr int kMaxLobDepth = 16;

// SQL Server's limit on the size of one large value.
constexpr std::uint64_t kMaxValueSize = 0x7FFFFFFF;

// Values kept for sharing: rows that share a root come from damage and lie close together.
constexpr std::size_t kSharedValues = 1024;

// A value's record set grown larger than this is dropped rather than cleared, since clearing
// walks every bucket.
constexpr std::size_t kValueRecordBuckets = 64;

std::uint64_t RecordKey(std::uint32_t page, std::size_t q) {
    return std::uint64_t{page} << 16 | q;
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

// The blob id of the value a LOB record belongs to: every piece of a value carries its root's.
std::uint64_t BlobId(const ByteReader& reader, std::size_t q) {
    return std::uint64_t{reader.U32Or(q + lob_record::kBlobId + 4)} << 32 |
           reader.U32Or(q + lob_record::kBlobId);
}

// The offset a LOB node's child entry ends its value's part at, counted from the node's first
// byte of value: the parts' lengths are the differences.
std::uint32_t ChildEnd(const ByteReader& reader, std::size_t entry) {
    return reader.U32Or(entry + lob_record::kChildEndOffset);
}

// How many bytes of its value a LOB record says it holds: a data record or small root its data,
// a node the end of its last child's part.
std::uint64_t StatedLength(const ByteReader& reader, std::size_t q, std::uint16_t type) {
    using namespace lob_record;
    if (type == kSmallRoot) return reader.U16Or(q + kSmallSize);
    if (type == kDataRecord) {
        const std::uint16_t length = reader.U16Or(q + kLength);
        return length > kData ? length - kData : 0;
    }
    const std::uint16_t count = reader.U16Or(q + kChildCount);
    if (count == 0) return 0;
    if (type == kInternal)
        return ChildEnd(reader, q + kInternalChildren + (count - 1u) * kInternalChildSize);
    return ChildEnd(reader, q + kLargeRootChildren + (count - 1u) * kLargeRootChildSize);
}
}  // namespace

bool CDataPageParser::LoadLobRecord(const LobRef& ref, std::size_t& q) {
    if (ref.nPage != m_nLobPage || m_nLobPage == 0) {
        m_nLobPage = 0;
        m_bLobPageFailsChecks = false;
        PageHeader header;
        const bool read = m_DataFile.ReadPage(ref.nPage, m_LobPage, header);
        if (m_pCheck) {
            // A page that is not this page is described by the header it holds.
            const bool held = m_DataFile.HoldsPage(ref.nPage);
            if (!read && held) header = DecodePageHeader(m_LobPage.data());
            switch (m_pCheck->VerifyLob(ref.nPage, held ? &m_LobPage : nullptr,
                                        held ? &header : nullptr)) {
                case CTablePageCheck::LobVerdict::Sound:
                    break;
                case CTablePageCheck::LobVerdict::FailsChecks:
                    m_bLobPageFailsChecks = true;
                    break;
                case CTablePageCheck::LobVerdict::NotOwn:
                    return false;
            }
        }
        if (!read || (header.nWord != page::kLobPage && header.nWord != page::kLobPage2))
            return false;
        RepairTornPage(m_LobPage);
        m_nLobPage = ref.nPage;
    }
    // The data of a page failing its checks is kept, and the value said to be damaged.
    if (m_bLobPageFailsChecks) m_bValueDamaged = true;
    // The slot number plus one is taken in 16 bits: slot 65535 has no entry in the page.
    const auto slots = static_cast<std::uint16_t>(ref.nSlot + 1);
    // The slot entry itself must lie after the page header.
    if (slots == 0 || 2 * std::size_t{slots} > page::kSize - page::kHeaderSize) return false;
    q = ByteReader(m_LobPage).U16Or(page::SlotEntryOffset(slots - 1u));
    return page::IsRecordOffset(static_cast<std::uint32_t>(q)) &&
           q + lob_record::kType + 2 <= page::kSize;
}

std::optional<std::uint64_t> CDataPageParser::LobRecordKey(const LobRef& ref) {
    std::size_t q = 0;
    if (!LoadLobRecord(ref, q)) return std::nullopt;
    return RecordKey(ref.nPage, q);
}

std::size_t CDataPageParser::TakeLobBytes(std::size_t count, std::uint64_t valueSize) {
    // No value is larger than SQL Server allows, and no table's values hold more than the file
    // they were read from: more bytes can only come from records read over and over.
    const std::uint64_t fileSize = m_DataFile.GetSize();
    const std::uint64_t valueRoom = kMaxValueSize > valueSize ? kMaxValueSize - valueSize : 0;
    const std::uint64_t tableRoom = fileSize > m_nLobBytes ? fileSize - m_nLobBytes : 0;
    const std::uint64_t room = std::min(valueRoom, tableRoom);
    if (count > room) {
        ValueCutShort();
        count = static_cast<std::size_t>(room);
    }
    m_nLobBytes += count;
    return count;
}

bool CDataPageParser::AppendLobData(std::span<const std::uint8_t> data, CValueFile& out) {
    return out.Append(data.first(TakeLobBytes(data.size(), out.GetSize())));
}

bool CDataPageParser::AppendLobValue(const LobRef& ref, int depth, const LobPiece* piece,
                                     CValueFile& out) {
    using namespace lob_record;
    if (PollStop()) return false;
    // A part that is missing, deeper than any real tree, or stored in a record this value met
    // before (a loop, a record led to from two places) is left out.
    std::size_t q = 0;
    if (depth > kMaxLobDepth || !LoadLobRecord(ref, q) ||
        !m_ValueRecords.insert(RecordKey(ref.nPage, q)).second) {
        ValueCutShort();
        return true;
    }
    const ByteReader reader(m_LobPage);
    const std::uint16_t type = reader.U16Or(q + kType);
    // A piece of another value, or one whose length is not what its parent gives, came to stand
    // where it is through damage (to it, to its parent, or to the page it lies on).
    if (piece) {
        const bool otherValue = BlobId(reader, q) != piece->nBlobId;
        if (otherValue || StatedLength(reader, q, type) != piece->nLength) {
            if (m_pCheck) m_pCheck->LobPieceDisagrees(ref.nPage, ref.nSlot, otherValue);
            ValueCutShort();
            return true;
        }
    }
    if (type == kSmallRoot || type == kDataRecord)
        return AppendLobData(LobData(reader, q, type), out);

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
        ValueCutShort();
        return true;
    }
    // The children are taken from the page before it is replaced by theirs.
    std::vector<std::pair<LobRef, LobPiece>> children;
    const std::uint64_t blobId = BlobId(reader, q);
    const std::uint16_t count = reader.U16Or(q + kChildCount);
    std::uint32_t previousEnd = 0;
    for (std::size_t j = 0; j < count && reader.Has(first + j * size, size); ++j) {
        const std::size_t entry = first + j * size;
        const std::size_t child = entry - pointerOffset;
        const std::uint32_t end = ChildEnd(reader, entry);
        children.push_back(
            {{reader.U32Or(child + kPointerPage), reader.U16Or(child + kPointerSlot)},
             {blobId, end - previousEnd}});
        previousEnd = end;
    }
    for (const auto& [child, childPiece] : children)
        if (!AppendLobValue(child, depth + 1, &childPiece, out)) return false;
    return true;
}

std::optional<std::u16string> CDataPageParser::GatherValue(const std::vector<LobRef>& roots) {
    std::vector<std::uint64_t> key;
    for (const LobRef& root : roots)
        key.push_back(LobRecordKey(root).value_or(0));
    if (const auto shared = m_SharedValues.find(key.empty() ? 0 : key.front());
        shared != m_SharedValues.end() && shared->second.roots == key) {
        if (shared->second.bDamaged) m_bValueDamaged = true;
        return shared->second.path;
    }
    if (m_ValueRecords.bucket_count() > kValueRecordBuckets)
        m_ValueRecords = {};
    else
        m_ValueRecords.clear();
    // Whether this value is damaged, apart from the row's other values.
    const bool rowDamaged = std::exchange(m_bValueDamaged, false);
    CValueFile value;
    if (!value.Create()) {
        m_bWriteFailed = true;
        return std::nullopt;
    }
    for (const LobRef& root : roots) {
        if (!AppendLobValue(root, 0, nullptr, value)) {
            if (!g_bStopParsing) m_bWriteFailed = true;
            return std::nullopt;
        }
    }
    if (!value.Finish()) {
        m_bWriteFailed = true;
        return std::nullopt;
    }
    RememberValue(std::move(key), value.GetPath(), m_bValueDamaged);
    m_bValueDamaged = m_bValueDamaged || rowDamaged;
    return value.GetPath();
}

void CDataPageParser::RememberValue(std::vector<std::uint64_t> roots, const std::u16string& path,
                                    bool damaged) {
    const std::uint64_t first = roots.empty() ? 0 : roots.front();
    if (!m_SharedValues.try_emplace(first, SharedValue{std::move(roots), path, damaged}).second)
        return;
    m_SharedOrder.push_back(first);
    if (m_SharedOrder.size() > kSharedValues) {
        m_SharedValues.erase(m_SharedOrder.front());
        m_SharedOrder.pop_front();
    }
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
    if (!LoadLobRecord(root, q)) {
        ValueCutShort();
        return 0;
    }
    const ByteReader reader(m_LobPage);
    const std::uint16_t type = reader.U16Or(q + kType);
    if (type == kSmallRoot || type == kDataRecord) {
        auto data = LobData(reader, q, type);
        if (data.empty() || data.size() > record_file::kLengthMask) return 0;
        // A value kept in the row file counts against the table's limit like a value file.
        data = data.first(TakeLobBytes(data.size(), 0));
        if (data.empty()) return 0;
        buffer.assign(data.begin(), data.end());
        return static_cast<std::uint16_t>(data.size());
    }
    if (type != kInternal && type != kLargeRoot && type != kLargeRootYukon) {
        ValueCutShort();
        return 0;
    }
    const auto valuePath = GatherValue({root});
    if (!valuePath) return 0;
    buffer = Utf16LeBytes(*valuePath);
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

void CDataPageParser::AddTextColumn(std::span<const std::uint8_t> bytes, bool complex,
                                    bool textInRow, const std::u16string& path) {
    using namespace lob_record;
    if (!textInRow || (complex && bytes.size() == kTextPointerSize)) {
        AddLobColumn(bytes, path);
    } else if (!complex) {
        m_RecordFile.AddItem(static_cast<std::uint16_t>(bytes.size()), bytes);
    } else if (bytes.size() >= kRootEntrySize + kInRowRootMinLinks * kRootEntrySize &&
               bytes.size() <= kRootEntrySize + kInRowRootMaxLinks * kRootEntrySize &&
               bytes.size() % kRootEntrySize == 0) {
        AddComplexColumn(bytes);
    } else {
        // Neither a pointer nor a root: the value cannot be read.
        ValueCutShort();
        m_RecordFile.AddNull();
    }
}

void CDataPageParser::AddComplexColumn(std::span<const std::uint8_t> root) {
    using namespace lob_record;
    std::vector<LobRef> entries;
    const ByteReader reader(root);
    for (std::size_t i = 1; kRootEntrySize * i + kRootEntrySize <= root.size(); ++i) {
        const std::size_t entry = kRootEntrySize * i - kRootEntryPointerOffset;
        entries.push_back({reader.U32Or(entry + kPointerPage), reader.U16Or(entry + kPointerSlot)});
    }
    if (const auto path = GatherValue(entries))
        m_RecordFile.AddValueFilePath(*path);
    else
        m_RecordFile.AddNull();
}
