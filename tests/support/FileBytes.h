#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "DataFile.h"
#include "PageFormat.h"
#include "PageVerification.h"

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

// Gives a changed page of a copy the checksum of its new contents, where it carries one, as a
// server writing it would: what is left to see is the change itself.
template <typename Byte>
void ResealPage(std::vector<Byte>& bytes, std::uint32_t page) {
    auto* at = reinterpret_cast<std::uint8_t*>(bytes.data() + page::PageOffset(page));
    if ((PageHeaderOf(bytes, page).nFlags & page::kFlagChecksum) == 0) return;
    const std::uint32_t checksum = PageChecksum(at);
    std::memcpy(at + page::kTornBits, &checksum, sizeof checksum);
}

// Changes one byte of a copy, which must hold the byte the change expects there.
template <typename Byte>
void ChangeByte(std::vector<Byte>& bytes, std::size_t offset, std::uint8_t from, std::uint8_t to) {
    ASSERT_LT(offset, bytes.size());
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[offset]), from) << "at " << offset;
    bytes[offset] = static_cast<Byte>(to);
}
