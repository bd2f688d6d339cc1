#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "ByteReader.h"
#include "Fixtures.h"
#include "PageImage.h"
#include "SharePointSample.h"

using namespace mdfw;

namespace {

using Shape = std::pair<std::uint16_t, std::uint16_t>;  // fixed-part end, column count

// What a data file shows of SQL Server's way of writing pages, as far as the writer imitates it.
struct FileProfile {
    std::map<std::uint32_t, std::set<Shape>> systemShapes;  // by header object id
    std::set<Shape> iamRecords;                             // the two IAM records' fixed-part ends
    std::set<std::uint16_t> lobTypes;
    std::set<std::uint16_t> rootLengths;  // large LOB roots
    std::uint16_t protectionFlag = 0;     // 0x0100 torn bits, 0x0200 checksum
    std::size_t badProtection = 0;        // pages whose torn bits or checksum do not hold
    std::size_t badMinLength = 0;         // system data pages whose pminlen is not the records'
    std::size_t badHeaders = 0;
    // Pages holding ghost records, and those of them whose header counts another number of
    // ghosts or whose PFS byte lacks the "has ghost records" bit; IAM pages whose PFS byte lacks
    // the IAM bit.
    std::size_t ghostPages = 0;
    std::size_t badGhostPages = 0;
    std::size_t badIamPfsBytes = 0;
};

constexpr std::size_t kPage = 8192;
// A PFS page's bytes, one per page from its interval's start; the bits that say a page holds
// ghost records and is an IAM page.
constexpr std::size_t kPfsBytes = 100;
constexpr std::uint32_t kPfsInterval = 8088;
constexpr std::uint8_t kPfsGhosts = 0x08, kPfsIam = 0x10;

// Ghost index, ghost data and version ghost records (status bits 1-3: 5, 6 and 7).
bool IsGhost(std::uint8_t status) {
    const std::uint8_t type = status & 0x0E;
    return type == 0x0A || type == 0x0C || type == 0x0E;
}

void RestoreTornBits(std::vector<std::uint8_t>& p) {
    const std::uint32_t word = ByteReader(p).U32Or(60);
    for (std::size_t s = 1; s < 16; ++s) {
        std::uint8_t& last = p[s * 512 + 511];
        last = static_cast<std::uint8_t>((last & 0xFC) | ((word >> (2 * s)) & 3));
    }
}

bool TornPatternHolds(const std::vector<std::uint8_t>& p) {
    const std::uint32_t pattern = ByteReader(p).U32Or(60) & 3;
    for (std::size_t s = 1; s < 16; ++s)
        if ((p[s * 512 + 511] & 3) != pattern) return false;
    return true;
}

FileProfile Profile(const std::filesystem::path& path) {
    FileProfile profile;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> p(kPage);
    // The PFS bytes of the pages read so far: a PFS page comes before the pages it describes.
    std::vector<std::uint8_t> pfs;
    for (std::uint32_t id = 0; in.read(reinterpret_cast<char*>(p.data()), kPage); ++id) {
        ByteReader page(p);
        // Unallocated space may hold anything; only pages that name themselves count.
        if (page.U32Or(32) != id || page.U16Or(36) != 1) continue;
        if (p[0] != 1) ++profile.badHeaders;
        const std::uint16_t flags = page.U16Or(4);
        if (flags & 0x0100) {
            profile.protectionFlag |= 0x0100;
            if (!TornPatternHolds(p)) ++profile.badProtection;
            RestoreTornBits(p);
        } else if (flags & 0x0200) {
            profile.protectionFlag |= 0x0200;
            if (PageChecksum(p.data()) != page.U32Or(60)) ++profile.badProtection;
        }
        const std::uint8_t type = p[1];
        const std::uint16_t slots = page.U16Or(22);
        const std::uint32_t object = page.U32Or(24);
        const std::uint16_t index = page.U16Or(6);
        if (type == 11) {
            const std::uint32_t start = id == 1 ? 0 : id;
            pfs.resize(std::max<std::size_t>(pfs.size(), start + kPfsInterval), 0);
            std::copy_n(p.begin() + kPfsBytes, kPfsInterval, pfs.begin() + start);
        }
        const std::uint8_t pfsByte = id < pfs.size() ? pfs[id] : 0;
        if (type == 10 && !(pfsByte & kPfsIam)) ++profile.badIamPfsBytes;
        std::size_t ghosts = 0;
        for (std::uint16_t slot = 0; slot < slots; ++slot) {
            const std::uint16_t r = page.U16Or(kPage - 2 * (slot + 1));
            if (r < 96 || std::size_t{r} + 16 > kPage) continue;
            if ((type == 1 || type == 2) && IsGhost(p[r])) ++ghosts;
            if (type == 1 && index < 256 && object < 100) {
                const std::uint16_t fixedEnd = page.U16Or(r + 2);
                const Shape shape{fixedEnd, page.U16Or(r + fixedEnd)};
                profile.systemShapes[object].insert(shape);
                if (page.U16Or(14) != fixedEnd) ++profile.badMinLength;
            } else if (type == 10) {
                profile.iamRecords.insert({slot, page.U16Or(r + 2)});
            } else if (type == 3 || type == 4) {
                const std::uint16_t lobType = page.U16Or(r + 12);
                profile.lobTypes.insert(lobType);
                if (lobType == 4 || lobType == 5) profile.rootLengths.insert(page.U16Or(r + 2));
            }
        }
        if (ghosts != 0) {
            ++profile.ghostPages;
            if (page.U16Or(58) != ghosts || !(pfsByte & kPfsGhosts)) ++profile.badGhostPages;
        }
    }
    return profile;
}

const char* const kLobFiles[] = {"sql2000-pubs.mdf", "sql2000-northwind.mdf",
                                 "sql2005-subsoniccms.mdf", "sql2008-pubs.mdf"};

struct Pair {
    MdfFormat format;
    const char* realFile;
};

class RealShapeTest : public ::testing::TestWithParam<Pair> {};

}  // namespace

// The sample's system-table records, IAM records, LOB records and page protection have the
// shapes that real SQL Server of the same format writes.
TEST_P(RealShapeTest, SampleLooksLikeTheRealFormat) {
    REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    const auto path = folder.Path() / "sample.mdf";
    WriteSharePointSample(GetParam().format, path);
    const FileProfile sample = Profile(path);
    const FileProfile real = Profile(RealFixture(GetParam().realFile));

    // The real file keeps the rules the comparison relies on.
    EXPECT_EQ(real.badProtection, 0u);
    EXPECT_EQ(real.badMinLength, 0u);
    EXPECT_EQ(real.badGhostPages, 0u);
    EXPECT_EQ(real.badIamPfsBytes, 0u);

    EXPECT_EQ(sample.badHeaders, 0u);
    EXPECT_EQ(sample.badProtection, 0u);
    EXPECT_EQ(sample.badMinLength, 0u);
    // The deleted document's ghost is counted where SQL Server counts it.
    EXPECT_NE(sample.ghostPages, 0u);
    EXPECT_EQ(sample.badGhostPages, 0u);
    EXPECT_EQ(sample.badIamPfsBytes, 0u);
    EXPECT_EQ(sample.protectionFlag, real.protectionFlag);
    EXPECT_FALSE(sample.systemShapes.empty());
    for (const auto& [object, shapes] : sample.systemShapes) {
        SCOPED_TRACE("system object " + std::to_string(object));
        ASSERT_TRUE(real.systemShapes.contains(object));
        for (const Shape& shape : shapes) {
            EXPECT_TRUE(real.systemShapes.at(object).contains(shape))
                << "fixed end " << shape.first << ", " << shape.second << " columns";
        }
    }
    EXPECT_EQ(sample.iamRecords, real.iamRecords);

    // LOB records did not change between the versions, and no single real file holds every
    // kind (none of the 2000 files has an internal node): they are compared with all of them.
    std::set<std::uint16_t> lobTypes, rootLengths;
    for (const char* name : kLobFiles) {
        const FileProfile other = Profile(RealFixture(name));
        lobTypes.insert(other.lobTypes.begin(), other.lobTypes.end());
        rootLengths.insert(other.rootLengths.begin(), other.rootLengths.end());
    }
    for (std::uint16_t type : sample.lobTypes)
        EXPECT_TRUE(lobTypes.contains(type)) << type;
    for (std::uint16_t length : sample.rootLengths)
        EXPECT_TRUE(rootLengths.contains(length));
}

INSTANTIATE_TEST_SUITE_P(Formats, RealShapeTest,
                         ::testing::Values(Pair{MdfFormat::Sql2000, "sql2000-northwind.mdf"},
                                           Pair{MdfFormat::Sql2005, "sql2005-subsoniccms.mdf"},
                                           Pair{MdfFormat::Sql2008, "sql2008-pubs.mdf"}),
                         [](const auto& info) {
                             return std::string("Sql") + FormatName(info.param.format);
                         });
