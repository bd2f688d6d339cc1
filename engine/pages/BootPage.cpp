#include "BootPage.h"

#include "ByteReader.h"
#include "DataFile.h"

std::optional<std::uint16_t> ReadDatabaseVersion(const std::u16string& path) {
    CDataFile file;
    PageBuffer buffer;
    PageHeader header;
    if (!file.Open(path) || !file.ReadPage(boot_page::kPage, buffer, header) ||
        header.nWord != boot_page::kHeaderWord)
        return std::nullopt;
    // The word lies in the page's first sector, which torn-page detection leaves alone.
    return ByteReader(buffer).U16Or(boot_page::kVersion);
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
