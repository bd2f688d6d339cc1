#include <gtest/gtest.h>

#include <fstream>

#include "Fixtures.h"
#include "PregressStatus.h"
#include "SqlDataContainer.h"
#include "TextUtil.h"

namespace {
CSqlObject* NewObject(int id, const std::u16string& name) {
    auto* object = new CSqlObject;
    object->m_nObjId = id;
    object->SetName(name);
    return object;
}

CSqlUserType* NewType(int id) {
    auto* type = new CSqlUserType;
    type->m_nXUserType = id;
    return type;
}
}  // namespace

TEST(SqlListTest, EmptyListCountsZeroAndFindsNothing) {
    CSqlList<CSqlObject> objects;
    CSqlList<CSqlColumn> columns;
    CSqlList<CSqlUserType> types;
    EXPECT_EQ(objects.GetItemCount(), 0);
    EXPECT_EQ(objects.SearchNode(1), nullptr);
    EXPECT_EQ(objects.SearchNode(u"AllDocs"), nullptr);
    EXPECT_EQ(columns.SearchNode(1), nullptr);
    EXPECT_EQ(types.SearchNode(1), nullptr);
}

TEST(SqlListTest, SearchByNameIsExactAndFindsTheFirstAppended) {
    CSqlList<CSqlObject> objects;
    CSqlObject* lower = NewObject(1, u"alldocs");
    CSqlObject* first = NewObject(2, u"AllDocs");
    CSqlObject* second = NewObject(3, u"AllDocs");
    objects.AddNode(lower);
    objects.AddNode(first);
    objects.AddNode(second);
    EXPECT_EQ(objects.GetItemCount(), 3);
    EXPECT_EQ(objects.SearchNode(u"AllDocs"), first);
    EXPECT_EQ(objects.SearchNode(u"ALLDOCS"), nullptr);
    EXPECT_EQ(objects.SearchNode(3), second);
    // Search starts at the node it is applied to.
    EXPECT_EQ(second->Search(2), nullptr);
    EXPECT_EQ(first->Search(3), second);
}

TEST(SqlListTest, UserTypeKeyUsesTheLow16BitsSigned) {
    CSqlList<CSqlUserType> types;
    CSqlUserType* t300 = NewType(300);
    CSqlUserType* t40000 = NewType(40000);
    CSqlUserType* tNegative = NewType(-25536);
    types.AddNode(t300);
    types.AddNode(t40000);
    types.AddNode(tNegative);
    EXPECT_EQ(types.SearchNode(65536 + 300), t300);
    EXPECT_EQ(types.SearchNode(40000), tNegative);
    EXPECT_EQ(t300->Search(static_cast<short>(40000)), tNegative);
}

TEST(SqlListTest, LongListIsDestroyedWithoutRecursion) {
    auto* objects = new CSqlList<CSqlObject>;
    for (int i = 0; i < 1'000'000; ++i)
        objects->AddNode(new CSqlTable);
    EXPECT_EQ(objects->GetItemCount(), 1'000'000);
    delete objects;
}

TEST(SqlTableTest, DestroyingATableRemovesOnlyItsRecordFile) {
    TempFolder folder;
    const auto recordFile = folder.Path() / "rows";
    const auto otherFile = folder.Path() / "other";
    std::ofstream(recordFile) << "x";
    std::ofstream(otherFile) << "y";
    {
        CSqlDataContainer container;
        auto* written = new CSqlTable;
        written->m_strRecordFile = TextFromPath(recordFile);
        auto* neverWritten = new CSqlTable;
        neverWritten->m_nRecords = 42;
        EXPECT_EQ(neverWritten->GetRecords(), 42u);
        container.m_pObjects->AddNode(written);
        container.m_pObjects->AddNode(neverWritten);
        container.m_pObjects->AddNode(new CSqlObjectProps);
    }
    EXPECT_FALSE(std::filesystem::exists(recordFile));
    EXPECT_TRUE(std::filesystem::exists(otherFile));
}

TEST(SqlDataContainerTest, NewContainerIsEmpty) {
    CSqlDataContainer container;
    EXPECT_TRUE(container.m_strFilePath.empty());
    EXPECT_EQ(container.m_pObjects->GetItemCount(), 0);
    EXPECT_EQ(container.m_pUserTypes->GetHead(), nullptr);
    EXPECT_EQ(container.m_pProgress, nullptr);
    EXPECT_EQ(container.m_pStopCallback, nullptr);
    EXPECT_FALSE(container.PollStop());
}

// A table is found by its exact name; an object of that name that is not a table, or the first
// of two objects of the name, answers for the name.
TEST(SqlDataContainerTest, FindsATableByItsName) {
    CSqlDataContainer container;
    auto* table = new CSqlTable;
    table->m_nObjId = 1;
    table->SetName(u"AllDocs");
    container.m_pObjects->AddNode(table);
    container.m_pObjects->AddNode(NewObject(2, u"Webs"));  // a view, say
    auto* shadowed = new CSqlTable;
    shadowed->m_nObjId = 3;
    shadowed->SetName(u"Webs");
    container.m_pObjects->AddNode(shadowed);
    const struct {
        std::u16string name;
        const CSqlTable* expected;
    } cases[] = {{u"AllDocs", table},
                 {u"alldocs", nullptr},
                 {u"Webs", nullptr},
                 {u"", nullptr},
                 {u"AllLists", nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(container.FindTable(c.name), c.expected) << Utf16ToUtf8(c.name);
    container.ClearCatalog();
    EXPECT_EQ(container.FindTable(u"AllDocs"), nullptr);
}

TEST(PregressStatusTest, CounterRaisedThreeTimesReadsThree) {
    CPregressStatus::SetRecordsCount(0);
    for (int i = 0; i < 3; ++i)
        CPregressStatus::SetRecordsCount(CPregressStatus::GetRecordsCount() + 1);
    EXPECT_EQ(CPregressStatus::GetRecordsCount(), 3);
}
