/*
 * Feeds hand-made catalog rows to single loader methods of CSqlTableParser2005 and checks how each
 * updates objects already in the container. Each test first builds objects with AddTable,
 * AddColumn or AddObject. Load then writes the rows to a record file in the fixture's folder and
 * runs the layout method followed by its loader. Later loads in a test rely on what earlier ones
 * set, as when owner names are resolved for the user type that the type loader created.
 */
#include <filesystem>
#include <fstream>

#include "SqlTableParser2005Fixture.h"
#include "TextUtil.h"

using P = CSqlTableParser2005;

namespace {
// Creates a T, adds it to the container's object list and returns the pointer so the test can
// inspect it after loading; parent defaults to 0.
template <class T>
T* AddObject(CSqlDataContainer& container, std::int32_t id, const std::u16string& type,
             std::uint32_t parent = 0) {
    auto* object = new T;
    object->m_nObjId = id;
    object->SetObjType(type);
    object->m_nParentObj = parent;
    container.m_pObjects->AddNode(object);
    return object;
}
}  // namespace

using IndexesTest = SqlTableParser2005Fixture;

TEST_F(IndexesTest, IndexColumnsThenIndexNamesAndStatus) {
    CSqlTable* table = AddTable(10, u"t");
    CSqlColumn* key = AddColumn(table, 1);
    CSqlColumn* second = AddColumn(table, 2);
    CSqlColumn* other = AddColumn(table, 3);
    // The lambda puts the table id in idmajor, the index id in idminor and the column id in
    // intprop; tinyprop1 takes the key value.
    auto iscol = [](std::int32_t column, std::int32_t index, std::int32_t status,
                    std::uint8_t key) {
        return CatalogRow()
            .Set(u"idmajor", I32(10))
            .Set(u"idminor", I32(index))
            .Set(u"status", I32(status))
            .Set(u"intprop", I16(static_cast<std::int16_t>(column)))
            .Set(u"tinyprop1", U8(key));
    };
    // Columns 1 and 2 get index id 1, with index orders 4 and 0 taken from their status values.
    // Column 3's row has tinyprop1 0 and leaves its index id at 0.
    ASSERT_TRUE(Load(&P::AddSysIsColsLayout, &P::LoadSysIsCols, 55,
                     {iscol(1, 1, 0x4, 1), iscol(2, 1, 0, 1), iscol(3, 2, 0x4, 0)}));
    EXPECT_EQ(key->GetIndexId(), 1);
    EXPECT_EQ(key->GetIndexOrder(), 4);
    EXPECT_EQ(second->GetIndexId(), 1);
    EXPECT_EQ(second->GetIndexOrder(), 0);
    EXPECT_EQ(other->GetIndexId(), 0);

    auto idx = [](std::int32_t indid, const std::u16string& name, std::int32_t status) {
        return CatalogRow()
            .Set(u"id", I32(10))
            .Set(u"indid", I32(indid))
            .Set(u"name", Name(name))
            .Set(u"status", I32(status))
            .Set(u"fillfact", U8(80));
    };
    // Only indid 1 matches the columns' index id, so key and second take PK_t, fill factor 80 and
    // the status 0x1|0x100|0x1000000 derived from 0x4014. The heap and IX_t rows change none of
    // these, and the table's m_nIndexId stays 0.
    ASSERT_TRUE(Load(&P::AddSysIdxStatsLayout, &P::LoadSysIdxStats, 54,
                     {idx(1, u"PK_t", 0x4014), idx(0, u"heap", 0x4), idx(2, u"IX_t", 0x8)}));
    EXPECT_EQ(table->m_nIndexId, 0);
    EXPECT_EQ(key->GetIndexName(), u"PK_t");
    EXPECT_EQ(second->GetIndexName(), u"PK_t");
    EXPECT_EQ(key->GetIndexFillFactor(), 80);
    EXPECT_EQ(key->GetIndexStatus(), 0x1 | 0x100 | 0x1000000);
    EXPECT_EQ(other->GetIndexName(), u"");
}

using UserTypesAndOwnersTest = SqlTableParser2005Fixture;

TEST_F(UserTypesAndOwnersTest, TypesAboveTheSystemRangeThenOwnerNames) {
    auto type = [](std::int32_t id, const std::u16string& name) {
        return CatalogRow()
            .Set(u"id", I32(id))
            .Set(u"schid", I32(1))
            .Set(u"name", Name(name))
            .Set(u"xtype", U8(175))
            .Set(u"length", I16(11))
            .Set(u"status", I32(-1))
            .Set(u"dflt", I32(3))
            .Set(u"chk", I32(4));
    };
    // The row with id 256 is dropped and 257 is kept, so exactly one user type results; status -1
    // is stored as its low byte, 0xFF.
    ASSERT_TRUE(Load(&P::AddSysScalarTypesLayout, &P::LoadSysScalarTypes, 50,
                     {type(256, u"sysname"), type(257, u"id")}));
    ASSERT_EQ(m_Container.m_pUserTypes->GetItemCount(), 1);
    CSqlUserType* id = m_Container.m_pUserTypes->GetHead();
    EXPECT_EQ(id->GetTypeName(), u"id");
    EXPECT_EQ(id->GetUserDataType(), 257);
    EXPECT_EQ(id->GetDataType(), 175);
    EXPECT_EQ(id->GetLength(), 11);
    EXPECT_EQ(id->GetStatus(), 0xFF);
    EXPECT_EQ(id->GetTypeDefId(), 3);
    EXPECT_EQ(id->GetTypeRuleId(), 4);
    EXPECT_EQ(id->GetOwnerId(), 1);

    CSqlTable* table = AddTable(10, u"t");
    table->m_nOwnerId = 1;
    auto* view = AddObject<CSqlObjectProps>(m_Container, 11, u"V ");
    view->m_nOwnerId = 1;
    auto* other = AddObject<CSqlObjectProps>(m_Container, 12, u"V ");
    other->m_nOwnerId = 5;
    // Owner id 1 resolves to dbo for the table, the view and the user type alike; the view with
    // owner 5 has no row and keeps an empty owner name.
    ASSERT_TRUE(Load(&P::AddSysOwnersLayout, &P::LoadSysOwners, 27,
                     {CatalogRow().Set(u"id", I32(1)).Set(u"name", Name(u"dbo"))}));
    EXPECT_EQ(table->GetOwnerName(), u"dbo");
    EXPECT_EQ(view->GetOwnerName(), u"dbo");
    EXPECT_EQ(id->GetOwnerName(), u"dbo");
    EXPECT_EQ(other->GetOwnerName(), u"");
}

using SysXPropsTest = SqlTableParser2005Fixture;

TEST_F(SysXPropsTest, DescriptionsOfTablesAndColumnsOnly) {
    CSqlTable* table = AddTable(10, u"t");
    CSqlColumn* column = AddColumn(table, 3);
    AddObject<CSqlObjectProps>(m_Container, 11, u"V ");
    AddObject<CSqlObjectKeys>(m_Container, 12, u"PK");
    // nvarchar variant: base type, version, max length, collation, then the characters.
    auto variant = [](const std::u16string& text) {
        std::vector<std::uint8_t> bytes = {231, 1, 0x40, 0x1F, 9, 4, 0xD0, 0};
        for (char16_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return Raw(bytes);
    };
    auto prop = [&](std::int32_t id, std::int32_t subid, const std::u16string& text) {
        return CatalogRow()
            .Set(u"id", I32(id))
            .Set(u"subid", I32(subid))
            .Set(u"name", Name(u"MS_Description"))
            .Set(u"value", variant(text));
    };
    // Subid 0 of object 10 is the table and subid 3 its column. The later table row wins, so
    // "Table text" replaces "old", and subid 4 matches no column.
    ASSERT_TRUE(Load(&P::AddSysXPropsLayout, &P::LoadSysXProps, 49,
                     {prop(10, 0, u"old"), prop(10, 0, u"Table text"), prop(10, 3, u"Column text"),
                      prop(10, 4, u"nobody"), prop(11, 0, u"view"), prop(12, 0, u"key")}));
    EXPECT_EQ(table->GetDescriptionName(), u"MS_Description");
    EXPECT_EQ(table->GetDescriptionValue(), u"Table text");
    EXPECT_EQ(column->GetDescriptionName(), u"MS_Description");
    EXPECT_EQ(column->GetDescriptionValue(), u"Column text");
}

using SysObjValuesTest = SqlTableParser2005Fixture;

TEST_F(SysObjValuesTest, FirstNonEmptyTextWinsAndCountsOnce) {
    // The counters are process-wide, so they are zeroed before the loader increments them.
    for (auto counter : {&CPregressStatus::SetViewsCount, &CPregressStatus::SetSPCount,
                         &CPregressStatus::SetDefaultsCount, &CPregressStatus::SetTriggersCount})
        counter(0);
    auto* view = AddObject<CSqlObjectProps>(m_Container, 11, u"V ");
    // Parent 10 binds this default to table t. Its text is stored, but the defaults counter stays
    // at 0.
    auto* boundDefault = AddObject<CSqlObjectProps>(m_Container, 12, u"D ", 10);
    auto* procedure = AddObject<CSqlObjectProps>(m_Container, 13, u"P ");
    auto* trigger = AddObject<CSqlObjectProps>(m_Container, 14, u"TR");
    AddTable(10, u"t");

    // The procedure's text comes from a side file; its contents become the value, and the file is
    // deleted once read.
    const std::u16string valueFile = m_Folder.Text() + u"longtext";
    std::ofstream(PathFromText(valueFile), std::ios::binary) << "create procedure p as select 1";
    auto text = [](std::int32_t id, CatalogItem value) {
        return CatalogRow().Set(u"objid", I32(id)).Set(u"imageval", std::move(value));
    };
    // Each object keeps its first non-empty text, so the view ignores the NULL row and the later
    // "second". Trigger 14's side file does not exist, so the path text itself is stored.
    ASSERT_TRUE(
        Load(&P::AddSysObjValuesLayout, &P::LoadSysObjValues, 60,
             {text(11, Null()), text(11, Narrow("create view v")), text(11, Narrow("second")),
              text(12, Narrow("(0)")), text(13, ValueFile(valueFile)),
              text(14, ValueFile(m_Folder.Text() + u"missing")),
              text(10, Narrow("a table has no text"))}));
    EXPECT_EQ(view->GetValue(), u"create view v");
    EXPECT_EQ(CPregressStatus::GetViewsCount(), 1);
    EXPECT_EQ(boundDefault->GetValue(), u"(0)");
    EXPECT_EQ(CPregressStatus::GetDefaultsCount(), 0);
    EXPECT_EQ(procedure->GetValue(), u"create procedure p as select 1");
    EXPECT_EQ(CPregressStatus::GetSPCount(), 1);
    EXPECT_EQ(trigger->GetValue(), m_Folder.Text() + u"missing");
    EXPECT_EQ(CPregressStatus::GetTriggersCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(PathFromText(valueFile))) << "goes with its row";
}

using SysSingleObjRefsTest = SqlTableParser2005Fixture;

TEST_F(SysSingleObjRefsTest, ForeignKeyColumnsBySide) {
    // Key 30 is a foreign key on table 10, and key 31 a primary key on the same table.
    auto* foreign = AddObject<CSqlObjectKeys>(m_Container, 30, u"F ", 10);
    auto* primary = AddObject<CSqlObjectKeys>(m_Container, 31, u"PK", 10);
    auto ref = [](std::int32_t dep, std::int32_t depsub, std::int32_t indep,
                  std::int32_t indepsub) {
        return CatalogRow()
            .Set(u"depid", I32(dep))
            .Set(u"depsubid", I32(depsub))
            .Set(u"indepid", I32(indep))
            .Set(u"indepsubid", I32(indepsub));
    };
    // Rows with depsubid 0 are skipped, which is why 9 appears nowhere. For key 30, rows that
    // point at its parent 10 fill the FK side with 2 and 5, and rows that point at 20 fill the PK
    // side with 1 and 3, in row order. The row for key 31 sets neither side.
    ASSERT_TRUE(Load(&P::AddSysSingleObjRefsLayout, &P::LoadSysSingleObjRefs, 74,
                     {ref(30, 1, 10, 2), ref(30, 1, 20, 1), ref(30, 2, 10, 5), ref(30, 2, 20, 3),
                      ref(30, 0, 20, 9), ref(31, 1, 10, 1)}));
    EXPECT_EQ(foreign->GetObjIdFKey(), 10u);
    EXPECT_EQ(foreign->GetFKeyColId(), (std::vector<std::uint32_t>{2, 5}));
    EXPECT_EQ(foreign->GetObjIdPKey(), 20u);
    EXPECT_EQ(foreign->GetPKeyColId(), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(primary->GetObjIdFKey(), 0u);
    EXPECT_TRUE(primary->GetPKeyColId().empty());
}

TEST_F(SysSingleObjRefsTest, SelfReferenceSplitsByColumnClass) {
    auto* key = AddObject<CSqlObjectKeys>(m_Container, 30, u"F ", 10);
    // When both sides name table 10, only the class byte separates them: class 28 goes to the FK
    // side and 29 to the PK side.
    auto ref = [](std::uint8_t side, std::int32_t indepsub) {
        return CatalogRow()
            .Set(u"class", U8(side))
            .Set(u"depid", I32(30))
            .Set(u"depsubid", I32(1))
            .Set(u"indepid", I32(10))
            .Set(u"indepsubid", I32(indepsub));
    };
    ASSERT_TRUE(Load(&P::AddSysSingleObjRefsLayout, &P::LoadSysSingleObjRefs, 74,
                     {ref(28, 17), ref(29, 1)}));
    EXPECT_EQ(key->GetObjIdFKey(), 10u);
    EXPECT_EQ(key->GetFKeyColId(), std::vector<std::uint32_t>{17});
    EXPECT_EQ(key->GetObjIdPKey(), 10u);
    EXPECT_EQ(key->GetPKeyColId(), std::vector<std::uint32_t>{1});
}
