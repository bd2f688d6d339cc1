#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "DataPageParser.h"
#include "EngineFlags.h"
#include "FileManager.h"
#include "Fixtures.h"
#include "PageBuilder.h"
#include "PageRunReader.h"
#include "RecordBuilder.h"
#include "SqlTypes.h"
#include "TextUtil.h"

namespace {
constexpr std::int32_t kTableId = 77;

std::vector<std::uint8_t> Int(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint32_t> Numbers(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

// A table of one int column; each of its pages holds one record carrying the page's number, so
// the record file shows which pages were decoded, in which order.
class PageRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bStopParsing = false;
        g_bFileVersion2005 = false;
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
        m_Table.m_nObjId = kTableId;
        m_Table.SetObjType(u"U ");
        m_Table.m_strRecordFile = CFileManager().GetWorkFilePath(u"");
        auto* column = new CSqlColumn;
        column->m_nXType = sql_type::kInt;
        column->m_nLength = 4;
        column->m_nXOffset = 4;
        column->m_nColOrder = 1;
        column->m_nColId = 1;
        m_Table.m_pColumns->AddNode(column);
        m_Path = m_Folder.Path() / "data.mdf";
    }
    void TearDown() override { CFileManager::SetWorkFolderProvider(nullptr); }

    static PageBuilder NumberedPage(std::uint32_t p) {
        PageBuilder page(p, page::kDataPage);
        page.ObjectId(kTableId).AddRecord(RecordBuilder().Fixed(Int(p)).Columns(1).Build());
        return page;
    }
    // A file of pages 1 .. count - 1, each numbered.
    static DataFileBuilder NumberedFile(std::uint32_t count) {
        DataFileBuilder file;
        file.PageCount(count);
        for (std::uint32_t p = 1; p < count; ++p)
            file.Put(p, NumberedPage(p));
        return file;
    }
    void List(std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t p = first; p <= last; ++p)
            m_Table.m_Pages.Append(p);
    }
    bool Extract(StopCallback stop = nullptr, void* context = nullptr) {
        return CDataPageParser(stop, context).ReadTablePages(&m_Table, TextFromPath(m_Path));
    }
    std::vector<std::uint32_t> RowNumbers() {
        std::vector<std::uint32_t> numbers;
        CRecordFileReader reader;
        if (!reader.Open(m_Table.m_strRecordFile)) return numbers;
        std::vector<RecordItem> row;
        while (reader.ReadRow(1, row)) {
            EXPECT_EQ(row[0].bytes.size(), 4u);
            if (row[0].bytes.size() != 4) break;
            numbers.push_back(row[0].bytes[0] | row[0].bytes[1] << 8 | row[0].bytes[2] << 16 |
                              static_cast<std::uint32_t>(row[0].bytes[3]) << 24);
        }
        return numbers;
    }

    TempFolder m_Folder;
    CSqlTable m_Table;
    std::filesystem::path m_Path;
};

// Every page header read from one file, in order, and whether any came on another thread.
class ReadLog : public IPageReadObserver {
public:
    explicit ReadLog(std::u16string path) : m_strPath(std::move(path)) {}
    const std::u16string& GetPath() const override { return m_strPath; }
    void OnPageRead(std::uint32_t page, const std::uint8_t*) override {
        pages.push_back(page);
        if (std::this_thread::get_id() != m_Thread) otherThread = true;
    }

    std::vector<std::uint32_t> pages;
    bool otherThread = false;

private:
    std::u16string m_strPath;
    std::thread::id m_Thread = std::this_thread::get_id();
};
}  // namespace

TEST_F(PageRunTest, LongRunsAreDecodedInListOrderAndEveryPageIsChecked) {
    DataFileBuilder file = NumberedFile(400);
    file.Put(130, NumberedPage(130).PageId(999));                      // leftover disk contents
    file.Put(50, PageBuilder(50, page::kIamPage).ObjectId(kTableId));  // not a data page
    PageBuilder foreign(260, page::kDataPage);
    foreign.ObjectId(kTableId + 1).AddRecord(RecordBuilder().Fixed(Int(260)).Columns(1).Build());
    file.Put(260, foreign);
    file.Write(m_Path);
    List(300, 399);
    List(1, 299);
    ASSERT_TRUE(Extract());
    std::vector<std::uint32_t> expected = Numbers(300, 399);
    for (std::uint32_t n = 1; n <= 299; ++n)
        if (n != 50 && n != 130 && n != 260) expected.push_back(n);
    EXPECT_EQ(RowNumbers(), expected);
    EXPECT_EQ(m_Table.GetRecords(), expected.size());
}

TEST_F(PageRunTest, ARunPastTheEndOfTheFileGivesThePagesWithinIt) {
    struct Case {
        std::size_t truncateBytes;
        std::uint32_t lastWhole;
    };
    for (const Case& c : {Case{0, 9}, Case{100, 8}, Case{8192 + 1, 7}}) {
        SCOPED_TRACE(c.truncateBytes);
        NumberedFile(10).Write(m_Path, c.truncateBytes);
        m_Table.m_Pages.Clear();
        List(5, 300);
        std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
        ASSERT_TRUE(Extract());
        EXPECT_EQ(RowNumbers(), Numbers(5, c.lastWhole));
    }
}

TEST_F(PageRunTest, AFileThatShrinksWhileReadGivesOnlyPagesReadWhole) {
    struct Shrink {
        std::filesystem::path path;
        int pollsBefore;
        int polls = 0;
    };
    auto shrinkOnce = [](int, void* context) {
        auto* shrink = static_cast<Shrink*>(context);
        if (++shrink->polls == shrink->pollsBefore)
            std::filesystem::resize_file(shrink->path, 150 * page::kSize + 10);
        return false;
    };
    // Before the first page is read: the pages now past the end are not read.
    NumberedFile(300).Write(m_Path);
    List(1, 299);
    Shrink before{m_Path, 1};
    ASSERT_TRUE(Extract(shrinkOnce, &before));
    EXPECT_EQ(RowNumbers(), Numbers(1, 149));

    // Part way through, with pages already read ahead of the decoding: the same rows.
    NumberedFile(300).Write(m_Path);
    std::filesystem::remove(PathFromText(m_Table.m_strRecordFile));
    Shrink during{m_Path, 200};
    ASSERT_TRUE(Extract(shrinkOnce, &during));
    ASSERT_GE(during.polls, 200);
    EXPECT_EQ(RowNumbers(), Numbers(1, 149));
}

TEST_F(PageRunTest, PagesSkippedOrAskedOutOfOrderAreStillTheirOwn) {
    DataFileBuilder file = NumberedFile(300);
    file.Put(20, NumberedPage(20).PageId(21));
    file.Write(m_Path);
    CPageList list;
    for (std::uint32_t p : {5u, 6u, 7u, 8u, 9u, 10u, 200u, 201u, 202u, 20u, 21u, 22u})
        list.Append(p);
    CDataFile data;
    ASSERT_TRUE(data.Open(TextFromPath(m_Path)));
    CPageRunReader reader(data, list);
    // In list order with pages left out, then back to pages before and after, and one that is
    // not listed at all: each answer is the page asked for or nothing.
    for (std::uint32_t p : {5u, 7u, 10u, 201u, 20u, 22u, 6u, 202u, 150u, 21u, 299u, 300u}) {
        SCOPED_TRACE(p);
        PageHeader header;
        const PageBuffer* page = reader.Read(p, header);
        if (p == 20 || p == 300) {
            EXPECT_EQ(page, nullptr);
            continue;
        }
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(header.nPageId, p);
        EXPECT_EQ((*page)[96 + 4], static_cast<std::uint8_t>(p));
    }
}

TEST_F(PageRunTest, PagesReadOneAfterAnotherAreReadAheadAndStillChecked) {
    const std::uint32_t count = 4 * CDataFile::kReadAheadPages;
    DataFileBuilder file = NumberedFile(count);
    file.Put(70, NumberedPage(70).PageId(71));
    file.Write(m_Path);
    CDataFile data;
    ASSERT_TRUE(data.Open(TextFromPath(m_Path)));
    // In file order, with a jump back and one forward in between; then the file shrinks to 160
    // pages. What was read ahead before (from page 151 on) stays whole; nothing is read past
    // that and the new end.
    std::vector<std::uint32_t> asked = Numbers(1, 80);
    for (std::uint32_t p : {10u, 11u, 150u, 151u, 152u})
        asked.push_back(p);
    const std::size_t shrinkAt = asked.size();
    for (std::uint32_t p : Numbers(153, count - 1))
        asked.push_back(p);
    const std::uint32_t readAheadEnd = 151 + CDataFile::kReadAheadPages;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const std::uint32_t p = asked[i];
        SCOPED_TRACE(p);
        if (i == shrinkAt) std::filesystem::resize_file(m_Path, 160 * page::kSize);
        PageBuffer buffer{};
        PageHeader header;
        const bool read = data.ReadPage(p, buffer, header);
        if (p == 70 || p >= readAheadEnd) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(header.nPageId, p);
        EXPECT_EQ(buffer[96 + 4], static_cast<std::uint8_t>(p));
        EXPECT_EQ(buffer[96 + 5], static_cast<std::uint8_t>(p >> 8));
    }
}

// The run after the one asked for is read on another thread, yet counts as read only when it is
// asked for: the observer hears of the pages asked for, once each, on the thread that asks, and
// of no run read ahead and then left.
TEST_F(PageRunTest, RunsReadAheadAreObservedOnlyWhenTaken) {
    NumberedFile(300).Write(m_Path);
    CPageList list;
    for (std::uint32_t p : Numbers(10, 209))
        list.Append(p);
    ReadLog log(TextFromPath(m_Path));
    const CPageReadWatch watch(log);
    CDataFile data;
    ASSERT_TRUE(data.Open(TextFromPath(m_Path)));
    {
        CPageRunReader reader(data, list);
        for (std::uint32_t p : Numbers(10, 9 + 2 * CPageRunReader::kRunPages)) {
            SCOPED_TRACE(p);
            PageHeader header;
            const PageBuffer* page = reader.Read(p, header);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(header.nPageId, p);
            EXPECT_EQ((*page)[96 + 4], static_cast<std::uint8_t>(p));
        }
    }
    EXPECT_EQ(log.pages, Numbers(10, 9 + 2 * CPageRunReader::kRunPages));
    EXPECT_FALSE(log.otherThread);
}
