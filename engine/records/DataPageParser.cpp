#include "DataPageParser.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

#include "ByteReader.h"
#include "DataRecord.h"
#include "EngineFlags.h"
#include "ForwardingCheck.h"
#include "PageRunReader.h"
#include "PageVerification.h"
#include "ParseReport.h"
#include "PregressStatus.h"
#include "RecordColumns.h"
#include "RecordStructure.h"
#include "SqlTypes.h"
#include "TablePageCheck.h"

namespace {
// Asked for every record: a byte comparison, where comparing the texts code unit by code unit
// took a quarter of the decoding.
bool SamePath(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}
}  // namespace

bool CDataPageParser::OpenDataFile(const std::u16string& path) {
    m_nLobPage = 0;
    return m_DataFile.Open(path);
}

bool CDataPageParser::ReadTablePages(CSqlTable* table, const std::u16string& path) {
    if (!table || PollStop()) return false;
    m_bWriteFailed = false;
    m_nDamage = table_damage::kNone;
    m_DamageDetails.clear();
    m_UnusedPagesWithRows = {};
    m_nLobBytes = 0;
    m_bPageFailsChecks = false;
    m_SharedValues.clear();
    m_SharedOrder.clear();
    if (!OpenDataFile(path)) {
        m_nDamage = table_damage::kPagesDamaged;
        return false;
    }
    std::uint64_t written = 0;
    CTablePageCheck check(*table, m_DataFile);
    m_pCheck = &check;
    table->m_DamagedValueRows.clear();
    const bool decoded = DecodeListedPages(*table, path, check, written);
    m_pCheck = nullptr;
    const TableDamage found = check.GetDamage();
    m_nDamage |= found.nFlags;
    m_DamageDetails = found.details;
    m_UnusedPagesWithRows = check.GetUnusedPagesWithRows();
    m_DataFile.Close();
    // The rows still gathered reach the file before anything can read it, after a stop too; a
    // failed write drops those gathered since the last one.
    const bool flushed = m_RecordFile.Close();
    if (!flushed) {
        m_bWriteFailed = true;
        written = m_RecordFile.GetRowsWritten();
    }
    if (m_bWriteFailed) m_nDamage |= table_damage::kRowsNotWritten;
    // A stop leaves the record count as it was; otherwise it counts the rows in the file.
    if (g_bStopParsing) return false;
    table->m_nRecords = written;
    return decoded && flushed;
}

bool CDataPageParser::DecodeListedPages(CSqlTable& table, const std::u16string& path,
                                        CTablePageCheck& check, std::uint64_t& written) {
    const bool userTable = table.m_strType == u"U ";
    // Rows in a clustered index never move to another page: no record of it is forwarded.
    const bool clustered = userTable && table.m_nIndexId == 1;
    CPageRunReader pages(m_DataFile, table.m_Pages);
    // A sound page gives each record one slot: slots that repeat an offset come from damage
    // and would only write the same row again. The offsets met on the page are marked, and
    // unmarked one by one before the next page.
    std::bitset<page::kSize> met;
    std::vector<SlotRecord> onPage;
    CForwardingCheck forwarding;
    for (std::uint32_t p : table.m_Pages) {
        if (PollStop()) return false;
        PageHeader header;
        if (!m_DataFile.HoldsPage(p)) {
            m_nDamage |= table_damage::kPagesPastEnd;
            continue;
        }
        PageBuffer* read = pages.Read(p, header);
        if (!read || !check.HoldsRows(p, header, *read)) {
            check.PassOver(p, read ? &header : nullptr);
            continue;
        }
        PageBuffer& buffer = *read;
        m_bPageFailsChecks = !check.Verify(p, buffer);
        RepairTornPage(buffer);
        const ByteReader reader(buffer);
        for (const SlotRecord& record : onPage)
            met.reset(record.nOffset);
        onPage.clear();
        // The page is named once, at its first slot that cannot be read.
        bool named = false;
        auto unreadable = [&](std::size_t slot) {
            if (!named) check.SlotUnreadable(p, slot);
            named = true;
        };
        const std::size_t recordsEnd = RecordsEnd(reader, header.nSlotCount);
        for (std::size_t slot = 0; slot < header.nSlotCount; ++slot) {
            if (PollStop()) return false;
            if (2 * (slot + 1) > page::kSize) break;
            const std::uint16_t r = reader.U16Or(page::SlotEntryOffset(slot));
            // Offset 0 is the slot of a deleted row.
            if (r == 0) continue;
            if (!page::IsRecordOffset(r) || met.test(r)) {
                unreadable(slot);
                continue;
            }
            met.set(r);
            onPage.push_back(
                {slot, r, ReadRecordStructure(reader, r, recordsEnd, g_bFileVersion2005)});
        }
        MarkRecordsInsideOthers(onPage);
        // SQL Server counts a page's ghosts in its header as it makes and removes them, in the
        // same write: a ghost beyond that count was a row until damage changed its status.
        // (The PFS byte's ghost bit is another page's, and may lag behind the page.)
        std::size_t ghosts = 0;
        for (const SlotRecord& record : onPage) {
            // The record file stands from the first record on, if it is a ghost too.
            if (PollStop() || !OpenRecordFile(table)) return false;
            if (!record.structure.bReadable || (clustered && record.structure.bForwarding)) {
                unreadable(record.nSlot);
                continue;
            }
            if (record.structure.bForwarding) {
                if (record.structure.bHoldsRow)
                    forwarding.AddForwarded(p, record.nSlot, record.structure.backPointer);
                else
                    forwarding.AddStub(p, record.nSlot, record.structure.forwardedTo);
            }
            if (record.structure.bGhost && ++ghosts > header.nGhostCount) {
                unreadable(record.nSlot);
                continue;
            }
            // Under row versioning a heap's deleted row stays as a ghost until cleanup, and the
            // stub of a row that was forwarded may still lead to it: no row is lost there. (An
            // index's ghosts, which may be many, meet no stub.)
            if (record.structure.bGhost && !clustered)
                forwarding.AddForwarded(p, record.nSlot, std::nullopt);
            // Ghosts and forwarding stubs hold no row.
            if (!record.structure.bHoldsRow) continue;
            // A user table's columns come from its catalog entry; a catalog table's layout
            // names only the columns the readers take.
            if (userTable && !RecordFitsColumns(table, record.structure, reader, record.nOffset,
                                                m_bEveryNotNullColumn)) {
                unreadable(record.nSlot);
                continue;
            }
            if (ParseRecord(table, buffer, record.nOffset, record.structure, path)) {
                if (userTable)
                    CPregressStatus::SetRecordsCount(CPregressStatus::GetRecordsCount() + 1);
                if (m_pRowAddresses)
                    m_pRowAddresses->push_back({p, static_cast<std::uint16_t>(record.nSlot)});
                ++written;
            } else if (m_bWriteFailed || g_bStopParsing) {
                return false;
            } else {
                unreadable(record.nSlot);
            }
        }
        if (named) forwarding.PageNamed(p);
    }
    for (const RecordAddress& stub : forwarding.StubsLeadingNowhere())
        check.SlotUnreadable(stub.nPage, stub.nSlot);
    return true;
}

void CDataPageParser::MarkRecordsInsideOthers(std::vector<SlotRecord>& records) {
    // In offset order each record must end before the next begins; a record that begins inside
    // the one before is no record of its own.
    std::vector<SlotRecord*> byOffset;
    for (SlotRecord& record : records)
        if (record.structure.bReadable) byOffset.push_back(&record);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const SlotRecord* a, const SlotRecord* b) { return a->nOffset < b->nOffset; });
    std::size_t reach = 0;
    for (SlotRecord* record : byOffset) {
        if (record->nOffset < reach) {
            record->structure.bReadable = false;
            continue;
        }
        reach = std::max(reach, record->structure.nEnd);
    }
}

bool CDataPageParser::OpenRecordFile(const CSqlTable& table) {
    if (m_RecordFile.IsOpen() && SamePath(m_strRecordFilePath, table.m_strRecordFile)) return true;
    m_strRecordFilePath = table.m_strRecordFile;
    // A record file that cannot be opened loses the rows: the table's result is false.
    if (!m_RecordFile.Open(m_strRecordFilePath)) {
        m_bWriteFailed = true;
        return false;
    }
    m_nRowIndex = 0;
    return true;
}

bool CDataPageParser::ParseRecord(CSqlTable& table, const PageBuffer& page, std::size_t r,
                                  const RecordStructure& structure, const std::u16string& path) {
    using namespace data_record;
    // Large values are read from the same data file, kept open for the whole table.
    if (!m_DataFile.IsOpen() && !OpenDataFile(path)) return false;
    const ByteReader reader(page);
    m_bValueDamaged = false;

    const std::size_t f = structure.nFixedEnd;
    const auto n = static_cast<std::int32_t>(structure.nColumns);
    const std::size_t m = structure.nBitmapBytes;
    const std::size_t bitmap = r + f + 2;
    auto isNull = [&](std::int16_t order) {
        if (order < 1) return false;
        const std::size_t bit = static_cast<std::size_t>(order - 1);
        return (page[bitmap + bit / 8] >> (bit % 8) & 1) != 0;
    };
    const auto t = static_cast<std::int32_t>(structure.nVariableColumns);
    const std::size_t endOffsets = r + f + m + 4;
    // Whether a text, ntext or image value may stand in the row itself ("text in row"). On
    // 2005/2008 files the catalog says; SQL Server 2000 marks every text pointer and in-row
    // root as a complex column, so its record tells each value apart by that mark.
    const bool textInRow = !g_bFileVersion2005 || table.m_nTextInRowLimit > 0;

    for (const CSqlColumn& column : *table.m_pColumns) {
        if (PollStop()) {
            m_RecordFile.DiscardRow();
            return false;
        }
        std::int32_t len = column.m_nLength;
        if (column.m_nColOrder > n || isNull(column.m_nColOrder)) len = 0;
        std::int32_t start = 0;
        bool complex = false;
        bool present = len != 0;
        if (column.m_nXOffset < 0) {
            const std::int32_t k = -column.m_nXOffset;
            if (k > t) present = false;
            if (present) {
                std::uint16_t end = 0;
                if (k == 1) {
                    start = static_cast<std::int32_t>(endOffsets - r) + 2 * t;
                    end = reader.U16Or(endOffsets);
                } else {
                    start = reader.U16Or(endOffsets + 2 * (k - 2));
                    end = reader.U16Or(endOffsets + 2 * (k - 1));
                    present = reader.Has(endOffsets + 2 * (k - 1), 2);
                }
                complex = (end & kComplexColumn) != 0;
                start &= kEndOffsetMask;
                len = static_cast<std::int16_t>((end & kEndOffsetMask) - start);
            }
        } else {
            // A fixed-length value lies inside the fixed part; beyond it is another column.
            start = column.m_nXOffset;
            if (start < static_cast<std::int32_t>(kFixedPartStart) ||
                static_cast<std::size_t>(start + len) > f)
                present = false;
        }
        present = present && len > 0 && start > 0 && r + start + len < page::kSize;
        // SQL Server 2000 marks the end offsets of its text pointers alone so: it keeps no other
        // value off the row.
        if (complex && !g_bFileVersion2005 && !IsTextPointerType(column.m_nXType)) {
            m_RecordFile.DiscardRow();
            return false;
        }
        if (!present) {
            m_RecordFile.AddNull();
            continue;
        }
        const std::span<const std::uint8_t> bytes(page.data() + r + start,
                                                  static_cast<std::size_t>(len));
        if (IsTextPointerType(column.m_nXType)) {
            AddTextColumn(bytes, complex, textInRow, path);
        } else if (complex) {
            AddComplexColumn(bytes);
        } else {
            m_RecordFile.AddItem(static_cast<std::uint16_t>(len), bytes);
        }
        if (g_bStopParsing) {
            m_RecordFile.DiscardRow();
            return false;
        }
    }
    if (!m_RecordFile.CommitRow()) {
        m_bWriteFailed = true;
        return false;
    }
    if (m_bValueDamaged || m_bPageFailsChecks) table.AddDamagedValueRow(m_nRowIndex);
    ++m_nRowIndex;
    return true;
}
