#pragma once

#include <cstdint>
#include <vector>

// Builds data records and LOB records for tests, in the layout SQL Server writes.
class RecordBuilder {
public:
    explicit RecordBuilder(std::uint16_t status = 0x0030) : m_nStatus(status) {}

    RecordBuilder& Fixed(const std::vector<std::uint8_t>& bytes);
    RecordBuilder& Columns(std::int16_t count) {
        m_nColumns = count;
        return *this;
    }
    // Marks null-bitmap position (1-based) as NULL.
    RecordBuilder& Null(int position);
    RecordBuilder& Variable(const std::vector<std::uint8_t>& bytes, bool complex = false);
    std::vector<std::uint8_t> Build() const;

private:
    std::uint16_t m_nStatus;
    std::vector<std::uint8_t> m_Fixed;
    std::int16_t m_nColumns = 0;
    std::vector<int> m_Nulls;
    std::vector<std::pair<std::vector<std::uint8_t>, bool>> m_Variable;
};

// LOB records and pointers.
std::vector<std::uint8_t> LobSmallRoot(const std::vector<std::uint8_t>& data);
std::vector<std::uint8_t> LobData(const std::vector<std::uint8_t>& data);
// A node's child: where it stands, and how many bytes of the value lie below it (the node
// gives each child's end in the value, as SQL Server does).
struct LobChild {
    std::uint32_t page;
    std::uint16_t slot;
    std::uint32_t length = 0;
};
std::vector<std::uint8_t> LobInternal(const std::vector<LobChild>& children);
std::vector<std::uint8_t> LobLargeRoot(const std::vector<LobChild>& children,
                                       std::uint16_t type = 5);
std::vector<std::uint8_t> TextPointer(std::uint32_t page, std::uint16_t slot);
// An in-row root of a complex column: a 12-byte head, then a 12-byte entry per child.
std::vector<std::uint8_t> InRowRoot(const std::vector<LobChild>& children);
