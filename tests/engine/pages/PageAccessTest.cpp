#include <gtest/gtest.h>

#include "EngineFlags.h"
#include "Fixtures.h"
#include "IAMPage.h"
#include "IAMPageParser.h"
#include "PageBuilder.h"
#include "PageChain.h"
#include "PageVerification.h"
#include "TextUtil.h"

namespace {
constexpr std::uint32_t kTable = 77;

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> pages;
    for (std::uint32_t i = 0; i < count; ++i)
        pages.push_back(first + i);
    return pages;
}

class PageAccessTest : public ::testing::Test {
protected:
    void SetUp() override { g_bStopParsing = false; }
    std::u16string Write(const DataFileBuilder& builder, std::size_t truncate = 0) {
        const auto path = m_Folder.Path() / "data.mdf";
        builder.Write(path, truncate);
        m_Container.m_strFilePath = TextFromPath(path);
        return m_Container.m_strFilePath;
    }
    std::vector<std::uint32_t> IamPages(std::uint32_t firstIam, const std::u16string& path) {
        CSqlTable table;
        table.m_nFirstIAM = firstIam;
        EXPECT_TRUE(CSqlIAMPageParser().ParseIAMChain(table, path));
        return table.m_Pages.ToVector();
    }

    TempFolder m_Folder;
    CSqlDataContainer m_Container;
};
}  // namespace

TEST(TornPageRepairTest, RestoresBitsZeroAndOneOfEachSectorButTheFirst) {
    struct Case {
        std::uint32_t word;
        std::uint8_t before;
        std::uint8_t sector1After;
        std::uint8_t sector15After;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0x00, 0x03, 0x03},
        {0x00000000, 0xFF, 0xFC, 0xFC},
        {0x40000004, 0xA0, 0xA1, 0xA1},  // bit 2: sector 1 bit 0; bit 30: sector 15 bit 0
        {0x80000008, 0x50, 0x52, 0x52},
    };
    for (const Case& c : cases) {
        PageBuffer page{};
        for (std::size_t s = 0; s < 16; ++s)
            page[512 * s + 511] = c.before;
        PutU16(&page[page::kFlags], page::kFlagTornBits);
        PutU32(&page[page::kTornBits], c.word);
        RepairTornPage(page);
        EXPECT_EQ(page[511], c.before) << "sector 0 is left alone";
        EXPECT_EQ(page[1023], c.sector1After) << std::hex << c.word;
        EXPECT_EQ(page[8191], c.sector15After) << std::hex << c.word;
    }
}

TEST(TornPageRepairTest, APageWithoutTheTornBitsFlagIsLeftAsItIs) {
    PageBuffer page{};
    PutU32(&page[page::kTornBits], 0xFFFFFFFF);
    RepairTornPage(page);
    EXPECT_EQ(page[1023], 0);
    EXPECT_EQ(page[8191], 0);
}

TEST_F(PageAccessTest, IamChainListsSinglePagesThenExtentsOnce) {
    DataFileBuilder file;
    file.PageCount(100);
    // Page 20 repeats a single page; the extent of pages 16..23 holds 20 and 21 again.
    file.Put(10, PageBuilder(10, page::kIamPage)
                     .ObjectId(kTable)
                     .Next(11)
                     .IamSinglePages({20, 21})
                     .IamBitmap({0x00, 0x00, 0x00}));
    file.Put(11, PageBuilder(11, page::kIamPage)
                     .ObjectId(kTable)
                     .IamSinglePages({20, 70000}, 0, 1)
                     .IamBitmap({0x04, 0x00, 0x01}));
    const auto pages = IamPages(10, Write(file));
    std::vector<std::uint32_t> expected{20, 21, 70000, 16, 17, 18, 19, 22, 23};
    // The bitmap's third byte lies beyond the two bytes a 100-page file needs.
    EXPECT_EQ(pages, expected);
}

// An IAM page maps one interval of 511232 pages (4 GB), the second from page 511232 on.
TEST_F(PageAccessTest, IamBitmapStartsAtTheIntervalStartPage) {
    DataFileBuilder file;
    file.PageCount(iam::kIntervalPages + 600);
    file.Put(3, PageBuilder(3, page::kIamPage)
                    .IamSinglePages({}, iam::kIntervalPages)
                    .IamBitmap({0x02}));
    EXPECT_EQ(IamPages(3, Write(file)), Range(iam::kIntervalPages + 8, 8));
}

TEST_F(PageAccessTest, IamChainEndsAtLoopsStraysAndTheFileEnd) {
    DataFileBuilder file;
    file.PageCount(40);
    // 10 -> 11 -> 10 loops; 12 names another page id; 13 is a data page, not an IAM page.
    file.Put(10, PageBuilder(10, page::kIamPage).Next(11).IamSinglePages({30}).IamBitmap({}));
    file.Put(11,
             PageBuilder(11, page::kIamPage).Next(10).IamSinglePages({31}, 0, 1).IamBitmap({}));
    file.Put(12, PageBuilder(12, page::kIamPage).PageId(99).IamSinglePages({32}).IamBitmap({}));
    file.Put(13, PageBuilder(13, page::kDataPage).Next(12).IamSinglePages({33}).IamBitmap({}));
    file.Put(14, PageBuilder(14, page::kIamPage).Next(13).IamSinglePages({34}).IamBitmap({}));
    file.Put(15, PageBuilder(15, page::kIamPage).Next(500).IamSinglePages({35}).IamBitmap({}));
    const std::u16string path = Write(file);
    EXPECT_EQ(IamPages(10, path), (std::vector<std::uint32_t>{30, 31}));
    EXPECT_EQ(IamPages(12, path), std::vector<std::uint32_t>{});
    EXPECT_EQ(IamPages(14, path), std::vector<std::uint32_t>{34});
    EXPECT_EQ(IamPages(15, path), std::vector<std::uint32_t>{35});
    EXPECT_EQ(IamPages(0, path), std::vector<std::uint32_t>{});
}

TEST_F(PageAccessTest, FileEndingInsideAPageReadsOnlyWholePages) {
    DataFileBuilder file;
    file.Put(5, PageBuilder(5, page::kIamPage).IamSinglePages({2}).IamBitmap({}));
    file.Put(6, PageBuilder(6, page::kIamPage).IamSinglePages({3}).IamBitmap({}));
    const std::u16string path = Write(file, 100);
    EXPECT_EQ(IamPages(5, path), std::vector<std::uint32_t>{2});
    EXPECT_EQ(IamPages(6, path), std::vector<std::uint32_t>{});
}

TEST_F(PageAccessTest, FindFirstPageWalksBackAlongConsistentLinksOnly) {
    DataFileBuilder file;
    file.PageCount(30);
    // Chain 4 -> 7 -> 9 for object 5; a stray copy of a page of object 5 names page 99 as itself;
    // page 3 of object 5 belongs to a user allocation unit (index id 256).
    file.Put(3, PageBuilder(3, page::kDataPage).ObjectId(5).IndexId(256).Slot(0, 96));
    file.Put(4, PageBuilder(4, page::kDataPage).ObjectId(5).Next(7).Slot(0, 96));
    file.Put(6, PageBuilder(6, page::kDataPage).ObjectId(5).PageId(99).Slot(0, 96));
    file.Put(7, PageBuilder(7, page::kDataPage).ObjectId(5).Prev(4).Next(9).Slot(0, 96));
    file.Put(9, PageBuilder(9, page::kDataPage).ObjectId(5).Prev(7).Slot(0, 96));
    // Object 6: its first page's previous page points on elsewhere, so it is the answer itself.
    file.Put(12, PageBuilder(12, page::kDataPage).ObjectId(8).Next(20).Slot(0, 96));
    file.Put(14, PageBuilder(14, page::kDataPage).ObjectId(6).Prev(12).Slot(0, 96));
    // Object 7: previous links that loop.
    file.Put(16, PageBuilder(16, page::kDataPage).ObjectId(7).Prev(17).Next(17).Slot(0, 96));
    file.Put(17, PageBuilder(17, page::kDataPage).ObjectId(7).Prev(16).Next(16).Slot(0, 96));
    const std::u16string path = Write(file);
    EXPECT_EQ(FindFirstPage(m_Container, page::kDataPage, 5, path), 4u);
    EXPECT_EQ(FindFirstPage(m_Container, page::kDataPage, 6, path), 14u);
    EXPECT_NE(FindFirstPage(m_Container, page::kDataPage, 7, path), 0u);
    EXPECT_EQ(FindFirstPage(m_Container, page::kDataPage, 42, path), 0u);
    EXPECT_EQ(FindFirstPage(m_Container, page::kDataPage, 5, u"/no/such/file"), 0u);
}

// A chain that loops, breaks or leads into another table's pages is damage, named by the link
// that broke; the IAM chain then lists what it can. A start page of 0 is no damage.
TEST_F(PageAccessTest, CollectPageChainFollowsNextLinksAndFallsBackToTheIamChain) {
    DataFileBuilder file;
    file.PageCount(40);
    file.Put(4, PageBuilder(4, page::kDataPage).ObjectId(5).Next(7).Slot(0, 96));
    file.Put(7, PageBuilder(7, page::kDataPage).ObjectId(5).Prev(4).Next(4).Slot(0, 96));
    // Object 6's chain breaks at page 21 (not a data page); its IAM chain lists 20, 22 and 23.
    file.Put(20, PageBuilder(20, page::kDataPage).ObjectId(6).Next(21).Slot(0, 96));
    file.Put(
        25, PageBuilder(25, page::kIamPage).ObjectId(6).IamSinglePages({20, 22, 23}).IamBitmap({}));
    // Object 9's chain leads into object 5's pages; object 10's past the end of the file.
    file.Put(30, PageBuilder(30, page::kDataPage).ObjectId(9).Next(4).Slot(0, 96));
    file.Put(31, PageBuilder(31, page::kDataPage).ObjectId(10).Next(900).Slot(0, 96));
    const std::u16string path = Write(file);

    struct Case {
        std::int32_t objectId;
        std::uint32_t start;
        std::vector<std::uint32_t> pages;
        const char16_t* finding;  // null: no damage
    };
    const Case cases[] = {
        {5, 4, {4, 7}, u"page 7 leads back to page 4: the chain loops"},
        {6, 20, {20, 22, 23}, u"page 20 leads to page 21, which is not one of its own"},
        {6, 0, {20, 22, 23}, nullptr},
        {9, 30, {30}, u"page 30 leads to page 4, which is not one of its own"},
        {10, 31, {31}, u"page 31 leads to page 900, which is not one of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectId);
        CSqlTable table;
        table.m_nObjId = c.objectId;
        if (c.start != 0) table.m_Pages.Append(c.start);
        TableDamage damage;
        EXPECT_TRUE(CollectPageChain(m_Container, table, path, damage));
        EXPECT_EQ(table.m_Pages.ToVector(), c.pages);
        if (!c.finding) {
            EXPECT_TRUE(damage.IsNone());
            continue;
        }
        EXPECT_NE(damage.nFlags & table_damage::kPageChainBroken, 0u);
        ASSERT_FALSE(damage.details.empty());
        EXPECT_EQ(damage.details.front(), c.finding);
    }
}

TEST_F(PageAccessTest, ScanFirstIamPagesTakesTheLowestIamPageWithoutPredecessor) {
    DataFileBuilder file;
    file.PageCount(30);
    file.Put(8, PageBuilder(8, page::kIamPage).ObjectId(5).Prev(3));
    file.Put(11, PageBuilder(11, page::kIamPage).ObjectId(5));
    file.Put(12, PageBuilder(12, page::kIamPage).ObjectId(5));
    file.Put(13, PageBuilder(13, page::kIamPage).ObjectId(6));
    Write(file);
    auto* table = new CSqlTable;
    table->m_nObjId = 5;
    auto* alreadySet = new CSqlTable;
    alreadySet->m_nObjId = 6;
    alreadySet->m_nFirstIAM = 2;
    m_Container.m_pObjects->AddNode(table);
    m_Container.m_pObjects->AddNode(alreadySet);
    EXPECT_TRUE(ScanFirstIAMPages(m_Container));
    EXPECT_EQ(table->m_nFirstIAM, 11u);
    EXPECT_EQ(alreadySet->m_nFirstIAM, 2u);
}

TEST(PageListTest, KeepsOrderAndListsEachPageOnce) {
    CPageList pages;
    for (std::uint32_t p : {5u, 6u, 7u, 5u, 1u, 4000000000u, 8u, 4000000000u})
        pages.Append(p);
    EXPECT_EQ(pages.ToVector(), (std::vector<std::uint32_t>{5, 6, 7, 1, 4000000000u, 8}));
    EXPECT_EQ(pages.GetSize(), 6u);
    EXPECT_TRUE(pages.Contains(4000000000u));
    EXPECT_FALSE(pages.Contains(9));
}

// The real files: every torn-page-protected page of a SQL Server 2000 file reads back with
// a slot array inside the page once repaired.
TEST(RealPageAccessTest, RepairedSql2000PagesHaveSlotArraysInsideThePage) {
    REQUIRE_REAL_FIXTURES();
    for (const char* name : {"sql2000-pubs.mdf", "sql2000-northwind.mdf", "sql2000-model.mdf",
                             "sql2000-distmdl.mdf"}) {
        CDataFile file;
        ASSERT_TRUE(file.Open(TextFromPath(RealFixture(name)))) << name;
        int torn = 0;
        for (std::uint32_t p = 0; p < file.GetPageCount(); ++p) {
            PageBuffer buffer;
            PageHeader header;
            if (!file.ReadHeader(p, header) || (header.nFlags & page::kFlagTornBits) == 0) continue;
            if (header.nWord != page::kDataPage && header.nWord != page::kIamPage) continue;
            ASSERT_TRUE(file.ReadPage(p, buffer, header));
            RepairTornPage(buffer);
            ++torn;
            for (std::size_t slot = 0; slot < header.nSlotCount; ++slot) {
                const std::uint16_t offset =
                    static_cast<std::uint16_t>(buffer[page::SlotEntryOffset(slot)] |
                                               buffer[page::SlotEntryOffset(slot) + 1] << 8);
                ASSERT_TRUE(offset == 0 || page::IsRecordOffset(offset))
                    << name << " page " << p << " slot " << slot << " offset " << offset;
            }
        }
        EXPECT_GT(torn, 0) << name;
        PageBuffer boot;
        PageHeader bootHeader;
        ASSERT_TRUE(file.ReadPage(9, boot, bootHeader));
        RepairTornPage(boot);
        EXPECT_EQ(boot[page::SlotEntryOffset(0)] | boot[page::SlotEntryOffset(0) + 1] << 8, 96)
            << name;
    }
}

TEST(RealPageAccessTest, FindsSysobjectsAndReadsUserIamChainsOfPubs) {
    REQUIRE_REAL_FIXTURES();
    CSqlDataContainer container;
    container.m_strFilePath = TextFromPath(RealFixture("sql2000-pubs.mdf"));
    const std::uint32_t first =
        FindFirstPage(container, page::kDataPage, 1, container.m_strFilePath);
    ASSERT_NE(first, 0u);
    CDataFile file;
    ASSERT_TRUE(file.Open(container.m_strFilePath));
    PageHeader header;
    ASSERT_TRUE(file.ReadHeader(first, header));
    EXPECT_EQ(header.nObjectId, 1u);
    EXPECT_EQ(header.nPrevPage, 0u);

    // Every IAM page without predecessor starts a chain whose data pages carry its object id.
    int chains = 0;
    for (std::uint32_t p = 0; p < file.GetPageCount(); ++p) {
        if (!file.ReadHeader(p, header) || header.nWord != page::kIamPage ||
            header.nPrevPage != 0 || header.nObjectId < 100)
            continue;
        CSqlTable table;
        table.m_nFirstIAM = p;
        ASSERT_TRUE(CSqlIAMPageParser().ParseIAMChain(table, container.m_strFilePath));
        for (std::uint32_t listed : table.m_Pages) {
            PageHeader data;
            if (!file.ReadHeader(listed, data) || data.nWord != page::kDataPage) continue;
            EXPECT_EQ(data.nObjectId, header.nObjectId) << "page " << listed;
        }
        ++chains;
    }
    EXPECT_GE(chains, 11);
}
