#pragma once

#include <cstdint>

#include "DataFile.h"

// The checksum a SQL Server 2005/2008 page keeps in its torn-bits word when its header's
// checksum flag is set: per 512-byte sector the XOR of its 32-bit words (the word itself left
// out), rotated left by 15 minus the sector's number, all XORed together.
std::uint32_t PageChecksum(const std::uint8_t* page);

// What a page read from the file says about its own soundness.
enum class PageVerdict {
    Sound,
    // Its header says it carries a checksum, and the page does not match it.
    ChecksumFailed,
    // It was written with torn-page detection and not every sector reached the disk: the
    // repair would mix sectors of two writes.
    Torn,
};

// Checks a page as it was read, before any torn-page repair. Checksums are only kept by SQL
// Server 2005/2008 (checksums true); torn-page bits by every version.
PageVerdict VerifyPage(const PageBuffer& page, bool checksums);

// Puts back the two bits of each sector's last byte that torn-page detection moved into the
// header's torn-bits word, when the header's torn-bits flag is set; other pages are left as
// they are. Sector 0 keeps its last byte: its two bits are not used.
void RepairTornPage(PageBuffer& page);
