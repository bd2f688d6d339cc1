#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "DataFile.h"
#include "PageFormat.h"

// A whole file read into bytes, and bytes written as a whole file: the damage tests copy a data
// file, change some of its bytes and write the copy, reading page headers in the bytes.
template <typename Byte = std::uint8_t>
std::vector<Byte> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename Byte>
void WriteFileBytes(const std::filesystem::path& path, const std::vector<Byte>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The header of a page of a data file held as bytes.
template <typename Byte>
PageHeader PageHeaderOf(const std::vector<Byte>& bytes, std::uint32_t page) {
    return DecodePageHeader(
        reinterpret_cast<const std::uint8_t*>(bytes.data() + page::PageOffset(page)));
}
