#include "PageVerification.h"

#include <bit>

#include "ByteReader.h"

namespace {
constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kSectors = page::kSize / kSectorSize;
constexpr std::size_t kSectorWords = kSectorSize / 4;

// Bytes are taken little-endian whatever the machine; the loop stays simple enough for the
// compiler to vectorise, as it runs over every page read.
std::uint32_t SectorXor(const std::uint8_t* sector) {
    std::uint32_t overall = 0;
    for (std::size_t word = 0; word < kSectorWords; ++word) {
        const std::uint8_t* at = sector + 4 * word;
        overall ^= std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                   std::uint32_t{at[3]} << 24;
    }
    return overall;
}
}  // namespace

std::uint32_t PageChecksum(const std::uint8_t* page) {
    std::uint32_t checksum = 0;
    for (std::size_t sector = 0; sector < kSectors; ++sector) {
        std::uint32_t overall = SectorXor(page + sector * kSectorSize);
        // The checksum's own word lies in sector 0: XORing it again takes it out.
        if (sector == 0) overall ^= ByteReader({page, page::kSize}).U32Or(page::kTornBits);
        checksum ^= std::rotl(overall, static_cast<int>(kSectors - 1 - sector));
    }
    return checksum;
}

PageVerdict VerifyPage(const PageBuffer& page, bool checksums) {
    const ByteReader reader(page);
    const std::uint16_t flags = reader.U16Or(page::kFlags);
    const std::uint32_t word = reader.U32Or(page::kTornBits);
    if (checksums && (flags & page::kFlagChecksum) != 0)
        return PageChecksum(page.data()) == word ? PageVerdict::Sound : PageVerdict::ChecksumFailed;
    if ((flags & page::kFlagTornBits) != 0) {
        // Each write puts the word's low two bits into the last byte of sectors 1 to 15; a
        // sector with other bits there is left from an earlier write.
        for (std::size_t sector = 1; sector < kSectors; ++sector)
            if ((page[sector * kSectorSize + kSectorSize - 1] & 3u) != (word & 3u))
                return PageVerdict::Torn;
    }
    return PageVerdict::Sound;
}

void RepairTornPage(PageBuffer& page) {
    const ByteReader reader(page);
    if ((reader.U16Or(page::kFlags) & page::kFlagTornBits) == 0) return;
    const std::uint32_t word = reader.U32Or(page::kTornBits);
    for (std::size_t sector = 1; sector < kSectors; ++sector) {
        std::uint8_t& last = page[kSectorSize * sector + kSectorSize - 1];
        last = static_cast<std::uint8_t>((last & 0xFC) | (word >> (2 * sector) & 3u));
    }
}
