#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "DataViewer.h"
#include "MemoryViews.h"
#include "ParseRun.h"
#include "RecordTables.h"
#include "ReferenceRows.h"
#include "SqlTypes.h"
#include "TextUtil.h"
#include "UseShGetFileInfo.h"

namespace {
CSqlObject* NewObject(CSqlObject* object, const std::u16string& name, const std::u16string& type) {
    object->SetName(name);
    object->SetObjType(type);
    return object;
}

std::vector<std::u16string> ChildTexts(const CMemoryTree& tree, HTREEITEM parent) {
    std::vector<std::u16string> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

class TableRowsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTestIcons(); }
    TempFolder m_Folder;
    CSqlDataContainer m_Container;
    CDataViewer m_Viewer;
    CMemoryList m_List;
};

const std::vector<ColumnDef> kRowColumns = {
    {u"Id", sql_type::kInt},
    {u"Name", sql_type::kNVarChar},
    {u"Flag2", sql_type::kBit, 2},
    {u"Flag1", sql_type::kBit, 1},
};
}  // namespace

// Only user tables but "dtproperties" are listed, in object-list order, after the items already
// at the top level; nameless ones are numbered among themselves.
TEST(TablesNodeTest, ListsUserTablesAfterTheExistingRoots) {
    CSqlDataContainer container;
    auto& objects = *container.m_pObjects;
    objects.AddNode(NewObject(new CSqlTable, u"Docs", u"U "));
    objects.AddNode(NewObject(new CSqlTable, u"dtproperties", u"U "));
    objects.AddNode(NewObject(new CSqlTable, u"", u"U "));
    objects.AddNode(NewObject(new CSqlTable, u"sysobjects", u"S "));
    objects.AddNode(NewObject(new CSqlTable, u"Webs", u"U "));
    objects.AddNode(NewObject(new CSqlObjectProps, u"Report", u"U "));  // not a table
    objects.AddNode(NewObject(new CSqlTable, u"", u"U "));
    objects.AddNode(NewObject(new CSqlTable, u"Short", u"U"));  // not exactly "U "
    objects.AddNode(NewObject(new CSqlTable, u"DTProperties", u"U "));

    CMemoryTree tree;
    CDataViewer viewer;
    const HTREEITEM existing =
        tree.InsertItem(u"SharePoint", kDatabaseImage, kDatabaseImage, TVI_ROOT);
    EXPECT_TRUE(AddTablesNode(container, viewer, tree));

    ASSERT_EQ(tree.TopLevel().size(), 2u);
    EXPECT_EQ(tree.TopLevel()[0], existing);
    const HTREEITEM tables = tree.TopLevel()[1];
    EXPECT_EQ(container.m_hTablesItem, tables);
    EXPECT_EQ(tree.Dump(),
              "SharePoint [43/43] 0\n"
              "Tables [43/43] 0\n"
              "  Docs [57/57] 0\n"
              "  Rec_Table##0 [57/57] 0\n"
              "  Webs [57/57] 0\n"
              "  Rec_Table##1 [57/57] 0\n"
              "  DTProperties [57/57] 0\n");
}

// A table whose rows the load ended before (its catalog not read whole) is marked, so that it
// never passes for an empty one; a table read, empty or not, is not.
TEST(TablesNodeTest, ATableWhoseRowsWereNotReadIsMarked) {
    CSqlDataContainer container;
    auto& objects = *container.m_pObjects;
    objects.AddNode(NewObject(new CSqlTable, u"Webs", u"U "));
    objects.AddNode(NewObject(new CSqlTable, u"AllDocs", u"U "));
    container.m_ParseReport.SetFileReason(parse_reason::kCatalogUnreadable);
    container.m_ParseReport.AddTable(u"AllDocs", table_damage::kRowsNotRead);
    container.m_ParseReport.AddTable(u"Webs", table_damage::kPagesDamaged);
    CMemoryTree tree;
    CDataViewer viewer;
    EXPECT_TRUE(AddTablesNode(container, viewer, tree));
    EXPECT_EQ(ChildTexts(tree, tree.TopLevel()[0]),
              (std::vector<std::u16string>{u"Webs", u"AllDocs (not read)"}));
}

TEST(TablesNodeTest, EmptyCatalogGivesABareNode) {
    CSqlDataContainer container;
    CMemoryTree tree;
    CDataViewer viewer;
    EXPECT_TRUE(AddTablesNode(container, viewer, tree));
    ASSERT_EQ(tree.TopLevel().size(), 1u);
    EXPECT_EQ(tree.GetItemText(tree.TopLevel()[0]), u"Tables");
    EXPECT_EQ(tree.GetChildItem(tree.TopLevel()[0]), nullptr);
    EXPECT_EQ(viewer.FindTable(tree.TopLevel()[0]), nullptr);
}

// Each table item answers its own table, whatever its text: nameless tables, and two tables of
// one name, open their own rows; the node, other items and a new load answer none.
TEST_F(TableRowsTest, EachTableItemKnowsItsTable) {
    auto& objects = *m_Container.m_pObjects;
    const auto add = [&](const std::u16string& name, int id) {
        auto table = MakeRecordTable(m_Folder, u"T" + Utf8ToUtf16(std::to_string(id)),
                                     {{u"Id", sql_type::kInt}}, {{Int(id)}});
        table->SetName(name);
        CSqlTable* added = table.release();
        objects.AddNode(added);
        return added;
    };
    const CSqlTable* docs = add(u"Docs", 1);
    const CSqlTable* nameless0 = add(u"", 2);
    const CSqlTable* docsAgain = add(u"Docs", 3);
    const CSqlTable* nameless1 = add(u"", 4);
    CMemoryTree tree;
    const HTREEITEM other =
        tree.InsertItem(u"SharePoint", kDatabaseImage, kDatabaseImage, TVI_ROOT);
    ASSERT_TRUE(AddTablesNode(m_Container, m_Viewer, tree));
    const HTREEITEM tables = static_cast<HTREEITEM>(m_Container.m_hTablesItem);
    EXPECT_EQ(ChildTexts(tree, tables),
              (StringArray{u"Docs", u"Rec_Table##0", u"Docs", u"Rec_Table##1"}));

    const CSqlTable* expected[] = {docs, nameless0, docsAgain, nameless1};
    const char16_t* firstCells[] = {u"1", u"2", u"3", u"4"};
    HTREEITEM item = tree.GetChildItem(tables);
    for (std::size_t i = 0; i < 4; ++i, item = tree.GetNextSiblingItem(item)) {
        ASSERT_EQ(m_Viewer.FindTable(item), expected[i]) << i;
        EXPECT_TRUE(m_Viewer.ShowTableRows(m_Container, m_Viewer.FindTable(item), m_List));
        ASSERT_EQ(m_List.m_Rows.size(), 1u);
        EXPECT_EQ(m_List.m_Rows[0].texts, StringArray{firstCells[i]});
    }
    EXPECT_EQ(m_Viewer.FindTable(tables), nullptr);
    EXPECT_EQ(m_Viewer.FindTable(other), nullptr);
    EXPECT_EQ(m_Viewer.FindTable(nullptr), nullptr);

    const HTREEITEM first = tree.GetChildItem(tables);
    m_Viewer.RemoveAll();
    EXPECT_EQ(m_Viewer.FindTable(first), nullptr);
}

// Every record is a row with the ".sql" icon and its index; NULL shows whatever the type; a bit
// shows the column's own bit of the stored byte; the columns of an earlier listing go.
TEST_F(TableRowsTest, ListsEveryRecordByType) {
    const auto table = MakeRecordTable(m_Folder, u"T", kRowColumns,
                                       {{Int(1), NVarChar(u"a\r\nb\tc\nd"), {0x04}, {0x04}},
                                        {{}, {}, {}, {0x02}},
                                        {Int(3), NVarChar(u"z"), {0x03}, {0xFF}}});
    m_List.InsertColumn(0, u"Old", CListCtrl::kAlignLeft, 50);
    m_List.InsertColumn(1, u"Older", CListCtrl::kAlignLeft, 50);
    m_List.InsertItem(0, u"stale", 0);

    EXPECT_TRUE(m_Viewer.ShowTableRows(m_Container, table.get(), m_List));
    EXPECT_EQ(m_List.m_Headings, (StringArray{u"Id", u"Name", u"Flag2", u"Flag1"}));
    EXPECT_EQ(m_List.m_Widths, (std::vector<int>{100, 100, 100, 100}));
    ASSERT_EQ(m_List.m_Rows.size(), 3u);
    EXPECT_EQ(m_List.m_Rows[0].texts, (StringArray{u"1", u"a b c\nd", u"True", u"False"}));
    EXPECT_EQ(m_List.m_Rows[1].texts, (StringArray{u"NULL", u"NULL", u"NULL", u"True"}));
    EXPECT_EQ(m_List.m_Rows[2].texts, (StringArray{u"3", u"z", u"False", u"True"}));
    const int sqlIcon = CUseShGetFileInfo().GetFileIconIndex(u"abc.sql");
    for (std::size_t i = 0; i < m_List.m_Rows.size(); ++i) {
        EXPECT_EQ(m_List.m_Rows[i].nImage, sqlIcon);
        EXPECT_EQ(m_List.m_Rows[i].nData, i);
    }
}

TEST_F(TableRowsTest, NoRowsWithoutTableOrRecordFile) {
    m_List.InsertColumn(0, u"Old", CListCtrl::kAlignLeft, 50);
    EXPECT_FALSE(m_Viewer.ShowTableRows(m_Container, nullptr, m_List));
    EXPECT_EQ(m_List.m_Headings, StringArray{u"Old"});  // untouched: the caller clears

    // A table without records has no record file: its columns show, no rows.
    const auto table = MakeRecordTable(m_Folder, u"T", kRowColumns, {});
    table->m_strRecordFile = TextFromPath(m_Folder.Path() / "no-such-file");
    EXPECT_FALSE(m_Viewer.ShowTableRows(m_Container, table.get(), m_List));
    EXPECT_EQ(m_List.m_Headings.size(), 4u);
    EXPECT_TRUE(m_List.m_Rows.empty());
    table->m_strRecordFile.clear();
    EXPECT_FALSE(m_Viewer.ShowTableRows(m_Container, table.get(), m_List));
}

// A file cut inside a record keeps the cells read so far; one cut inside a value shows none of
// that value's bytes.
TEST_F(TableRowsTest, FileCutShortEndsTheListing) {
    struct Case {
        std::uintmax_t cut;
        StringArray lastRow;
    };
    // Second row: Id (2 + 4 bytes), Name "zz" (2 + 4), two bits (2 + 1 each): 18 bytes.
    const Case cases[] = {
        {3, {u"2", u"zz", u"True", u""}},  // cut after the first bit
        {6, {u"2", u"zz", u"", u""}},      // cut after the name
        {9, {u"2", u"", u"", u""}},        // cut inside the name
        {16, {u"", u"", u"", u""}},        // only the first length word left
        {18, {}},                          // cut at the record's start: no row
    };
    for (const Case& c : cases) {
        const auto table = MakeRecordTable(
            m_Folder, u"T", kRowColumns,
            {{Int(1), NVarChar(u"y"), {0x04}, {0x00}}, {Int(2), NVarChar(u"zz"), {0x04}, {0x02}}});
        const auto path = PathFromText(table->m_strRecordFile);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - c.cut);
        m_List.DeleteAllItems();
        EXPECT_TRUE(m_Viewer.ShowTableRows(m_Container, table.get(), m_List)) << c.cut;
        ASSERT_EQ(m_List.m_Rows.size(), c.lastRow.empty() ? 1u : 2u) << c.cut;
        EXPECT_EQ(m_List.m_Rows[0].texts, (StringArray{u"1", u"y", u"True", u"False"}));
        if (!c.lastRow.empty()) {
            // Cells never set read empty in the in-memory list.
            StringArray texts = m_List.m_Rows[1].texts;
            texts.resize(4);
            EXPECT_EQ(texts, c.lastRow) << c.cut;
        }
    }
}

// A stop keeps the rows listed so far and the cells already set in the row in progress.
TEST_F(TableRowsTest, StopKeepsWhatWasListed) {
    const auto table =
        MakeRecordTable(m_Folder, u"T", kRowColumns,
                        {{Int(1), NVarChar(u"a"), {0}, {0}}, {Int(2), NVarChar(u"b"), {0}, {0}}});
    static int polls;
    polls = 0;
    m_Container.m_pStopCallback = [](int, void*) {
        return ++polls > 6;
    };  // stop at row 2's first bit
    EXPECT_FALSE(m_Viewer.ShowTableRows(m_Container, table.get(), m_List));
    ASSERT_EQ(m_List.m_Rows.size(), 2u);
    EXPECT_EQ(m_List.m_Rows[0].texts, (StringArray{u"1", u"a", u"False", u"False"}));
    EXPECT_EQ(m_List.m_Rows[1].texts, (StringArray{u"2", u"b"}));
}

// A table without columns has rows of nothing: the listing ends instead of walking forever.
TEST_F(TableRowsTest, TableWithoutColumnsEnds) {
    const auto table = MakeRecordTable(m_Folder, u"T", {}, {{}, {}});
    std::ofstream(PathFromText(table->m_strRecordFile), std::ios::binary) << "xyz";
    EXPECT_TRUE(m_Viewer.ShowTableRows(m_Container, table.get(), m_List));
    EXPECT_TRUE(m_List.m_Headings.empty());
    EXPECT_TRUE(m_List.m_Rows.empty());
}

// The real pubs database: "Tables" lists its eleven user tables, and a table's listing holds
// the rows that an independent reader found in the file.
TEST(TableRowsRealTest, Pubs2000) {
    REQUIRE_REAL_FIXTURES();
    InstallTestIcons();
    ParseRun run(RealFixture("sql2000-pubs.mdf"), false);
    ASSERT_TRUE(run.Run());
    CMemoryTree tree;
    CDataViewer viewer;
    ASSERT_TRUE(AddTablesNode(run.Container(), viewer, tree));
    auto names = ChildTexts(tree, static_cast<HTREEITEM>(run.Container().m_hTablesItem));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (StringArray{u"authors", u"discounts", u"employee", u"jobs", u"pub_info",
                                  u"publishers", u"roysched", u"sales", u"stores", u"titleauthor",
                                  u"titles"}));

    const auto* authors =
        dynamic_cast<const CSqlTable*>(run.Container().m_pObjects->SearchNode(u"authors"));
    ASSERT_NE(authors, nullptr);
    const auto reference = LoadReferenceTable("sql2000-pubs.mdf", u"authors");
    ASSERT_TRUE(reference);
    CMemoryList list;
    HTREEITEM authorsItem =
        tree.GetChildItem(static_cast<HTREEITEM>(run.Container().m_hTablesItem));
    while (authorsItem && tree.GetItemText(authorsItem) != u"authors")
        authorsItem = tree.GetNextSiblingItem(authorsItem);
    EXPECT_EQ(viewer.FindTable(authorsItem), authors);
    EXPECT_TRUE(viewer.ShowTableRows(run.Container(), authors, list));
    std::vector<std::vector<std::string>> shown;
    for (const CMemoryList::Row& row : list.m_Rows) {
        std::vector<std::string> texts;
        for (const std::u16string& text : row.texts)
            texts.push_back(text == u"True" ? "1" : text == u"False" ? "0" : Utf16ToUtf8(text));
        shown.push_back(texts);
    }
    std::vector<std::string> headings;
    for (const std::u16string& heading : list.m_Headings)
        headings.push_back(Utf16ToUtf8(heading));
    std::vector<std::string> referenceNames;
    for (const ReferenceColumn& column : reference->columns)
        referenceNames.push_back(column.strName);
    EXPECT_EQ(headings, referenceNames);
    auto expected = reference->rows;
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
}
