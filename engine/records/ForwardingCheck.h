#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "RecordStructure.h"

// Pairs a heap's forwarding stubs with its forwarded records. A row that outgrew its page in a
// heap moves to another page of the table as a forwarded record, whose back pointer names the
// stub left in its place; the forwarded record is read as a row where it stands. A stub whose
// address leads to no forwarded record of the table read (or to one that names another stub)
// stands for a row that cannot be read: in a sound file there is none, so damage made it, most
// often from a row by its status byte.
//
// Stubs and forwarded records are few in a sound file, and each costs a few bytes until the
// table's pages are read; a page's stubs are gathered while its records are decoded.
class CForwardingCheck {
public:
    void AddStub(std::uint32_t page, std::size_t slot, const RecordAddress& forwardedTo);
    // A forwarded record, or a ghost, which may be a forwarded row deleted under row versioning.
    void AddForwarded(std::uint32_t page, std::size_t slot,
                      const std::optional<RecordAddress>& backPointer);
    // The page's other damage is named already: its stubs add no name of their own.
    void PageNamed(std::uint32_t page);
    // After every page of the table: the first stub of each page not named yet whose address
    // leads to no forwarded record that leads back, in the order the pages were read.
    std::vector<RecordAddress> StubsLeadingNowhere();

private:
    struct Stub {
        RecordAddress at;
        RecordAddress forwardedTo;
        bool bPageNamed;
    };
    struct Forwarded {
        RecordAddress at;
        std::optional<RecordAddress> backPointer;
    };

    std::vector<Stub> m_Stubs;
    std::vector<Forwarded> m_Forwarded;
};
