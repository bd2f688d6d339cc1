#pragma once

#include <cstdint>

#include "DataFile.h"
#include "SqlDataContainer.h"

// Reads data and LOB pages: repairs torn pages and decodes a table's records into its
// record file. A short-lived object built for one run.
class CDataPageParser {
public:
    CDataPageParser(StopCallback stop, void* context) : m_pStop(stop), m_pStopContext(context) {}
    virtual ~CDataPageParser() = default;

    // Puts back the two bits of each sector's last byte that torn-page detection moved into
    // the header's torn-bits word. False only when a stop was seen.
    bool RestoreTornBits(PageBuffer& page);
    // Reads a page of this file and repairs it when its torn-bits flag is set; false when the
    // page cannot be read, is not this page, or a stop was seen.
    bool ReadRepairedPage(CDataFile& file, std::uint32_t page, PageBuffer& buffer);

private:
    bool PollStop() const;

    std::int16_t m_nPageSize = static_cast<std::int16_t>(page::kSize);
    StopCallback m_pStop;
    void* m_pStopContext;
};
