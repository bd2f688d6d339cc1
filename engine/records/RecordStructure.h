#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ByteReader.h"

// Where a record of a heap stands: its page and slot (the file is the data file read).
struct RecordAddress {
    std::uint32_t nPage = 0;
    std::uint16_t nSlot = 0;

    bool operator==(const RecordAddress&) const = default;
    auto operator<=>(const RecordAddress&) const = default;
};

// What a record on a data page is, as far as its own bytes tell without the table's columns:
// whether it can be what a data page holds, whether it holds a row, and where its parts lie.
struct RecordStructure {
    // The record is of a type a data page holds in this file's version, and every part of it
    // lies inside the page's records.
    bool bReadable = false;
    // A primary or forwarded record: it holds a row.
    bool bHoldsRow = false;
    // A ghost data record: a row deleted and not yet cleaned up, which the page's header counts.
    bool bGhost = false;
    // A forwarded record or a forwarding stub, which only a heap's rows leave when they move.
    bool bForwarding = false;
    // Of a forwarding stub: the forwarded record that holds its row.
    RecordAddress forwardedTo;
    // Of a forwarded record: the stub its back pointer names (a readable forwarded record always
    // keeps one).
    std::optional<RecordAddress> backPointer;
    // One past its last byte, from the page's start.
    std::size_t nEnd = 0;
    // Of a record with columns (a row or the ghost of one), offsets from the record's start:
    // the fixed part's end (the column-count word), the column count, the null bitmap's bytes
    // and the variable-column count.
    std::size_t nFixedEnd = 0;
    std::size_t nColumns = 0;
    std::size_t nBitmapBytes = 0;
    std::size_t nVariableColumns = 0;
};

// The structure of the record at offset r of a data page whose records end at recordsEnd.
RecordStructure ReadRecordStructure(const ByteReader& page, std::size_t r, std::size_t recordsEnd,
                                    bool version2005);

// Where the records of a data page end: its free-data offset, when that lies between the header
// and the slot array; the slot array otherwise.
std::size_t RecordsEnd(const ByteReader& page, std::size_t slotCount);
