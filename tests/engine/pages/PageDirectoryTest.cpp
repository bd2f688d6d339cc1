#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "BaseTableLayouts2005.h"
#include "EngineFlags.h"
#include "Fixtures.h"
#include "PageBuilder.h"
#include "PageDirectory.h"
#include "SqlDataContainer.h"
#include "TextUtil.h"

namespace {
constexpr std::uint32_t kFront = 64;  // one run of the scan
constexpr std::uint32_t kPages = 300;
constexpr std::uint32_t kAbsentBaseTable = base_table::kSysRowsetColumns;
constexpr std::uint32_t kObjValues = base_table::kSysObjValues;

// A data page of a catalog object with one record; data pages without slots are passed over.
PageBuilder CatalogPage(std::uint32_t page, std::uint32_t objectId) {
    PageBuilder builder(page, page::kDataPage);
    builder.ObjectId(objectId).IndexId(0);
    builder.AddRecord({0x10, 0x00, 0x04, 0x00});
    return builder;
}

using Confirmation = CPageDirectory::Confirmation;

std::vector<std::uint32_t> Listed(const CPageList& pages) {
    std::vector<std::uint32_t> listed;
    for (const std::uint32_t p : pages)
        listed.push_back(p);
    return listed;
}

// The directory over a 300-page file, with the front of the file lowered to one run so that a
// few pages stand past it.
class PageDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPageDirectory::SetFrontPages(kFront);
        m_Container.m_strFilePath = TextFromPath(m_Path);
        StartFile();
    }
    void TearDown() override {
        CPageDirectory::SetFrontPages(CPageDirectory::kFrontPages);
        g_bStopParsing = false;
    }

    // The file holds syscolpars' first page, and nothing else yet.
    void StartFile() {
        m_Builder = DataFileBuilder();
        m_Builder.PageCount(kPages).Put(10, CatalogPage(10, base_table::kSysColPars));
    }
    CPageDirectory& Write() {
        m_Builder.Write(m_Path);
        return m_Container.NewPageDirectory(CPageDirectory::Answers::Provisional);
    }
    // Reads page p as a table reader would, with the directory watching.
    void ReadAsReader(CPageDirectory& directory, std::uint32_t p) {
        const CPageReadWatch watch(directory);
        CDataFile file;
        ASSERT_TRUE(file.Open(m_Container.m_strFilePath));
        PageBuffer buffer;
        PageHeader header;
        file.ReadPage(p, buffer, header);
    }

    TempFolder m_Folder;
    std::filesystem::path m_Path = m_Folder.Path() / "directory.mdf";
    DataFileBuilder m_Builder;
    CSqlDataContainer m_Container;
};
}  // namespace

// Where the only page of a base table stands decides whether "none" can be answered from the
// front of the file, and whether that answer survives the rest of the file.
TEST_F(PageDirectoryTest, AnswerFromTheFrontHoldsOnlyWhenTheRestHasNoPageOfIt) {
    struct Case {
        const char* what;
        std::optional<PageBuilder> page;
        std::uint32_t at;
        std::uint32_t answer;
        Confirmation confirmation;
    };
    PageBuilder stray = CatalogPage(200, kAbsentBaseTable);
    stray.PageId(201);
    PageBuilder userIndex = CatalogPage(200, kAbsentBaseTable);
    userIndex.IndexId(256);
    const Case cases[] = {
        {"in the front", CatalogPage(30, kAbsentBaseTable), 30, 30, Confirmation::Confirmed},
        {"nowhere", std::nullopt, 0, 0, Confirmation::Confirmed},
        {"past the front", CatalogPage(200, kAbsentBaseTable), 200, 0, Confirmation::Wrong},
        {"slotless page past the front", PageBuilder(200, page::kDataPage).ObjectId(4), 200, 0,
         Confirmation::Confirmed},
        {"stray copy past the front", stray, 200, 0, Confirmation::Confirmed},
        {"user index page past the front", userIndex, 200, 0, Confirmation::Confirmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFile();
        if (c.page) m_Builder.Put(c.at, *c.page);
        CPageDirectory& directory = Write();
        EXPECT_EQ(directory.FirstPage(page::kDataPage, base_table::kSysColPars), 10u);
        EXPECT_EQ(directory.FirstPage(page::kDataPage, kAbsentBaseTable), c.answer);
        EXPECT_EQ(directory.ConfirmProvisional(), c.confirmation);
    }
}

// Pages a reader has read are not read again: what the reader saw is what counts.
TEST_F(PageDirectoryTest, PagesReadByReadersCountAsTheySawThem) {
    m_Builder.Put(200, CatalogPage(200, kAbsentBaseTable));
    {
        CPageDirectory& directory = Write();
        EXPECT_EQ(directory.FirstPage(page::kDataPage, kAbsentBaseTable), 0u);
        ReadAsReader(directory, 200);
        // The page is gone from the file by the time the answer is confirmed.
        m_Builder.Put(200, PageBuilder(200, page::kDataPage));
        m_Builder.Write(m_Path);
        EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Wrong);
    }
    {
        CPageDirectory& directory = Write();
        EXPECT_EQ(directory.FirstPage(page::kDataPage, kAbsentBaseTable), 0u);
        ReadAsReader(directory, 150);
        m_Builder.Put(150, CatalogPage(150, kAbsentBaseTable));
        m_Builder.Write(m_Path);
        EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Confirmed);
    }
}

// sysobjvalues' pages are listed from the front; one further on makes the list wrong, and an
// exact directory lists it.
TEST_F(PageDirectoryTest, SysObjValuesPagesPastTheFrontMakeTheListWrong) {
    m_Builder.Put(5, CatalogPage(5, kObjValues)).Put(20, CatalogPage(20, kObjValues));
    {
        CPageDirectory& directory = Write();
        const CPageList* pages = directory.SysObjValuesPages();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(Listed(*pages),
                  (std::vector<std::uint32_t>{5, 20}));
        EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Confirmed);
    }
    m_Builder.Put(250, CatalogPage(250, kObjValues));
    {
        CPageDirectory& directory = Write();
        ASSERT_NE(directory.SysObjValuesPages(), nullptr);
        EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Wrong);
    }
    CPageDirectory& directory = m_Container.NewPageDirectory(CPageDirectory::Answers::Exact);
    const CPageList* pages = directory.SysObjValuesPages();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(Listed(*pages),
              (std::vector<std::uint32_t>{5, 20, 250}));
    EXPECT_EQ(directory.FirstPage(page::kDataPage, kAbsentBaseTable), 0u);
    EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Confirmed);
}

// A file cut short after the answers were given: the confirmation reads what is left.
TEST_F(PageDirectoryTest, FileCutShortBeforeTheConfirmation) {
    m_Builder.Put(200, CatalogPage(200, kAbsentBaseTable));
    {
        CPageDirectory& directory = Write();
        EXPECT_EQ(directory.FirstPage(page::kDataPage, kAbsentBaseTable), 0u);
        std::filesystem::resize_file(m_Path, std::uint64_t{150} * page::kSize + 100);
        EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Confirmed);
    }
    CPageDirectory& directory = Write();
    EXPECT_EQ(directory.FirstPage(page::kDataPage, kAbsentBaseTable), 0u);
    std::filesystem::resize_file(m_Path, std::uint64_t{201} * page::kSize);
    EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Wrong);
}

TEST_F(PageDirectoryTest, StopDuringConfirmationIsReported) {
    CPageDirectory& directory = Write();
    EXPECT_EQ(directory.FirstPage(page::kDataPage, kAbsentBaseTable), 0u);
    m_Container.m_pStopCallback = [](int, void*) { return true; };
    EXPECT_EQ(directory.ConfirmProvisional(), Confirmation::Stopped);
}
