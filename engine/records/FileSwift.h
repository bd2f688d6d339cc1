#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "File64.h"

// A read-only file read through an in-memory window of at most 1 MiB: how record files are
// read back row by row. A read never returns a partial count: past the end it returns 0,
// which is how readers of record files find the end of the rows.
class CFileSwift {
public:
    static constexpr std::uint32_t kMaxWindow = 0x100000;

    CFileSwift() = default;
    CFileSwift(const CFileSwift&) = delete;
    CFileSwift& operator=(const CFileSwift&) = delete;
    virtual ~CFileSwift() = default;

    bool Open(const std::u16string& path);
    void Close();
    // Reads count bytes at the current position; count or 0.
    std::size_t Read(void* buffer, std::size_t count);
    // Reads count bytes at the current position as Read does, without copying them: where they
    // lie in the window (valid until the next read or positioning), or null where Read would
    // return 0 and for more bytes than the window holds.
    const std::uint8_t* ReadView(std::size_t count);
    // Moves to position; the offset in the window, or -1 past the end.
    std::int64_t SetPosition(std::uint64_t position, std::uint64_t extra);
    std::size_t ReadAt(void* buffer, std::size_t count, std::uint64_t position);
    std::uint64_t GetLength() const { return m_nFileLength; }
    std::uint64_t GetPosition() const { return m_nWindowStart + m_nPosInWindow; }

private:
    // Loads n bytes from the window start; false (and an empty window) when they cannot be read.
    bool FillBuffer(std::size_t n);

    CFile64 m_File;
    std::uint32_t m_nWindowSize = 0;
    std::uint64_t m_nWindowStart = 0;
    bool m_bReload = true;
    std::vector<std::uint8_t> m_Window;
    std::uint64_t m_nPosInWindow = 0;
    std::uint64_t m_nFileLength = 0;
};
