#include "BootPage.h"

#include "ByteReader.h"
#include "DataFile.h"
#include "EngineFlags.h"
#include "PageVerification.h"
#include "TextUtil.h"

namespace {
// Reads the boot page and checks it: false, with why in words, when it is not the page it must
// be (page 9, with the boot page's type) or fails its checksum or torn-page bits. None when the
// file holds no page 9 (a file cut short says so itself).
std::optional<bool> ReadBootPage(const std::u16string& path, PageBuffer& buffer,
                                 std::u16string& why) {
    CDataFile file;
    if (!file.Open(path) || !file.HoldsPage(boot_page::kPage)) return std::nullopt;
    if (!file.ReadPages(boot_page::kPage, 1, &buffer)) {
        why = u"could not be read";
        return false;
    }
    const PageHeader header = DecodePageHeader(buffer.data());
    if (header.nPageId != boot_page::kPage) {
        why = u"holds page " + DecimalText(header.nPageId) + u" instead";
        return false;
    }
    if (header.nWord != boot_page::kHeaderWord) {
        why = u"is no boot page (page type " + DecimalText(header.nWord >> 8) + u")";
        return false;
    }
    switch (VerifyPage(buffer, g_bFileVersion2005)) {
        case PageVerdict::Sound:
            return true;
        case PageVerdict::ChecksumFailed:
            why = u"fails its checksum";
            return false;
        case PageVerdict::Torn:
            why = u"was torn in writing";
            return false;
    }
    return false;
}

// A word of a boot page that passes its checks; none otherwise.
std::optional<std::uint16_t> ReadBootWord(const std::u16string& path, std::size_t offset) {
    PageBuffer buffer;
    std::u16string why;
    if (ReadBootPage(path, buffer, why) != true) return std::nullopt;
    // The words lie in the page's first sector, which torn-page detection leaves alone.
    return ByteReader(buffer).U16Or(offset);
}
}  // namespace

std::u16string DamagedBootPageReason(const std::u16string& path) {
    PageBuffer buffer;
    std::u16string why;
    if (ReadBootPage(path, buffer, why) != false) return {};
    return u"the boot page (page " + DecimalText(boot_page::kPage) + u") " + why;
}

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

bool RecordsHoldEveryNotNullColumn(const std::u16string& path) {
    constexpr std::uint16_t kVersion2008R2 = 661;
    const auto version = ReadDatabaseVersion(path);
    return version && *version <= kVersion2008R2;
}

bool IsVersion2005Format(std::uint16_t version) {
    return version > boot_page::kVersion2000;
}
