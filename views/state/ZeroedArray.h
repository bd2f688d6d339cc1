#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A fixed array of slots that start as zero bytes (a free slot of the hash tables), taken from
// the system already zeroed: a page of it is mapped in only when a slot on it is first
// written, so that a large table made ahead costs its pages as it fills, not all at once.
template <typename T>
class CZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CZeroedArray() = default;
    explicit CZeroedArray(std::size_t size)
        : m_pSlots(size ? static_cast<T*>(std::calloc(size, sizeof(T))) : nullptr), m_nSize(size) {
        if (size && !m_pSlots) throw std::bad_alloc();
    }
    CZeroedArray(const CZeroedArray& other) : CZeroedArray(other.m_nSize) {
        if (m_nSize) std::memcpy(m_pSlots, other.m_pSlots, m_nSize * sizeof(T));
    }
    CZeroedArray(CZeroedArray&& other) noexcept
        : m_pSlots(std::exchange(other.m_pSlots, nullptr)),
          m_nSize(std::exchange(other.m_nSize, 0)) {}
    CZeroedArray& operator=(CZeroedArray other) noexcept {
        std::swap(m_pSlots, other.m_pSlots);
        std::swap(m_nSize, other.m_nSize);
        return *this;
    }
    ~CZeroedArray() { std::free(m_pSlots); }

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    T& operator[](std::size_t at) { return m_pSlots[at]; }
    const T& operator[](std::size_t at) const { return m_pSlots[at]; }
    const T* begin() const { return m_pSlots; }
    const T* end() const { return m_pSlots + m_nSize; }

private:
    T* m_pSlots = nullptr;
    std::size_t m_nSize = 0;
};
