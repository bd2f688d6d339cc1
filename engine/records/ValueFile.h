#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// A new value file in the working folder: one large value as raw bytes. The content is
// gathered in a bounded buffer and written in large writes, so a value takes one create, the
// writes of its content and one close. Every write is checked; a value file that cannot be
// written whole is removed, so no path ever names a missing or partial value.
class CValueFile {
public:
    // Bytes gathered before they are written.
    static constexpr std::size_t kBufferSize = 0x100000;

    CValueFile() = default;
    CValueFile(const CValueFile&) = delete;
    CValueFile& operator=(const CValueFile&) = delete;
    // Removes the file unless Finish succeeded.
    ~CValueFile();

    // Creates a new uniquely named file.
    bool Create();
    bool Append(std::span<const std::uint8_t> bytes);
    // Writes what is gathered and closes the file; true when every write succeeded. The file
    // then stays.
    bool Finish();
    const std::u16string& GetPath() const { return m_strPath; }
    std::uint64_t GetSize() const { return m_nSize; }

private:
    // Writes the gathered bytes; false once any write has failed.
    bool Flush();

    std::FILE* m_pFile = nullptr;
    std::u16string m_strPath;
    std::vector<std::uint8_t> m_Buffer;
    std::uint64_t m_nSize = 0;
    bool m_bFailed = false;
    bool m_bKept = false;
};
