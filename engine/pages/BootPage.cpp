#include "BootPage.h"

#include "ByteReader.h"
#include "DataFile.h"

namespace {
std::optional<std::uint16_t> ReadBootWord(const std::u16string& path, std::size_t offset) {
    CDataFile file;
    PageBuffer buffer;
    PageHeader header;
    if (!file.Open(path) || !file.ReadPage(boot_page::kPage, buffer, header) ||
        header.nWord != boot_page::kHeaderWord)
        return std::nullopt;
    // The words lie in the page's first sector, which torn-page detection leaves alone.
    return ByteReader(buffer).U16Or(offset);
}
}  // namespace

std::optional<std::uint16_t> ReadDatabaseVersion(const std::u16string& path) {
    return ReadBootWord(path, boot_page::kVersion);
}

std::optional<std::uint16_t> ReadDatabaseCreateVersion(const std::u16string& path) {
    return ReadBootWord(path, boot_page::kCreateVersion);
}

bool MayKeepStaleRowCounts(const std::u16string& path, bool version2005) {
    if (!version2005) return true;
    const auto created = ReadDatabaseCreateVersion(path);
    return created && *created <= boot_page::kVersion2000;
}

std::optional<bool> IsVersion2005Format(std::uint16_t version) {
    switch (version) {
        case 539:  // SQL Server 2000
            return false;
        case 603:  // SQL Server 2005 pre-release
        case 611:  // SQL Server 2005
        case 612:
        case 655:  // SQL Server 2008
        case 660:  // SQL Server 2008 R2
        case 661:
        case 706:  // SQL Server 2012: the 2005/2008 reader is the nearer one
            return true;
        default:
            return std::nullopt;
    }
}
