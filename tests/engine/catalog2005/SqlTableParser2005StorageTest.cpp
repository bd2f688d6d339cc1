#include "BaseTableLayouts2005.h"
#include "SqlTableParser2005Fixture.h"

using P = CSqlTableParser2005;

namespace {
std::vector<CSqlColumn*> Columns(const CSqlTable& table) {
    std::vector<CSqlColumn*> columns;
    for (CSqlColumn& column : *table.m_pColumns)
        columns.push_back(&column);
    return columns;
}
}  // namespace

TEST(BaseTableLayouts2005Test, EveryLayoutNumbersItsColumnsInNullBitmapOrder) {
    CSqlTableParser2005 parser;
    for (auto layout :
         {&P::AddSysSchObjsLayout, &P::AddSysRowsetsLayout, &P::AddSysColParsLayout,
          &P::AddSysRowsetColumnsLayout, &P::AddSysHobtColumnsLayout, &P::AddSysRsColsLayout,
          &P::AddSysAllocUnitsLayout, &P::AddSysIsColsLayout, &P::AddSysIdxStatsLayout,
          &P::AddSysScalarTypesLayout, &P::AddSysXPropsLayout, &P::AddSysOwnersLayout,
          &P::AddSysObjValuesLayout, &P::AddSysSingleObjRefsLayout}) {
        CSqlTable table;
        table.m_nObjId = 77;
        ASSERT_TRUE((parser.*layout)(&table));
        std::uint32_t colid = 0;
        for (const CSqlColumn& column : *table.m_pColumns) {
            EXPECT_EQ(column.GetColId(), ++colid);
            EXPECT_EQ(column.GetColOrder(), static_cast<short>(colid));
            EXPECT_EQ(column.GetColObjId(), 77u);
            EXPECT_NE(column.GetLength(), 0);
        }
        EXPECT_GT(colid, 0u);
    }
}

TEST(BaseTableLayouts2005Test, DeclaredWidthsThatDifferFromTheStoredOnes) {
    CSqlTableParser2005 parser;
    CSqlTable iscols;
    parser.AddSysIsColsLayout(&iscols);
    const CSqlColumn* intprop = iscols.m_pColumns->SearchNode(5);
    EXPECT_EQ(intprop->GetColName(), u"intprop");
    EXPECT_EQ(intprop->GetLength(), 2);
    EXPECT_EQ(intprop->GetXOffset(), 20);

    CSqlTable objvalues;
    parser.AddSysObjValuesLayout(&objvalues);
    const CSqlColumn* imageval = objvalues.m_pColumns->SearchNode(6);
    EXPECT_EQ(imageval->GetColName(), u"imageval");
    EXPECT_EQ(imageval->GetLength(), -1);
    EXPECT_EQ(imageval->GetXOffset(), -2);

    CSqlTable schobjs;
    parser.AddSysSchObjsLayout(&schobjs);
    const CSqlColumn* name = schobjs.m_pColumns->SearchNode(2);
    EXPECT_EQ(name->GetDataType(), 231);
    EXPECT_EQ(name->GetUserDataType(), 256);
    EXPECT_EQ(name->GetXOffset(), -1);
    EXPECT_EQ(schobjs.m_pColumns->SearchNode(11)->GetXOffset(), 36);
}

using SysSchObjsTest = SqlTableParser2005Fixture;

TEST_F(SysSchObjsTest, TypeDecidesTheKindOfObject) {
    CPregressStatus::SetViewsCount(5);
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"U ", "table"}, {"S ", "table"}, {"PK", "keys"},
        {"F ", "keys"},  {"V ", "props"}, {"", "none"}};
    std::vector<CatalogRow> rows;
    std::int32_t id = 100;
    for (const auto& [type, kind] : cases)
        rows.push_back(CatalogRow()
                           .Set(u"id", I32(id++))
                           .Set(u"name", Name(u"obj"))
                           .Set(u"nsid", I32(1))
                           .Set(u"type", Narrow(type))
                           .Set(u"pid", I32(9)));
    ASSERT_TRUE(Load(&P::AddSysSchObjsLayout, &P::LoadSysSchObjs, 34, rows));

    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 5);
    id = 100;
    for (const auto& [type, kind] : cases) {
        CSqlObject* object = m_Container.m_pObjects->SearchNode(id++);
        if (std::string(kind) == "none") {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr) << type;
        EXPECT_EQ(dynamic_cast<CSqlTable*>(object) != nullptr, std::string(kind) == "table");
        EXPECT_EQ(dynamic_cast<CSqlObjectKeys*>(object) != nullptr, std::string(kind) == "keys");
        EXPECT_EQ(dynamic_cast<CSqlObjectProps*>(object) != nullptr, std::string(kind) == "props");
        EXPECT_EQ(object->GetObjType(), std::u16string(type.begin(), type.end()));
        EXPECT_EQ(object->m_nOwnerId, 1);
        EXPECT_EQ(object->GetParentObj(), 9u);
    }
    EXPECT_EQ(CPregressStatus::GetViewsCount(), 0);
    EXPECT_EQ(CPregressStatus::GetTableCount(), 1);
}

TEST_F(SysSchObjsTest, DiagramTablesAreListedButNotCounted) {
    std::vector<CatalogRow> rows;
    std::int32_t id = 1;
    for (const char16_t* name : {u"sysdiagrams", u"dtproperties", u"SysDiagrams", u"Orders"})
        rows.push_back(
            CatalogRow().Set(u"id", I32(id++)).Set(u"name", Name(name)).Set(u"type", Narrow("U ")));
    ASSERT_TRUE(Load(&P::AddSysSchObjsLayout, &P::LoadSysSchObjs, 34, rows));
    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 4);
    EXPECT_NE(m_Container.m_pObjects->SearchNode(u"sysdiagrams"), nullptr);
    EXPECT_EQ(CPregressStatus::GetTableCount(), 2);
}

using SysRowsetsTest = SqlTableParser2005Fixture;

TEST_F(SysRowsetsTest, HeapOrClusteredRowsetGivesRowsetIdAndRowCount) {
    CSqlTable* heap = AddTable(10, u"heap");
    CSqlTable* clustered = AddTable(11, u"clustered");
    auto* view = new CSqlObjectProps;
    view->m_nObjId = 12;
    m_Container.m_pObjects->AddNode(view);
    const std::int64_t big = 72057594038779904;
    auto row = [](std::int32_t major, std::int32_t minor, std::int64_t rowset, std::int64_t rows) {
        return CatalogRow()
            .Set(u"rowsetid", I64(rowset))
            .Set(u"idmajor", I32(major))
            .Set(u"idminor", I32(minor))
            .Set(u"rcrows", I64(rows));
    };
    ASSERT_TRUE(Load(&P::AddSysRowsetsLayout, &P::LoadSysRowsets, 5,
                     {row(10, 0, big, 3), row(11, 1, big + 1, 4), row(11, 2, big + 2, 5),
                      row(12, 0, big + 3, 6), row(99, 0, big + 4, 7)}));
    EXPECT_EQ(heap->GetRowsetId(), static_cast<std::uint64_t>(big));
    EXPECT_EQ(heap->GetRecords(), 3u);
    EXPECT_EQ(clustered->GetRowsetId(), static_cast<std::uint64_t>(big + 1));
    EXPECT_EQ(clustered->GetRecords(), 4u);
    EXPECT_EQ(view->GetRowsetId(), 0u);
}

using SysColParsTest = SqlTableParser2005Fixture;

TEST_F(SysColParsTest, ColumnFieldsAndIdentity) {
    CSqlTable* table = AddTable(10, u"t");
    std::vector<std::uint8_t> identity(13, 0);
    identity[4] = 2;   // second value
    identity[8] = 7;   // first value
    identity[12] = 1;  // present
    std::vector<std::uint8_t> noIdentity(identity);
    noIdentity[12] = 0;
    auto row = [](std::int32_t colid, std::int32_t status, CatalogItem idtval) {
        return CatalogRow()
            .Set(u"id", I32(10))
            .Set(u"colid", I32(colid))
            .Set(u"name", Name(u"col" + std::u16string(1, static_cast<char16_t>(u'0' + colid))))
            .Set(u"xtype", U8(56))
            .Set(u"utype", I32(0x10038))
            .Set(u"length", I16(4))
            .Set(u"prec", U8(10))
            .Set(u"scale", U8(0))
            .Set(u"status", I32(status))
            .Set(u"dflt", I32(500))
            .Set(u"chk", I32(600))
            .Set(u"idtval", std::move(idtval));
    };
    ASSERT_TRUE(Load(&P::AddSysColParsLayout, &P::LoadSysColPars, 41,
                     {row(1, 5, Raw(identity)), row(2, -3, Raw(noIdentity)), row(3, 4, Null())}));
    const auto columns = Columns(*table);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0]->GetColName(), u"col1");
    EXPECT_EQ(columns[0]->GetDataType(), 56);
    EXPECT_EQ(columns[0]->GetUserDataType(), 0x38);
    EXPECT_EQ(columns[0]->GetLength(), 4);
    EXPECT_EQ(columns[0]->GetPrecision(), 10);
    EXPECT_EQ(columns[0]->GetColDefId(), 500u);
    EXPECT_EQ(columns[0]->GetColRuleId(), 600u);
    EXPECT_EQ(columns[0]->GetTypeState(), 1);
    EXPECT_EQ(columns[0]->GetColumnIdentity().bPresent, 1);
    EXPECT_EQ(columns[0]->GetColumnIdentity().nFirstValue, 7);
    EXPECT_EQ(columns[0]->GetColumnIdentity().nSecondValue, 2);
    EXPECT_EQ(columns[1]->GetTypeState(), 0xFF);
    EXPECT_EQ(columns[1]->GetColumnIdentity().bPresent, 0);
    EXPECT_EQ(columns[2]->GetTypeState(), 0);
    EXPECT_EQ(columns[2]->GetColumnIdentity().bPresent, 0);
    // Record positions come later, from the rowset columns.
    EXPECT_EQ(columns[0]->GetXOffset(), 0);
    EXPECT_EQ(columns[0]->GetColOrder(), 0);
}

TEST_F(SysColParsTest, MissingTablesGetPlaceholdersOtherOwnersNoColumns) {
    CPregressStatus::SetTableCount(0);
    auto* view = new CSqlObjectProps;
    view->m_nObjId = 12;
    m_Container.m_pObjects->AddNode(view);
    auto row = [](std::int32_t id, std::int32_t colid, std::int16_t number = 0) {
        return CatalogRow()
            .Set(u"id", I32(id))
            .Set(u"colid", I32(colid))
            .Set(u"number", I16(number));
    };
    ASSERT_TRUE(
        Load(&P::AddSysColParsLayout, &P::LoadSysColPars, 41,
             {row(500, 1), row(12, 1), row(400, 1), row(500, 2), row(600, 1, 1), row(400, 2)}));
    auto* first = dynamic_cast<CSqlTable*>(m_Container.m_pObjects->SearchNode(500));
    auto* second = dynamic_cast<CSqlTable*>(m_Container.m_pObjects->SearchNode(400));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), u"RecTab##0");
    EXPECT_EQ(second->GetName(), u"RecTab##1");
    EXPECT_EQ(first->GetObjType(), u"U ");
    EXPECT_EQ(first->m_pColumns->GetItemCount(), 2);
    EXPECT_EQ(second->m_pColumns->GetItemCount(), 2);
    EXPECT_EQ(m_Container.m_pObjects->SearchNode(600), nullptr);
    EXPECT_EQ(m_Container.m_pObjects->GetItemCount(), 3);
    EXPECT_EQ(CPregressStatus::GetTableCount(), 2);
}

TEST_F(SysColParsTest, NoRecordFileOrStopIsFalse) {
    CSqlTable table;
    m_Parser.AddSysColParsLayout(&table);
    EXPECT_FALSE(m_Parser.LoadSysColPars(&m_Container, &table));

    AddTable(10, u"t");
    StopAfter stop{0, 3};  // before opening, first row, second row: stops there
    m_Container.m_pStopCallback = &StopAfter::Poll;
    m_Container.m_pStopContext = &stop;
    EXPECT_FALSE(Load(&P::AddSysColParsLayout, &P::LoadSysColPars, 41,
                      {CatalogRow().Set(u"id", I32(10)).Set(u"colid", I32(1)),
                       CatalogRow().Set(u"id", I32(10)).Set(u"colid", I32(2))}));
    EXPECT_TRUE(g_bStopParsing);
    EXPECT_EQ(dynamic_cast<CSqlTable*>(m_Container.m_pObjects->SearchNode(10))
                  ->m_pColumns->GetItemCount(),
              1);
    g_bStopParsing = false;
}

using RecordPositionsTest = SqlTableParser2005Fixture;

// SQL Server 2005: rowset columns map to hobt columns, whose leaf offsets place the values; a
// dropped column keeps its hobt column and its bytes.
TEST_F(RecordPositionsTest, RowsetColumnsThenHobtColumns) {
    const std::int64_t rowset = 72057594040614912;
    CSqlTable* table = AddTable(10, u"t", rowset);
    CSqlColumn* id = AddColumn(table, 1);
    CSqlColumn* title = AddColumn(table, 3);
    CSqlColumn* created = AddColumn(table, 9);
    CSqlColumn* unlisted = AddColumn(table, 4);
    auto map = [&](std::int32_t rowsetColumn, std::int32_t hobtColumn) {
        return CatalogRow()
            .Set(u"rowsetid", I64(rowset))
            .Set(u"rowsetcolid", I32(rowsetColumn))
            .Set(u"hobtcolid", I32(hobtColumn));
    };
    ASSERT_TRUE(Load(&P::AddSysRowsetColumnsLayout, &P::LoadSysRowsetColumns, 4,
                     {map(1, 1), map(3, 2), map(9, 9), map(65536, 7)}));
    EXPECT_EQ(id->GetColOrder(), 1);
    EXPECT_EQ(title->GetColOrder(), 2);
    EXPECT_EQ(created->GetColOrder(), 9);
    EXPECT_EQ(unlisted->GetColOrder(), 0);

    auto hobt = [&](std::int32_t column, std::int16_t offset, std::uint8_t bit) {
        return CatalogRow()
            .Set(u"hobtid", I64(rowset))
            .Set(u"hobtcolumnid", I32(column))
            .Set(u"offsetleaf", I16(offset))
            .Set(u"bitposleaf", U8(bit));
    };
    ASSERT_TRUE(Load(&P::AddSysHobtColumnsLayout, &P::LoadSysHobtColumns, 13,
                     {hobt(1, 4, 0), hobt(2, -1, 0), hobt(7, 24, 0), hobt(9, 36, 3)}));
    EXPECT_EQ(id->GetXOffset(), 4);
    EXPECT_EQ(title->GetXOffset(), -1);
    EXPECT_EQ(created->GetXOffset(), 36);
    EXPECT_EQ(created->GetBitPos(), 3);
    EXPECT_EQ(unlisted->GetXOffset(), 0);
}

// SQL Server 2008: one row per rowset column, the leaf values in the low halves; the
// uniquifier of a non-unique clustered index has rowset column id 0 and takes the first
// variable slot, so the key columns come first in the record.
TEST_F(RecordPositionsTest, RsColsGiveOffsetNullBitAndBitPosition) {
    const std::int64_t rowset = 72057594039566336;
    CSqlTable* employee = AddTable(10, u"employee", rowset);
    CSqlColumn* empId = AddColumn(employee, 1);
    CSqlColumn* fname = AddColumn(employee, 2);
    CSqlColumn* lname = AddColumn(employee, 4);
    CSqlColumn* flag = AddColumn(employee, 5);
    auto rs = [&](std::int32_t rscolid, std::int32_t offset, std::int32_t nullbit,
                  std::int16_t bitpos = 0) {
        return CatalogRow()
            .Set(u"rsid", I64(rowset))
            .Set(u"rscolid", I32(rscolid))
            .Set(u"offset", I32(offset))
            .Set(u"nullbit", I32(nullbit))
            .Set(u"bitpos", I16(bitpos));
    };
    ASSERT_TRUE(Load(&P::AddSysRsColsLayout, &P::LoadSysRsCols, 3,
                     {rs(0, -131073, 1), rs(4, -2, 65538), rs(2, -65539, 131075), rs(1, 5, 5),
                      rs(5, 0x10018, 6, 0x0102),
                      CatalogRow().Set(u"rsid", I64(rowset + 1)).Set(u"rscolid", I32(1))}));
    EXPECT_EQ(lname->GetXOffset(), -2);
    EXPECT_EQ(lname->GetColOrder(), 2);
    EXPECT_EQ(fname->GetXOffset(), -3);
    EXPECT_EQ(fname->GetColOrder(), 3);
    EXPECT_EQ(empId->GetXOffset(), 5);
    EXPECT_EQ(empId->GetColOrder(), 5);
    EXPECT_EQ(flag->GetXOffset(), 0x18);
    EXPECT_EQ(flag->GetBitPos(), 2);
}

using SysAllocUnitsTest = SqlTableParser2005Fixture;

TEST_F(SysAllocUnitsTest, InRowDataUnitGivesFirstPageIamAndPageCount) {
    const std::int64_t rowset = 72057594038779904;
    CSqlTable* table = AddTable(10, u"t", rowset);
    table->m_Pages.Append(5);
    table->m_Pages.Append(6);
    auto unit = [&](std::uint8_t type, std::uint32_t first, std::uint32_t iam, std::int64_t pages) {
        auto pointer = [](std::uint32_t page) {
            return Raw({static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(page >> 8),
                        static_cast<std::uint8_t>(page >> 16),
                        static_cast<std::uint8_t>(page >> 24), 1, 0});
        };
        return CatalogRow()
            .Set(u"type", U8(type))
            .Set(u"ownerid", I64(rowset))
            .Set(u"pgfirst", pointer(first))
            .Set(u"pgfirstiam", pointer(iam))
            .Set(u"pcdata", I64(pages));
    };
    ASSERT_TRUE(Load(&P::AddSysAllocUnitsLayout, &P::LoadSysAllocUnits, 7,
                     {unit(1, 70000, 155, 0x100000003), unit(2, 300, 301, 9)}));
    EXPECT_EQ(table->m_Pages.ToVector(), (std::vector<std::uint32_t>{70000}));
    EXPECT_EQ(table->m_nFirstIAM, 155u);
    EXPECT_EQ(table->m_nDataPages, 3);
}
