#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The file header (page 0) keeps, in its one record, the size the server gave the file: in pages,
// the fifth variable-length column (4 bytes), in every format from SQL Server 2000 on.
namespace file_header_page {
constexpr std::uint32_t kPage = 0;
constexpr std::uint16_t kHeaderWord = 0x0F01;
constexpr std::size_t kSizeColumn = 4;  // 0-based among the variable-length columns
}  // namespace file_header_page

// The file's size in pages as its header gives it; none when the header page cannot be read
// or its record does not hold the size.
std::optional<std::uint32_t> ReadFileHeaderSize(const std::u16string& path);
