#include "ByteReader.h"
#include "DataPageParser.h"
#include "EngineFlags.h"

namespace {
constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kSectors = page::kSize / kSectorSize;
}  // namespace

bool CDataPageParser::RestoreTornBits(PageBuffer& page) {
    if (PollStop()) return false;
    const std::uint32_t word = ByteReader(page).U32Or(page::kTornBits);
    // The word's bits are walked one by one, as the stop poll runs between them.
    bool bits[32];
    for (int i = 0; i < 32; ++i) {
        if (PollStop()) return false;
        bits[i] = (word >> i & 1) != 0;
    }
    // Sector 0 keeps its last byte: its two bits (word bits 0 and 1) are not used.
    for (std::size_t sector = 1; sector < kSectors; ++sector) {
        if (PollStop()) return false;
        std::uint8_t& last = page[kSectorSize * sector + kSectorSize - 1];
        last = static_cast<std::uint8_t>((last & 0xFC) | (bits[2 * sector] ? 1 : 0) |
                                         (bits[2 * sector + 1] ? 2 : 0));
    }
    return true;
}

bool CDataPageParser::RepairTornPage(PageBuffer& page) {
    if ((ByteReader(page).U16Or(page::kFlags) & page::kFlagTornBits) == 0) return true;
    return RestoreTornBits(page);
}

bool CDataPageParser::ReadRepairedPage(CDataFile& file, std::uint32_t page, PageBuffer& buffer,
                                       PageHeader& header) {
    return file.ReadPage(page, buffer, header) && RepairTornPage(buffer);
}
