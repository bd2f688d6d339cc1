#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "DataFile.h"
#include "RecordFile.h"
#include "SqlDataContainer.h"

class CValueFile;

// Reads data and LOB pages: repairs torn pages, decodes a table's records into its record
// file and gathers large values into value files. A short-lived object built for one run.
class CDataPageParser {
public:
    CDataPageParser(StopCallback stop, void* context) : m_pStop(stop), m_pStopContext(context) {}
    virtual ~CDataPageParser() = default;

    // Puts back the two bits of each sector's last byte that torn-page detection moved into
    // the header's torn-bits word. False only when a stop was seen.
    bool RestoreTornBits(PageBuffer& page);
    // Repairs a page read from the file when its torn-bits flag is set; false only on a stop.
    bool RepairTornPage(PageBuffer& page);
    // Reads a page of this file and repairs it when its torn-bits flag is set; false when the
    // page cannot be read, is not this page, or a stop was seen.
    bool ReadRepairedPage(CDataFile& file, std::uint32_t page, PageBuffer& buffer,
                          PageHeader& header);

    // Writes one row per data record of the table's listed pages to its record file and sets
    // its record count. True when every listed page was visited and every row written.
    bool ReadTablePages(CSqlTable* table, const std::u16string& path);
    // Decodes the record at offset r of the page into one row of the table's record file;
    // true when the row was added to the record file.
    bool ParseRecord(CSqlTable* table, const PageBuffer& page, std::size_t r,
                     const std::u16string& path);
    // Follows the text pointer in buffer. Returns the length word: the value's byte count with
    // buffer holding the value, the byte count of a value-file path with bit 15 set and buffer
    // holding the path's UTF-16LE bytes, or 0 (buffer untouched) when there is no value.
    std::uint16_t ReadLob(std::vector<std::uint8_t>& buffer, const std::u16string& path);

private:
    struct LobRef {
        std::uint32_t nPage;
        std::uint16_t nSlot;
    };
    using LobVisits = std::unordered_set<std::uint64_t>;

    bool PollStop() const;
    // Decodes the records of every listed page into the record file, counting the rows
    // written; false when a stop was seen or a row could not be written.
    bool DecodeListedPages(CSqlTable& table, const std::u16string& path, std::uint64_t& written);
    bool OpenDataFile(const std::u16string& path);
    // Loads the page of the LOB record a reference names into m_LobPage; q is the record's
    // offset in it.
    bool LoadLobRecord(const LobRef& ref, std::size_t& q);
    // Appends the whole value below a LOB record, in order, to the value file; false when
    // something of it could not be read or written.
    bool AppendLobValue(const LobRef& ref, int depth, LobVisits& visits, CValueFile& out);
    // Gathers the value of a complex column (an in-row root) into a value file and adds the
    // item to the row.
    void AddComplexColumn(std::span<const std::uint8_t> root);
    void AddLobColumn(std::span<const std::uint8_t> textPointer, const std::u16string& path);

    std::int16_t m_nPageSize = static_cast<std::int16_t>(page::kSize);
    StopCallback m_pStop;
    void* m_pStopContext;
    // Open for one table's extraction (or one LOB read), shared by the record and LOB reads.
    CDataFile m_DataFile;
    // The last LOB page read (0: none), kept because a value's records share pages.
    std::uint32_t m_nLobPage = 0;
    PageBuffer m_LobPage;
    CRecordFileWriter m_RecordFile;
    std::u16string m_strRecordFilePath;
    bool m_bWriteFailed = false;
};
