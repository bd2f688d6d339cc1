#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "CatalogCounters.h"
#include "CatalogRecordFile.h"
#include "EngineFlags.h"
#include "Fixtures.h"
#include "PregressStatus.h"
#include "SqlTableParser.h"
#include "SysTableLayouts2000.h"
#include "TextUtil.h"

namespace {

using Decoder = bool (CSqlTableParser::*)(CSqlDataContainer*, CSqlTable*);

class SqlTableParserDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bStopParsing = false;
        ResetCatalogCounters();
    }

    // Writes the rows into a system-table descriptor's record file and runs the decoder.
    bool Decode(const SysTableLayout& layout, const CatalogRowsBuilder& rows, Decoder decoder) {
        std::unique_ptr<CSqlTable> descriptor(NewSysTableDescriptor(layout));
        AppendLayoutColumns(*descriptor, layout.columns, layout.nObjId);
        descriptor->m_strRecordFile =
            TextFromPath(m_Folder.Path() / ("rows" + std::to_string(m_nFiles++)));
        rows.Write(descriptor->m_strRecordFile);
        return (m_Parser.*decoder)(&m_Container, descriptor.get());
    }

    template <class T>
    T* Add(std::int32_t id, const std::u16string& name, const std::u16string& type) {
        auto* object = new T;
        object->m_nObjId = id;
        object->SetName(name);
        object->SetObjType(type);
        m_Container.m_pObjects->AddNode(object);
        return object;
    }
    CSqlColumn* AddColumn(CSqlTable* table, std::uint32_t colid) {
        auto* column = new CSqlColumn;
        column->m_nColId = colid;
        column->m_nObjId = static_cast<std::uint32_t>(table->m_nObjId);
        table->m_pColumns->AddNode(column);
        return column;
    }
    template <class T>
    T* Find(const std::u16string& name) {
        return dynamic_cast<T*>(m_Container.m_pObjects->SearchNode(name));
    }

    TempFolder m_Folder;
    int m_nFiles = 0;
    CSqlDataContainer m_Container;
    CSqlTableParser m_Parser;
};

std::vector<std::uint8_t> IndexKeys(
    const std::vector<std::pair<std::int16_t, std::int16_t>>& keys) {
    std::vector<std::uint8_t> bytes(32 * keys.size(), 0xEE);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto colid = LittleEndian(keys[i].first, 2);
        const auto order = LittleEndian(keys[i].second, 2);
        std::copy(colid.begin(), colid.end(), bytes.begin() + 32 * i + 16);
        std::copy(order.begin(), order.end(), bytes.begin() + 32 * i + 30);
    }
    return bytes;
}

std::vector<std::uint8_t> Words(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (auto w : words)
        for (auto b : LittleEndian(w, 2))
            bytes.push_back(b);
    return bytes;
}

}  // namespace

TEST_F(SqlTableParserDecodeTest, LayoutBuildersGiveEachColumnItsPositionAndSysnameType) {
    struct Case {
        bool (CSqlTableParser::*builder)(CSqlTable*);
        const SysTableLayout* layout;
        int columns;
    };
    const Case cases[] = {
        {&CSqlTableParser::AddSysObjectsLayout, &sys2000::kSysObjects, 11},
        {&CSqlTableParser::AddSysColumnsLayout, &sys2000::kSysColumns, 21},
        {&CSqlTableParser::AddSysIndexesLayout, &sys2000::kSysIndexes, 27},
        {&CSqlTableParser::AddSysTypesLayout, &sys2000::kSysTypes, 12},
        {&CSqlTableParser::AddSysPropertiesLayout, &sys2000::kSysProperties, 5},
        {&CSqlTableParser::AddSysUsersLayout, &sys2000::kSysUsers, 9},
        {&CSqlTableParser::AddSysCommentsLayout, &sys2000::kSysComments, 5},
        {&CSqlTableParser::AddSysReferencesLayout, &sys2000::kSysReferences, 7},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE((m_Parser.*c.builder)(nullptr));
        CSqlTable table;
        ASSERT_TRUE((m_Parser.*c.builder)(&table));
        EXPECT_EQ(table.m_pColumns->GetItemCount(), c.columns) << Utf16ToUtf8(c.layout->pszName);
        std::uint32_t colid = 0;
        for (const CSqlColumn& column : *table.m_pColumns) {
            EXPECT_EQ(column.GetColId(), ++colid);
            EXPECT_EQ(column.GetColOrder(), static_cast<short>(colid));
            EXPECT_EQ(column.GetColObjId(), static_cast<unsigned long>(c.layout->nObjId));
            EXPECT_EQ(column.GetUserDataType(),
                      column.GetDataType() == 231 ? 256 : column.GetDataType());
        }
    }
    CSqlTable objects;
    m_Parser.AddSysObjectsLayout(&objects);
    const CSqlColumn* uid = objects.m_pColumns->SearchNode(4);
    EXPECT_EQ(uid->GetColName(), u"uid");
    EXPECT_EQ(uid->GetXOffset(), 12) << "bytes 10 and 11 of a sysobjects record are a gap";
}

TEST_F(SqlTableParserDecodeTest, LayoutBuilderAddsNothingOnAStop) {
    CSqlDataContainer container;
    container.m_pStopCallback = [](int, void*) { return true; };
    // The parser polls its run's container, which Parse stores; a stopped parse stores it too.
    EXPECT_FALSE(m_Parser.Parse(&container));
    CSqlTable table;
    EXPECT_FALSE(m_Parser.AddSysUsersLayout(&table));
    EXPECT_EQ(table.m_pColumns->GetItemCount(), 0);
}

TEST_F(SqlTableParserDecodeTest, SysObjectsRowsBecomeObjectsByType) {
    namespace col = sys2000::objects;
    struct Case {
        std::u16string name;
        std::string type;
        const char* kind;
    };
    const Case cases[] = {
        {u"Docs", "U ", "table"},         {u"sysobjects", "S ", "table"},
        {u"PK_Docs", "PK", "keys"},       {u"FK_Docs", "F ", "keys"},
        {u"DocsView", "V ", "props"},     {u"nothing", "", "none"},
        {u"dtproperties", "U ", "table"}, {u"DTProperties", "U ", "table"},
    };
    CatalogRowsBuilder rows(col::kCount);
    std::int32_t id = 100;
    for (const Case& c : cases)
        rows.Row()
            .Unicode(col::kName, c.name)
            .I32(col::kId, ++id)
            .Ansi(col::kXType, c.type)
            .I16(col::kUid, -1)
            .I32(col::kParentObj, 7);
    CPregressStatus::SetViewsCount(5);
    ASSERT_TRUE(Decode(sys2000::kSysObjects, rows, &CSqlTableParser::LoadSysObjects));

    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 7);
    for (const Case& c : cases) {
        CSqlObject* object = m_Container.m_pObjects->SearchNode(c.name);
        const std::string kind = !object                                  ? "none"
                                 : dynamic_cast<CSqlTable*>(object)       ? "table"
                                 : dynamic_cast<CSqlObjectKeys*>(object)  ? "keys"
                                 : dynamic_cast<CSqlObjectProps*>(object) ? "props"
                                                                          : "?";
        EXPECT_EQ(kind, c.kind) << Utf16ToUtf8(c.name);
    }
    const CSqlObject* view = m_Container.m_pObjects->SearchNode(u"DocsView");
    EXPECT_EQ(view->m_nOwnerId, -1) << "uid is sign-extended";
    EXPECT_EQ(view->GetParentObj(), 7u);
    EXPECT_EQ(view->GetObjType(), u"V ");
    // "Docs" and "DTProperties": "S " tables and "dtproperties" are not counted.
    EXPECT_EQ(CPregressStatus::GetTableCount(), 2);
    EXPECT_EQ(CPregressStatus::GetViewsCount(), 0) << "the run's counters start at 0";
    EXPECT_EQ(m_Container.m_pObjects->GetHead()->GetName(), u"Docs") << "row order is kept";
}

TEST_F(SqlTableParserDecodeTest, SysColumnsAttachToTablesAndPlaceholdersTakeOrphans) {
    namespace col = sys2000::columns;
    auto* table = Add<CSqlTable>(10, u"Docs", u"U ");
    Add<CSqlObjectProps>(20, u"DocsView", u"V ");
    struct Row {
        std::u16string name;
        std::int32_t owner;
        std::int16_t colid;
        std::int16_t xoffset;
        std::int16_t number;
    };
    const Row input[] = {
        {u"Id", 10, 1, 4, 0},       {u"ViewCol", 20, 1, 4, 0},  {u"Orphan1", 30, 1, 4, 0},
        {u"Name", 10, 2, -1, 0},    {u"Orphan2", 40, 1, -1, 0}, {u"Orphan1b", 30, 2, 8, 0},
        {u"ViewOnly", 50, 1, 0, 0}, {u"@param", 60, 1, 4, 1},
    };
    CatalogRowsBuilder rows(col::kCount);
    for (const Row& r : input)
        rows.Row()
            .Unicode(col::kName, r.name)
            .I32(col::kId, r.owner)
            .I8(col::kXType, 56)
            .I16(col::kColId, r.colid)
            .I16(col::kXOffset, r.xoffset)
            .I16(col::kNumber, r.number)
            .I16(col::kColOrder, r.colid);
    ASSERT_TRUE(Decode(sys2000::kSysColumns, rows, &CSqlTableParser::LoadSysColumns));

    ASSERT_EQ(table->m_pColumns->GetItemCount(), 2);
    EXPECT_EQ(table->m_pColumns->GetHead()->GetColName(), u"Id");
    EXPECT_EQ(table->m_pColumns->GetTail()->GetXOffset(), -1);
    auto* first = Find<CSqlTable>(u"RecTab##0");
    auto* second = Find<CSqlTable>(u"RecTab##1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_nObjId, 30);
    EXPECT_EQ(first->GetObjType(), u"U ");
    EXPECT_EQ(first->m_pColumns->GetItemCount(), 2) << "later columns find the placeholder";
    EXPECT_EQ(second->m_nObjId, 40);
    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 4) << "no placeholder for 50 or 60";
    EXPECT_EQ(CPregressStatus::GetTableCount(), 2);
}

TEST_F(SqlTableParserDecodeTest, SysColumnsTakeEveryFieldAndTheIdentity) {
    namespace col = sys2000::columns;
    auto* table = Add<CSqlTable>(10, u"Docs", u"U ");
    std::vector<std::uint8_t> autoval(13, 0);
    autoval[4] = 5;    // second value
    autoval[8] = 100;  // first value
    autoval[12] = 1;
    CatalogRowsBuilder rows(col::kCount);
    rows.Row()
        .Unicode(col::kName, std::u16string(u"Id\0junk", 7))
        .I32(col::kId, 10)
        .I8(col::kXType, 106)
        .I8(col::kTypeStat, 3)
        .I16(col::kXUserType, 300)
        .I16(col::kLength, 9)
        .I8(col::kXPrec, 18)
        .I8(col::kXScale, 2)
        .I16(col::kColId, 1)
        .I16(col::kXOffset, 4)
        .I8(col::kBitPos, 6)
        .I32(col::kCDefault, 77)
        .I32(col::kDomain, 88)
        .I16(col::kColOrder, 1)
        .Bytes(col::kAutoVal, autoval)
        .I16(col::kOffset, 99)
        .I32(col::kCollationId, 99)
        .I32(col::kLanguage, 99);
    rows.Row()
        .Unicode(col::kName, u"Short")
        .I32(col::kId, 10)
        .I16(col::kColId, 2)
        .I16(col::kXOffset, -1)
        .Bytes(col::kAutoVal, std::vector<std::uint8_t>(12, 1));
    ASSERT_TRUE(Decode(sys2000::kSysColumns, rows, &CSqlTableParser::LoadSysColumns));

    const CSqlColumn* id = table->m_pColumns->GetHead();
    EXPECT_EQ(id->GetColName(), u"Id");
    EXPECT_EQ(id->GetDataType(), 106);
    EXPECT_EQ(id->GetTypeState(), 3);
    EXPECT_EQ(id->GetUserDataType(), 300);
    EXPECT_EQ(id->GetLength(), 9);
    EXPECT_EQ(id->GetPrecision(), 18);
    EXPECT_EQ(id->GetScale(), 2);
    EXPECT_EQ(id->GetXOffset(), 4);
    EXPECT_EQ(id->GetBitPos(), 6);
    EXPECT_EQ(id->GetColDefId(), 77u);
    EXPECT_EQ(id->GetColRuleId(), 88u);
    EXPECT_EQ(id->GetColOrder(), 1);
    EXPECT_EQ(id->GetOffset(), 0) << "not taken";
    EXPECT_EQ(id->GetCollationId(), 0) << "not taken";
    EXPECT_EQ(id->GetColumnIdentity().bPresent, 1);
    EXPECT_EQ(id->GetColumnIdentity().nFirstValue, 100);
    EXPECT_EQ(id->GetColumnIdentity().nSecondValue, 5);
    EXPECT_EQ(id->GetNext()->GetColumnIdentity().bPresent, 0) << "12 bytes hold no flag";
}

TEST_F(SqlTableParserDecodeTest, SysIndexesGiveDataPagesIndexMembershipAndPrimaryKeys) {
    namespace col = sys2000::indexes;
    auto* table = Add<CSqlTable>(10, u"Docs", u"U ");
    auto* pk = Add<CSqlObjectKeys>(11, u"PK_Docs", u"PK");
    for (std::uint32_t colid = 1; colid <= 4; ++colid)
        AddColumn(table, colid);
    auto indexRow = [](CatalogRowsBuilder& rows, std::int16_t indid, const std::u16string& name,
                       std::vector<std::pair<std::int16_t, std::int16_t>> keys) {
        rows.Row()
            .I32(col::kId, 10)
            .I32(col::kStatus, indid * 16)
            .Bytes(col::kFirst, {0x34, 0x12, 0, 0, 1, 0})
            .I16(col::kIndId, indid)
            .I16(col::kKeyCnt, static_cast<std::int16_t>(keys.size()))
            .I32(col::kDPages, 3)
            .I64(col::kRowCnt, 5000000000)
            .I8(col::kOrigFillFactor, 90)
            .Bytes(col::kFirstIAM, {0x78, 0x56, 0, 0, 1, 0})
            .Bytes(col::kKeys, IndexKeys(keys))
            .Unicode(col::kName, name);
    };
    CatalogRowsBuilder rows(col::kCount);
    indexRow(rows, 1, u"CL_Docs", {{2, 0}});
    indexRow(rows, 2, u"PK_Docs", {{1, 0}, {0, 1}, {2, 1}});
    indexRow(rows, 3, u"IX_Late", {{1, 4}, {3, 0}});
    indexRow(rows, 255, u"Docs", {{4, 0}});
    rows.Row().I32(col::kId, 99).I16(col::kIndId, 0);  // no such table
    ASSERT_TRUE(Decode(sys2000::kSysIndexes, rows, &CSqlTableParser::LoadSysIndexes));

    EXPECT_EQ(table->m_Pages.ToVector(), std::vector<std::uint32_t>{0x1234});
    EXPECT_EQ(table->m_nIndexId, 1);
    EXPECT_EQ(table->m_nDataPages, 3);
    EXPECT_EQ(table->GetRecords(), 5000000000u);
    EXPECT_EQ(table->m_nFirstIAM, 0x5678u);
    EXPECT_EQ(pk->GetObjIdPKey(), 10u);
    EXPECT_EQ(pk->GetPKeyColId(), (std::vector<std::uint32_t>{1, 0, 2})) << "colid 0 leaves 0";
    const CSqlColumn* c1 = table->m_pColumns->SearchNode(1);
    const CSqlColumn* c2 = table->m_pColumns->SearchNode(2);
    EXPECT_EQ(c2->GetIndexId(), 1) << "a clustered-index column keeps its index";
    EXPECT_EQ(c2->GetIndexName(), u"CL_Docs");
    EXPECT_EQ(c1->GetIndexId(), 3) << "the last index row that lists it";
    EXPECT_EQ(c1->GetIndexName(), u"IX_Late");
    EXPECT_EQ(c1->GetIndexOrder(), 4);
    EXPECT_EQ(c1->GetIndexStatus(), 48);
    EXPECT_EQ(c1->GetIndexFillFactor(), 90);
    EXPECT_EQ(table->m_pColumns->SearchNode(4)->GetIndexId(), 0) << "indid 255 marks nothing";
}

TEST_F(SqlTableParserDecodeTest, SysIndexesHeapRowAndShortKeys) {
    namespace col = sys2000::indexes;
    auto* table = Add<CSqlTable>(10, u"Docs", u"U ");
    auto* pk = Add<CSqlObjectKeys>(11, u"PK_Docs", u"PK");
    AddColumn(table, 1);
    AddColumn(table, 2);
    const std::u16string valueFile = TextFromPath(m_Folder.Path() / "statblob");
    std::ofstream(PathFromText(valueFile)) << "statistics";
    CatalogRowsBuilder rows(col::kCount);
    rows.Row()
        .I32(col::kId, 10)
        .Bytes(col::kFirst, {9, 0, 0, 0, 1, 0})
        .I16(col::kIndId, 0)
        .I64(col::kRowCnt, 7)
        .ValueFile(col::kStatBlob, valueFile);
    // keycnt claims 30 entries where "keys" holds two.
    rows.Row()
        .I32(col::kId, 10)
        .I16(col::kIndId, 2)
        .I16(col::kKeyCnt, 30)
        .Bytes(col::kKeys, IndexKeys({{1, 0}, {2, 0}}))
        .Unicode(col::kName, u"PK_Docs")
        .ValueFile(col::kStatBlob, valueFile);
    ASSERT_TRUE(Decode(sys2000::kSysIndexes, rows, &CSqlTableParser::LoadSysIndexes));

    EXPECT_EQ(table->m_Pages.ToVector(), std::vector<std::uint32_t>{9});
    EXPECT_EQ(table->m_nIndexId, 0);
    EXPECT_EQ(table->GetRecords(), 7u);
    EXPECT_EQ(pk->GetPKeyColId(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(table->m_pColumns->SearchNode(2)->GetIndexId(), 2);
    EXPECT_FALSE(std::filesystem::exists(PathFromText(valueFile))) << "goes with its row";
}

TEST_F(SqlTableParserDecodeTest, SysTypesKeepOnlyUserDefinedTypes) {
    namespace col = sys2000::types;
    CatalogRowsBuilder rows(col::kCount);
    rows.Row().Unicode(col::kName, u"sysname").I8(col::kXType, 231).I16(col::kXUserType, 256);
    rows.Row()
        .Unicode(col::kName, u"empid")
        .I8(col::kXType, 175)
        .I8(col::kStatus, 2)
        .I16(col::kXUserType, 257)
        .I16(col::kLength, 9)
        .I8(col::kXPrec, 9)
        .I8(col::kXScale, 1)
        .I32(col::kTDefault, 5)
        .I32(col::kDomain, 6)
        .I16(col::kUid, 1);
    rows.Row().Unicode(col::kName, u"negative").I16(col::kXUserType, -2);
    ASSERT_TRUE(Decode(sys2000::kSysTypes, rows, &CSqlTableParser::LoadSysTypes));

    ASSERT_EQ(m_Container.m_pUserTypes->GetItemCount(), 1);
    const CSqlUserType* type = m_Container.m_pUserTypes->GetHead();
    EXPECT_EQ(type->GetTypeName(), u"empid");
    EXPECT_EQ(type->GetDataType(), 175);
    EXPECT_EQ(type->GetStatus(), 2);
    EXPECT_EQ(type->GetUserDataType(), 257);
    EXPECT_EQ(type->GetLength(), 9);
    EXPECT_EQ(type->GetPrecision(), 9);
    EXPECT_EQ(type->GetScale(), 1);
    EXPECT_EQ(type->GetTypeDefId(), 5);
    EXPECT_EQ(type->GetTypeRuleId(), 6);
    EXPECT_EQ(type->GetOwnerId(), 1);
}

TEST_F(SqlTableParserDecodeTest, SysPropertiesDescribeTablesAndColumns) {
    namespace col = sys2000::properties;
    auto* table = Add<CSqlTable>(10, u"Docs", u"U ");
    Add<CSqlObjectProps>(20, u"DocsView", u"V ");
    AddColumn(table, 1);
    AddColumn(table, 2);
    auto variant = [](std::uint8_t type, const std::vector<std::uint8_t>& text) {
        std::vector<std::uint8_t> bytes{type, 1, 0x40, 0x1F, 9, 4, 0xD0, 0};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    const std::vector<std::uint8_t> table8bit{'A', 'l', 'l', ' ', 'd', 'o', 'c', 's'};
    const std::vector<std::uint8_t> first{'o', 0, 'l', 0, 'd', 0};
    const std::vector<std::uint8_t> later{'n', 0, 'e', 0, 'w', 0};
    CatalogRowsBuilder rows(col::kCount);
    rows.Row()
        .I32(col::kId, 10)
        .I16(col::kSmallId, 0)
        .Unicode(col::kName, u"MS_Description")
        .Bytes(col::kValue, variant(167, table8bit));
    rows.Row()
        .I32(col::kId, 10)
        .I16(col::kSmallId, 2)
        .Unicode(col::kName, u"first")
        .Bytes(col::kValue, variant(231, first));
    rows.Row()
        .I32(col::kId, 10)
        .I16(col::kSmallId, 2)
        .Unicode(col::kName, u"later")
        .Bytes(col::kValue, variant(231, later));
    rows.Row().I32(col::kId, 10).I16(col::kSmallId, 3).Unicode(col::kName, u"no column");
    rows.Row().I32(col::kId, 20).I16(col::kSmallId, 0).Unicode(col::kName, u"a view");
    ASSERT_TRUE(Decode(sys2000::kSysProperties, rows, &CSqlTableParser::LoadSysProperties));

    EXPECT_EQ(table->GetDescriptionName(), u"MS_Description");
    EXPECT_EQ(table->GetDescriptionValue(), u"All docs");
    EXPECT_EQ(table->m_pColumns->SearchNode(2)->GetDescriptionName(), u"later");
    EXPECT_EQ(table->m_pColumns->SearchNode(2)->GetDescriptionValue(), u"new");
    EXPECT_EQ(table->m_pColumns->SearchNode(1)->GetDescriptionName(), u"");
}

TEST_F(SqlTableParserDecodeTest, SysUsersNameTheOwnersOfObjectsAndTypes) {
    namespace col = sys2000::users;
    Add<CSqlTable>(10, u"Docs", u"U ")->m_nOwnerId = 1;
    Add<CSqlObjectKeys>(11, u"PK_Docs", u"PK")->m_nOwnerId = 1;
    Add<CSqlObjectProps>(12, u"DocsView", u"V ")->m_nOwnerId = 5;
    auto* type = new CSqlUserType;
    type->m_nOwnerId = 1;
    m_Container.m_pUserTypes->AddNode(type);
    CatalogRowsBuilder rows(col::kCount);
    rows.Row().I16(col::kUid, 1).Unicode(col::kName, u"dbo").I64(col::kCreateDate, 1);
    rows.Row().I16(col::kUid, 2).Unicode(col::kName, u"guest");
    ASSERT_TRUE(Decode(sys2000::kSysUsers, rows, &CSqlTableParser::LoadSysUsers));

    EXPECT_EQ(Find<CSqlTable>(u"Docs")->GetOwnerName(), u"dbo");
    EXPECT_EQ(Find<CSqlObjectKeys>(u"PK_Docs")->GetOwnerName(), u"dbo");
    EXPECT_EQ(Find<CSqlObjectProps>(u"DocsView")->GetOwnerName(), u"");
    EXPECT_EQ(type->GetOwnerName(), u"dbo");
}

TEST_F(SqlTableParserDecodeTest, SysCommentsJoinModuleTextsAndCountEachObjectOnce) {
    namespace col = sys2000::comments;
    auto* view = Add<CSqlObjectProps>(20, u"DocsView", u"V ");
    auto* proc = Add<CSqlObjectProps>(21, u"GetDocs", u"P ");
    Add<CSqlObjectProps>(22, u"TR_Docs", u"TR");
    Add<CSqlObjectProps>(23, u"D_free", u"D ");
    Add<CSqlObjectProps>(24, u"D_bound", u"D ")->m_nParentObj = 10;
    Add<CSqlObjectProps>(25, u"R_rule", u"R ");
    Add<CSqlObjectProps>(26, u"F_func", u"FN");
    Add<CSqlObjectProps>(27, u"C_check", u"C ");
    Add<CSqlTable>(10, u"Docs", u"U ");
    auto text16 = [](const std::u16string& text) {
        std::vector<std::uint8_t> bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return bytes;
    };
    auto text8 = [](const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    struct Row {
        std::int32_t id;
        std::int16_t number;
        std::int16_t colid;
        std::int16_t status;
        std::vector<std::uint8_t> text;
    };
    const Row input[] = {
        {20, 0, 1, 0, text16(u"create ")}, {20, 0, 2, 2, text8("view ")},
        {20, 0, 3, 0, text16(u"v")},       {21, 1, 1, 2, text8(std::string("proc\0x", 6))},
        {21, 2, 1, 2, text8("group 2")},   {21, 2, 2, 2, text8(" more")},
        {22, 0, 1, 0, text16(u"tr")},      {23, 0, 1, 0, text16(u"d")},
        {24, 0, 1, 0, text16(u"d")},       {25, 0, 1, 0, text16(u"r")},
        {26, 0, 1, 0, text16(u"f")},       {27, 0, 1, 0, text16(u"c")},
        {10, 0, 1, 0, text16(u"table")},   {99, 0, 1, 0, text16(u"missing")},
    };
    CatalogRowsBuilder rows(col::kCount);
    for (const Row& r : input)
        rows.Row()
            .I32(col::kId, r.id)
            .I16(col::kNumber, r.number)
            .I16(col::kColId, r.colid)
            .I16(col::kStatus, r.status)
            .Bytes(col::kCText, r.text);
    ASSERT_TRUE(Decode(sys2000::kSysComments, rows, &CSqlTableParser::LoadSysComments));

    EXPECT_EQ(view->GetValue(), u"create view v") << "each chunk decoded by its own status";
    EXPECT_EQ(view->GetPropsStatus(), 0);
    EXPECT_EQ(proc->GetValue(), u"proc more") << "a second colid 1 is ignored";
    EXPECT_EQ(proc->GetPropsStatus(), 2);
    EXPECT_EQ(CPregressStatus::GetViewsCount(), 1);
    EXPECT_EQ(CPregressStatus::GetSPCount(), 1);
    EXPECT_EQ(CPregressStatus::GetTriggersCount(), 1);
    EXPECT_EQ(CPregressStatus::GetDefaultsCount(), 1) << "only the unbound default";
    EXPECT_EQ(CPregressStatus::GetRulesCount(), 1);
    EXPECT_EQ(CPregressStatus::GetUserFunctionCount(), 1);
    EXPECT_EQ(Find<CSqlObjectProps>(u"C_check")->GetValue(), u"c");
}

TEST_F(SqlTableParserDecodeTest, SysReferencesCompleteForeignKeys) {
    namespace col = sys2000::references;
    auto* fk = Add<CSqlObjectKeys>(30, u"FK_Docs", u"F ");
    auto* pk = Add<CSqlObjectKeys>(31, u"PK_Docs", u"PK");
    auto* shortFk = Add<CSqlObjectKeys>(32, u"FK_Short", u"F ");
    CatalogRowsBuilder rows(col::kCount);
    rows.Row()
        .I32(col::kConstId, 30)
        .I32(col::kFKeyId, 10)
        .I32(col::kRKeyId, 20)
        .I16(col::kKeyCnt, 2)
        .Bytes(col::kForKeys, Words({3, 4, 9, 9}))
        .Bytes(col::kRefKeys, Words({1, 2, 9, 9}));
    rows.Row()
        .I32(col::kConstId, 31)
        .I32(col::kFKeyId, 10)
        .I16(col::kKeyCnt, 1)
        .Bytes(col::kForKeys, Words({1}))
        .Bytes(col::kRefKeys, Words({1}));
    // keycnt claims 16 entries where the arrays hold three and one.
    rows.Row()
        .I32(col::kConstId, 32)
        .I32(col::kFKeyId, 11)
        .I16(col::kKeyCnt, 16)
        .Bytes(col::kForKeys, Words({5, 6, 7}))
        .Bytes(col::kRefKeys, Words({8}));
    ASSERT_TRUE(Decode(sys2000::kSysReferences, rows, &CSqlTableParser::LoadSysReferences));

    EXPECT_EQ(fk->GetObjIdFKey(), 10u);
    EXPECT_EQ(fk->GetObjIdPKey(), 20u);
    EXPECT_EQ(fk->GetFKeyColId(), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(fk->GetPKeyColId(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(pk->GetObjIdFKey(), 0u) << "a primary key is left to sysindexes";
    EXPECT_TRUE(pk->GetFKeyColId().empty());
    EXPECT_EQ(shortFk->GetFKeyColId(), (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(shortFk->GetPKeyColId(), (std::vector<std::uint32_t>{8}));
}

TEST_F(SqlTableParserDecodeTest, DecodersFailWithoutARecordFileOrOnAStop) {
    const Decoder decoders[] = {
        &CSqlTableParser::LoadSysObjects,    &CSqlTableParser::LoadSysColumns,
        &CSqlTableParser::LoadSysIndexes,    &CSqlTableParser::LoadSysTypes,
        &CSqlTableParser::LoadSysProperties, &CSqlTableParser::LoadSysUsers,
        &CSqlTableParser::LoadSysComments,   &CSqlTableParser::LoadSysReferences,
    };
    for (Decoder decoder : decoders) {
        CSqlTable descriptor;
        descriptor.m_strRecordFile = TextFromPath(m_Folder.Path() / "never-written");
        EXPECT_FALSE((m_Parser.*decoder)(&m_Container, &descriptor));
        descriptor.m_strRecordFile.clear();
    }
    // A stop after the first row: that row stays, the next is not read.
    namespace col = sys2000::objects;
    CatalogRowsBuilder rows(col::kCount);
    rows.Row().Unicode(col::kName, u"A").I32(col::kId, 1).Ansi(col::kXType, "U ");
    rows.Row().Unicode(col::kName, u"B").I32(col::kId, 2).Ansi(col::kXType, "U ");
    static int polls;
    polls = 0;
    m_Container.m_pStopCallback = [](int, void*) { return ++polls > 2; };
    EXPECT_FALSE(Decode(sys2000::kSysObjects, rows, &CSqlTableParser::LoadSysObjects));
    EXPECT_TRUE(g_bStopParsing);
    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 1);
}
