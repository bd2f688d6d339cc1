#include <gtest/gtest.h>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "RecordTables.h"
#include "SqlTypes.h"
#include "TextUtil.h"
#include "UseShGetFileInfo.h"

namespace {
const std::vector<ColumnDef> kDocColumns = {
    {u"Id", sql_type::kInt},
    {u"DirName", sql_type::kNVarChar},
    {u"LeafName", sql_type::kNVarChar},
    {u"Type", sql_type::kTinyInt},
    {u"DocFlags", sql_type::kInt},
    {u"Note", sql_type::kNVarChar},
    {u"Hidden", sql_type::kBit, 3},
};

std::vector<Bytes> DocRow(int id, const std::u16string& dir, const std::u16string& leaf, int type,
                          Bytes flags, const std::u16string& note, std::uint8_t hidden) {
    return {
        Int(id),          NVarChar(dir),  NVarChar(leaf), TinyInt(static_cast<std::uint8_t>(type)),
        std::move(flags), NVarChar(note), {hidden}};
}

class ColumnReaderTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTestIcons(); }
    TempFolder m_Folder;
    CSqlDataContainer m_Container;
    CDataViewer m_Viewer;
};
}  // namespace

TEST_F(ColumnReaderTest, CollectsWantedColumnsOfEveryRowAsShown) {
    const auto table =
        MakeRecordTable(m_Folder, u"AllDocs", kDocColumns,
                        {DocRow(1, u"a", u"x.txt", 0, Int(0), u"one\r\ntwo\tthree\rfour", 0x08),
                         DocRow(2, u"b", u"y.txt", 1, {}, u"", 0x07)});
    StringArray output;
    EXPECT_TRUE(m_Viewer.ReadTableColumns(m_Container, table.get(),
                                          {u"Id", u"Missing", u"Note", u"Hidden", u"DocFlags"},
                                          output, nullptr, u"", u""));
    const StringArray expected = {
        u"1", u"", u"one two three\rfour", u"True", u"0", u"2", u"", u"NULL", u"False", u"NULL"};
    EXPECT_EQ(output, expected);
}

// Rows are handed one at a time: a taker that moves some texts out still gets every row whole,
// a column wanted twice fills both places, and the room asked for is the table's rows.
TEST_F(ColumnReaderTest, HandsEveryRowsWantedTextsToTheTaker) {
    const auto table = MakeRecordTable(
        m_Folder, u"AllDocs", kDocColumns,
        {DocRow(1, u"a", u"x.txt", 0, Int(0), u"n", 0), DocRow(2, u"b", u"y.txt", 1, {}, u"", 0x07),
         DocRow(3, u"c", u"z.txt", 0, Int(5), u"m", 0x08)});
    std::size_t reserved = 0;
    std::vector<StringArray> rows;
    EXPECT_TRUE(m_Viewer.ReadTableRows(
        m_Container, table.get(), {u"LeafName", u"Missing", u"DirName", u"LeafName", u"DocFlags"},
        [&reserved](std::size_t count) { reserved = count; },
        [&rows](std::span<std::u16string> row) {
            rows.emplace_back();
            for (std::u16string& text : row)
                rows.back().push_back(std::move(text));
        }));
    EXPECT_EQ(reserved, 3u);
    const std::vector<StringArray> expected = {{u"x.txt", u"", u"a", u"x.txt", u"0"},
                                               {u"y.txt", u"", u"b", u"y.txt", u"NULL"},
                                               {u"z.txt", u"", u"c", u"z.txt", u"5"}};
    EXPECT_EQ(rows, expected);
}

TEST_F(ColumnReaderTest, ListsTheDocumentsOfAFolder) {
    const auto table = MakeRecordTable(
        m_Folder, u"AllDocs", kDocColumns,
        {DocRow(1, u"sites/team", u"a.docx", 0, Int(320), u"", 0),  // a document
         DocRow(2, u"sites/team", u"Sub", 1, Int(0x144), u"", 0),   // a folder row flagged as one
         DocRow(3, u"sites/team", u"b.docx", 0, Int(256), u"", 0),  // 0x100 alone
         DocRow(4, u"sites/team", u"c.docx", 0, Int(64), u"", 0),   // 0x40 alone
         DocRow(5, u"sites/Team", u"d.docx", 0, Int(320), u"", 0),  // other letter case
         DocRow(6, u"sites/team", u"e.docx", 0, {}, u"", 0)});      // NULL flags
    CMemoryList list;
    StringArray scratch;
    EXPECT_TRUE(m_Viewer.ReadTableColumns(m_Container, table.get(), {u"LeafName", u"Type", u"Id"},
                                          scratch, &list, u"sites/team", u"DirName"));
    ASSERT_EQ(list.m_Rows.size(), 2u);
    EXPECT_EQ(list.m_Rows[0].texts, (StringArray{u"a.docx", u"0", u"1"}));
    EXPECT_EQ(list.m_Rows[0].nImage, CUseShGetFileInfo().GetFileIconIndex(u"a.docx"));
    EXPECT_EQ(list.m_Rows[0].nData, 0u);
    EXPECT_EQ(list.m_Rows[1].texts, (StringArray{u"Sub", u"1", u"2"}));
    EXPECT_EQ(list.m_Rows[1].nImage, kTestFolderIcon);
    EXPECT_EQ(list.m_Rows[1].nData, 1u);
    EXPECT_TRUE(scratch.empty());
}

TEST_F(ColumnReaderTest, FileCutInsideARowEndsTheRowsWithoutIt) {
    const auto table = MakeRecordTable(m_Folder, u"AllDocs", kDocColumns,
                                       {DocRow(1, u"a", u"x.txt", 0, Int(0), u"n", 0),
                                        DocRow(2, u"b", u"y.txt", 0, Int(0), u"n", 0)});
    const auto path = PathFromText(table->m_strRecordFile);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    StringArray output;
    EXPECT_TRUE(
        m_Viewer.ReadTableColumns(m_Container, table.get(), {u"Id"}, output, nullptr, u"", u""));
    EXPECT_EQ(output, StringArray{u"1"});
}

TEST_F(ColumnReaderTest, StopAndMissingFilesAreNoSuccess) {
    const auto table = MakeRecordTable(m_Folder, u"AllDocs", kDocColumns,
                                       {DocRow(1, u"a", u"x.txt", 0, Int(0), u"n", 0)});
    StringArray output;
    EXPECT_FALSE(
        m_Viewer.ReadTableColumns(m_Container, nullptr, {u"Id"}, output, nullptr, u"", u""));
    m_Container.m_pStopCallback = [](int, void*) { return true; };
    EXPECT_FALSE(
        m_Viewer.ReadTableColumns(m_Container, table.get(), {u"Id"}, output, nullptr, u"", u""));
    EXPECT_TRUE(output.empty());
    m_Container.m_pStopCallback = nullptr;
    table->m_strRecordFile = TextFromPath(m_Folder.Path() / "missing");
    EXPECT_FALSE(
        m_Viewer.ReadTableColumns(m_Container, table.get(), {u"Id"}, output, nullptr, u"", u""));
}

// The rule reads the number a stored "DocFlags" holds, by its width; a column of a type that holds
// no number is read by its text.
TEST_F(ColumnReaderTest, DocumentRuleReadsTheStoredFlags) {
    struct Case {
        const char* name;
        std::uint8_t type;
        Bytes flags;
        bool document;
    };
    const Case cases[] = {
        {"int", sql_type::kInt, Int(320), true},
        {"int, one bit", sql_type::kInt, Int(256), false},
        {"negative int", sql_type::kInt, Int(-1), true},
        {"smallint", sql_type::kSmallInt, {0x40, 0x01}, true},
        {"bigint", sql_type::kBigInt, {0x44, 0x01, 0, 0, 0, 0, 0, 0x80}, true},
        {"tinyint", sql_type::kTinyInt, {0xFF}, false},
        {"int of a width no integer has", sql_type::kInt, {0x40, 0x01, 0}, false},
        {"NULL", sql_type::kInt, {}, false},
        {"varchar", sql_type::kVarChar, {'3', '2', '0', 'x'}, true},
        {"varchar, no number", sql_type::kVarChar, {'x'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = MakeRecordTable(m_Folder, u"AllDocs",
                                           {{u"DirName", sql_type::kNVarChar},
                                            {u"LeafName", sql_type::kNVarChar},
                                            {u"DocFlags", c.type}},
                                           {{NVarChar(u"a"), NVarChar(u"x.txt"), c.flags}});
        CMemoryList list;
        StringArray scratch;
        EXPECT_TRUE(m_Viewer.ReadTableColumns(m_Container, table.get(), {u"LeafName"}, scratch,
                                              &list, u"a", u"DirName"));
        EXPECT_EQ(list.m_Rows.size(), c.document ? 1u : 0u);
    }
}

TEST(DocumentRuleTest, FlagsTextHoldsBothBits) {
    struct Case {
        std::u16string text;
        bool document;
    };
    const Case cases[] = {{u"320", true},    {u"324", true},   {u"  +320", true}, {u"256", false},
                          {u"64", false},    {u"NULL", false}, {u"0", false},     {u"", false},
                          {u"320abc", true}, {u"-320", false}, {u"abc", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDocumentFlagsText(c.text), c.document);
}
