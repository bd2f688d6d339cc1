#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A read-only file with 64-bit offsets. Every read is whole or an error: a short read never
// leaves stale bytes behind for the caller.
class CFile64 {
public:
    CFile64() = default;
    CFile64(const CFile64&) = delete;
    CFile64& operator=(const CFile64&) = delete;
    virtual ~CFile64() { Close(); }

    bool Open(const std::u16string& path);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    std::uint64_t GetSize() const { return m_nSize; }
    // Reads exactly count bytes at offset; false when they cannot all be read.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count);

private:
    std::FILE* m_pFile = nullptr;
    std::uint64_t m_nSize = 0;
    // Where the stream stands after the last read, so reading on needs no seek.
    std::uint64_t m_nPosition = UINT64_MAX;
};
