#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian reads over a bounded byte view. A read that would pass the end of the view
// yields false (or the fallback value) and never touches a byte outside it.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    std::size_t Size() const { return m_Bytes.size(); }
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= m_Bytes.size() && count <= m_Bytes.size() - offset;
    }

    bool U8(std::size_t offset, std::uint8_t& value) const {
        if (!Has(offset, 1)) return false;
        value = m_Bytes[offset];
        return true;
    }
    bool U16(std::size_t offset, std::uint16_t& value) const {
        if (!Has(offset, 2)) return false;
        value = static_cast<std::uint16_t>(m_Bytes[offset] | m_Bytes[offset + 1] << 8);
        return true;
    }
    bool U32(std::size_t offset, std::uint32_t& value) const {
        if (!Has(offset, 4)) return false;
        value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= std::uint32_t{m_Bytes[offset + i]} << (8 * i);
        return true;
    }
    bool U64(std::size_t offset, std::uint64_t& value) const {
        if (!Has(offset, 8)) return false;
        value = 0;
        for (std::size_t i = 0; i < 8; ++i)
            value |= std::uint64_t{m_Bytes[offset + i]} << (8 * i);
        return true;
    }

    // The value at offset, or fallback when it does not lie within the view.
    std::uint16_t U16Or(std::size_t offset, std::uint16_t fallback = 0) const {
        std::uint16_t value = fallback;
        return U16(offset, value) ? value : fallback;
    }
    std::uint32_t U32Or(std::size_t offset, std::uint32_t fallback = 0) const {
        std::uint32_t value = fallback;
        return U32(offset, value) ? value : fallback;
    }
    std::int16_t I16Or(std::size_t offset, std::int16_t fallback = 0) const {
        return static_cast<std::int16_t>(U16Or(offset, static_cast<std::uint16_t>(fallback)));
    }
    std::int32_t I32Or(std::size_t offset, std::int32_t fallback = 0) const {
        return static_cast<std::int32_t>(U32Or(offset, static_cast<std::uint32_t>(fallback)));
    }

    // The bytes at [offset, offset + count), or an empty view when they do not all lie within.
    std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t count) const {
        if (!Has(offset, count)) return {};
        return m_Bytes.subspan(offset, count);
    }

private:
    std::span<const std::uint8_t> m_Bytes;
};
