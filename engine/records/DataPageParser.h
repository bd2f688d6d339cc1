#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DataFile.h"
#include "EngineFlags.h"
#include "ParseReport.h"
#include "RecordFile.h"
#include "RecordStructure.h"
#include "SqlDataContainer.h"

class CTablePageCheck;
class CValueFile;

// Reads data and LOB pages: repairs torn pages, decodes a table's records into its record
// file and gathers large values into value files. A short-lived object built for one run.
class CDataPageParser {
public:
    CDataPageParser(StopCallback stop, void* context) : m_pStop(stop), m_pStopContext(context) {}
    virtual ~CDataPageParser() = default;

    // Writes one row per data record of the table's listed pages to its record file and sets
    // its record count. True when every listed page was visited and every row written.
    bool ReadTablePages(CSqlTable* table, const std::u16string& path);
    // Why the last ReadTablePages did not read the table whole (table_damage flags); kNone
    // when it did.
    unsigned GetDamage() const { return m_nDamage; }
    // What the last ReadTablePages found where, in words (pages named with what they hold).
    const std::vector<std::u16string>& GetDamageDetails() const { return m_DamageDetails; }
    // The last ReadTablePages' pages of the table that the PFS marks unused yet that hold
    // rows (see CTablePageCheck::GetUnusedPagesWithRows).
    const TableDamage& GetUnusedPagesWithRows() const { return m_UnusedPagesWithRows; }
    // Has the next ReadTablePages note the page and slot each row of the record file came from,
    // in row order, in addresses (a catalog table's, to name a record that holds damage only
    // its values show).
    void KeepRowAddresses(std::vector<RecordAddress>& addresses) { m_pRowAddresses = &addresses; }
    // Takes a user table's record that does not count a NOT NULL column for damage: the file's
    // version writes every such column into every record.
    void ExpectEveryNotNullColumn(bool expect) { m_bEveryNotNullColumn = expect; }
    // Follows the text pointer in buffer. Returns the length word: the value's byte count with
    // buffer holding the value, the byte count of a value-file path with bit 15 set and buffer
    // holding the path's UTF-16LE bytes, or 0 (buffer untouched) when there is no value.
    std::uint16_t ReadLob(std::vector<std::uint8_t>& buffer, const std::u16string& path);

private:
    struct LobRef {
        std::uint32_t nPage;
        std::uint16_t nSlot;
    };
    // What a LOB node says of one of its pieces: the blob id every piece of its value carries,
    // and the piece's length, from the node's offsets.
    struct LobPiece {
        std::uint64_t nBlobId;
        std::uint32_t nLength;
    };
    // A value file gathered for this table and the LOB records of the roots it came from.
    struct SharedValue {
        std::vector<std::uint64_t> roots;
        std::u16string path;
        bool bDamaged;
    };

    // A slot of the page being decoded and the record it leads to.
    struct SlotRecord {
        std::size_t nSlot;
        std::size_t nOffset;
        RecordStructure structure;
    };
    // Opens the table's record file unless it is open; false when it cannot be opened.
    bool OpenRecordFile(const CSqlTable& table);
    // Marks unreadable the records that begin inside another readable record of the page.
    static void MarkRecordsInsideOthers(std::vector<SlotRecord>& records);
    // Decodes the record at offset r of the page, whose structure was read, into one row of the
    // table's record file, which the caller has opened; false when a column's value is one the
    // record cannot hold (the row is dropped), on a failed write or a stop.
    bool ParseRecord(CSqlTable& table, const PageBuffer& page, std::size_t r,
                     const RecordStructure& structure, const std::u16string& path);

    // Inline: it runs between every column of every record.
    bool PollStop() const { return PollStopCallback(m_pStop, m_pStopContext); }
    // Decodes the records of every listed page that check finds the table's own into the
    // record file, counting the rows written, and names to check the forwarding stubs that lead
    // to no forwarded record of the table; false when a stop was seen or a row could not be
    // written.
    bool DecodeListedPages(CSqlTable& table, const std::u16string& path, CTablePageCheck& check,
                           std::uint64_t& written);
    bool OpenDataFile(const std::u16string& path);
    // Loads the page of the LOB record a reference names into m_LobPage; q is the record's
    // offset in it.
    bool LoadLobRecord(const LobRef& ref, std::size_t& q);
    // The key of the stored LOB record a reference leads to (its page and record offset,
    // whatever slot led there); none when it cannot be loaded.
    std::optional<std::uint64_t> LobRecordKey(const LobRef& ref);
    // Appends the whole value below a LOB record, in order, to the value file. A part that
    // cannot be read, a record this value has already gathered, or a piece that disagrees with
    // what its parent node says of it (piece; none for a root) is left out and the value counts
    // as cut short. False only on a stop or a failed write.
    bool AppendLobValue(const LobRef& ref, int depth, const LobPiece* piece, CValueFile& out);
    // Appends a LOB record's data within the limits of one value and of the table.
    bool AppendLobData(std::span<const std::uint8_t> data, CValueFile& out);
    // How many of count more bytes of a value already holding valueSize bytes the limits let
    // through; counts them for the table and marks the values cut short when it is fewer.
    std::size_t TakeLobBytes(std::size_t count, std::uint64_t valueSize);
    // Gathers the value below the roots into a new value file, or names the one gathered
    // recently from the same roots for this table; its path, or none.
    std::optional<std::u16string> GatherValue(const std::vector<LobRef>& roots);
    // Keeps a gathered value among the recent ones, forgetting the oldest beyond the limit.
    void RememberValue(std::vector<std::uint64_t> roots, const std::u16string& path, bool damaged);
    // A part of the value being read is left out: the table's values count as cut short.
    void ValueCutShort();
    // Gathers the value of a complex column (an in-row root) into a value file and adds the
    // item to the row.
    void AddComplexColumn(std::span<const std::uint8_t> root);
    void AddLobColumn(std::span<const std::uint8_t> textPointer, const std::u16string& path);
    // Adds a text, ntext or image value to the row. Without "text in row" its bytes are a text
    // pointer. With it, a value not marked complex is the value itself, and a complex one is a
    // 16-byte text pointer (written before the option was set) or an in-row root.
    void AddTextColumn(std::span<const std::uint8_t> bytes, bool complex, bool textInRow,
                       const std::u16string& path);

    std::int16_t m_nPageSize = static_cast<std::int16_t>(page::kSize);
    StopCallback m_pStop;
    void* m_pStopContext;
    // Open for one table's extraction (or one LOB read), shared by the record and LOB reads.
    CDataFile m_DataFile;
    // The checks of the table being read, which its LOB pages go through too; none outside
    // ReadTablePages.
    CTablePageCheck* m_pCheck = nullptr;
    // The last LOB page read (0: none), kept because a value's records share pages, and
    // whether it fails its checks.
    std::uint32_t m_nLobPage = 0;
    bool m_bLobPageFailsChecks = false;
    PageBuffer m_LobPage;
    // Whether a large value of the row being decoded lost a part or was read from a page
    // failing its checks; and the row's place in the record file.
    bool m_bValueDamaged = false;
    // The page of the records being read fails its checksum or was torn in writing: every row
    // read from it is in doubt.
    bool m_bPageFailsChecks = false;
    bool m_bEveryNotNullColumn = false;
    std::uint64_t m_nRowIndex = 0;
    std::vector<RecordAddress>* m_pRowAddresses = nullptr;
    CRecordFileWriter m_RecordFile;
    std::u16string m_strRecordFilePath;
    bool m_bWriteFailed = false;
    unsigned m_nDamage = 0;
    std::vector<std::u16string> m_DamageDetails;
    TableDamage m_UnusedPagesWithRows;
    // The LOB records gathered for the value being gathered, by page and record offset: a
    // sound file stores each record once in a value.
    std::unordered_set<std::uint64_t> m_ValueRecords;
    // Bytes of large values this table has given, in value files or in its record file. A
    // sound file stores each LOB byte in one value only, so none of its tables gives more than
    // the data file's size; this bounds what damage can write without a set of every record.
    std::uint64_t m_nLobBytes = 0;
    // The values gathered most recently for this table, by the record of their first root,
    // and the order they came in: rows whose pointers lead to the same roots name the same
    // file. A sound file shares no roots, so the few kept cost little; beyond them the byte
    // limit holds.
    std::unordered_map<std::uint64_t, SharedValue> m_SharedValues;
    std::deque<std::uint64_t> m_SharedOrder;
};
