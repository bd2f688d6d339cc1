#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "FileBytes.h"
#include "ParseRun.h"
#include "TextUtil.h"

namespace {
struct Damage {
    const char* fixture;
    bool version2005;
};

const Damage kDamaged[] = {
    {"sql2000-pubs.mdf", false},
    {"sql2000-northwind.mdf", false},
    {"sql2005-subsoniccms.mdf", true},
    {"sql2005-northwind-from2000.mdf", true},
    {"sql2008-northwind.mdf", true},
    {"sql2008r2-bookshop.mdf", true},
    // Read in the other page format than the file's own.
    {"sql2000-pubs.mdf", true},
    {"sql2008-pubs.mdf", false},
};

}  // namespace

// Real files with random bytes overwritten (in page headers, slot arrays, records and LOB
// pointers alike) or cut short: the parse ends, whatever it returns, without a crash or a
// read outside its buffers (the sanitizer build runs this too), and without writing far more
// than the file holds.
TEST(DamagedFileTest, DamagedRealFilesParseWithoutCrashing) {
    REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    std::mt19937 random(20261212);
    for (const Damage& damage : kDamaged) {
        const std::vector<char> original = ReadFileBytes<char>(RealFixture(damage.fixture));
        for (int variant = 0; variant < 6; ++variant) {
            SCOPED_TRACE(std::string(damage.fixture) + " variant " + std::to_string(variant));
            std::vector<char> bytes = original;
            if (variant == 5) {
                bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(random));
            } else {
                // Damage aimed where it hurts: bytes of every page's header and slot array,
                // then bytes anywhere.
                const std::size_t pages = bytes.size() / 8192;
                for (int i = 0; i < 400; ++i) {
                    const std::size_t page =
                        std::uniform_int_distribution<std::size_t>(0, pages - 1)(random);
                    const std::size_t offset =
                        i % 2 == 0 ? std::uniform_int_distribution<std::size_t>(0, 95)(random)
                                   : std::uniform_int_distribution<std::size_t>(7900, 8191)(random);
                    bytes[page * 8192 + offset] = static_cast<char>(random());
                }
                for (int i = 0; i < 2000 * variant; ++i)
                    bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] =
                        static_cast<char>(random());
            }
            const auto path = folder.Path() / "damaged.mdf";
            WriteFileBytes(path, bytes);
            ParseRun run(path, damage.version2005);
            run.Run();
            // However the file was damaged, the work files stay within reach of its size.
            std::uintmax_t written = 0;
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(run.WorkFolder()))
                if (entry.is_regular_file()) written += entry.file_size();
            EXPECT_LE(written, 10 * bytes.size());
        }
    }
}

// Real files with whole pages damaged as disks and copies damage them (two bytes of a header
// changed, a page zeroed, two pages swapped, a page of another file spliced in): whenever the
// parse reports success, every user table gave as many records as its catalog states.
TEST(DamagedFileTest, ASuccessIsNeverATableWithRowsLostOrGained) {
    REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    std::mt19937 random(20261213);
    const std::vector<char> donor = ReadFileBytes<char>(RealFixture("sql2008-pubs.mdf"));
    int successes = 0;
    for (const Damage& damage : kDamaged) {
        // Files read in the other format are refused before any table is read.
        if ((std::string(damage.fixture).rfind("sql2000", 0) == 0) == damage.version2005) continue;
        const std::vector<char> original = ReadFileBytes<char>(RealFixture(damage.fixture));
        const std::size_t pages = original.size() / 8192;
        auto anyPage = [&] {
            return std::uniform_int_distribution<std::size_t>(0, pages - 1)(random);
        };
        for (int run = 0; run < 16; ++run) {
            std::vector<char> bytes = original;
            const std::size_t page = anyPage();
            char* at = bytes.data() + page * 8192;
            switch (run % 4) {
                case 0:
                    at[std::uniform_int_distribution<std::size_t>(0, 94)(random)] ^= 0x55;
                    at[std::uniform_int_distribution<std::size_t>(0, 94)(random)] ^= 0x55;
                    break;
                case 1:
                    std::fill_n(at, 8192, 0);
                    break;
                case 2:
                    std::swap_ranges(at, at + 8192, bytes.data() + anyPage() * 8192);
                    break;
                case 3: {
                    const std::size_t from = std::uniform_int_distribution<std::size_t>(
                        0, donor.size() / 8192 - 1)(random);
                    std::copy_n(donor.data() + from * 8192, 8192, at);
                    break;
                }
            }
            SCOPED_TRACE(std::string(damage.fixture) + " run " + std::to_string(run) + " page " +
                         std::to_string(page));
            const auto path = folder.Path() / "damaged.mdf";
            WriteFileBytes(path, bytes);
            ParseRun parse(path, damage.version2005);
            if (!parse.Run()) continue;
            ++successes;
            for (const CSqlObject& object : *parse.Container().m_pObjects) {
                const auto* table = dynamic_cast<const CSqlTable*>(&object);
                if (table && table->m_strType == u"U ") {
                    EXPECT_EQ(table->GetRecords(), parse.CatalogRows(*table))
                        << Utf16ToUtf8(table->GetName());
                }
            }
        }
    }
    // Most single pages of a file hold nothing a table needs.
    EXPECT_GT(successes, 0);
}
