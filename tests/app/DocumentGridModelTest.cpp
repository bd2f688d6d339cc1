#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPalette>
#include <QSignalSpy>

#include "DocumentGridModel.h"
#include "DocumentRows.h"

namespace {

// The texts of one column, top to bottom, as the model shows them.
QStringList ColumnTexts(const CDocumentGridModel& grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        texts.append(grid.index(row, column).data().toString());
    return texts;
}

void AddNames(CDocumentGridModel& grid, const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names)
        grid.AddRow(DocumentRow(name, u"f\\" + name, u""));
}

class DocumentGridModelTest : public ::testing::Test {
protected:
    CDocumentGridModel m_Grid{DocumentGridTitles()};
};

// Rows reach the views in one batch when control returns to the event loop, at once when a
// batch is full, or on an explicit flush.
TEST_F(DocumentGridModelTest, RowsArriveInBatches) {
    QSignalSpy inserted(&m_Grid, &QAbstractItemModel::rowsInserted);
    AddNames(m_Grid, {u"a", u"b", u"c"});
    EXPECT_EQ(m_Grid.rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Grid.rowCount(), 3);
    EXPECT_EQ(inserted.count(), 1);

    for (int i = 0; i < CDocumentGridModel::kBatchRows; ++i)
        m_Grid.AddRow(DocumentRow(u"x", u"", u""));
    EXPECT_EQ(m_Grid.rowCount(), 3 + CDocumentGridModel::kBatchRows);
    EXPECT_EQ(inserted.count(), 2);

    AddNames(m_Grid, {u"d"});
    m_Grid.Flush();
    EXPECT_EQ(m_Grid.rowCount(), 4 + CDocumentGridModel::kBatchRows);
    QCoreApplication::processEvents();
    EXPECT_EQ(inserted.count(), 3);
}

// Held rows stay out of the views, event-loop visits or full batches notwithstanding, and are
// counted a batch at a time; the hold's end hands them all over at once, in the sorted order
// when the grid is sorted.
TEST_F(DocumentGridModelTest, HeldRowsReachTheViewsInOneInsertWhenTheHoldEnds) {
    m_Grid.sort(0, Qt::DescendingOrder);
    QSignalSpy inserted(&m_Grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy gathered(&m_Grid, &CDocumentGridModel::rowsGathered);
    m_Grid.HoldRows(true);
    for (int i = 0; i < 2 * CDocumentGridModel::kBatchRows; ++i)
        m_Grid.AddRow(DocumentRow(u"x", u"", u""));
    AddNames(m_Grid, {u"y", u"a"});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Grid.rowCount(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(gathered.count(), 2);
    EXPECT_EQ(m_Grid.GatheredRowCount(), 2 * CDocumentGridModel::kBatchRows + 2);

    m_Grid.HoldRows(false);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(m_Grid.rowCount(), 2 * CDocumentGridModel::kBatchRows + 2);
    const QStringList names = ColumnTexts(m_Grid, 0);
    EXPECT_EQ(names.first(), "y");
    EXPECT_EQ(names.last(), "a");

    // Without a hold, rows arrive in batches again.
    AddNames(m_Grid, {u"b"});
    QCoreApplication::processEvents();
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(m_Grid.rowCount(), 2 * CDocumentGridModel::kBatchRows + 3);
}

TEST_F(DocumentGridModelTest, DeletingAllRowsTakesThoseNotYetShown) {
    AddNames(m_Grid, {u"a"});
    m_Grid.Flush();
    AddNames(m_Grid, {u"b"});
    m_Grid.DeleteAllRows();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Grid.rowCount(), 0);
    AddNames(m_Grid, {u"c"});
    m_Grid.Flush();
    EXPECT_EQ(ColumnTexts(m_Grid, 0), QStringList{"c"});
}

// A row has one cell per column, whatever the builder handed over.
TEST_F(DocumentGridModelTest, RowsFitTheColumns) {
    TreeItemTag item;
    m_Grid.AddRow({GridCell{u"only"}});
    m_Grid.AddRow(
        {GridCell{u"a"}, GridCell{u"b"}, GridCell{u"c", -1, true, &item}, GridCell{u"d"}});
    m_Grid.Flush();
    ASSERT_EQ(m_Grid.rowCount(), 2);
    EXPECT_EQ(ColumnTexts(m_Grid, 0), (QStringList{"only", "a"}));
    EXPECT_EQ(ColumnTexts(m_Grid, 2), (QStringList{"", "c"}));
    EXPECT_EQ(m_Grid.LinkedTreeItem(m_Grid.index(1, 2)), &item);
}

TEST_F(DocumentGridModelTest, OnlyLinksCarryTreeItems) {
    TreeItemTag item;
    m_Grid.AddRow({GridCell{u"plain", 3, false, &item}, GridCell{u"link", -1, true, &item},
                   GridCell{u"none", -1, true, nullptr}});
    m_Grid.Flush();
    EXPECT_FALSE(m_Grid.IsLink(m_Grid.index(0, 0)));
    EXPECT_EQ(m_Grid.LinkedTreeItem(m_Grid.index(0, 0)), nullptr);
    EXPECT_EQ(m_Grid.LinkedTreeItem(m_Grid.index(0, 1)), &item);
    EXPECT_TRUE(m_Grid.IsLink(m_Grid.index(0, 2)));
    EXPECT_EQ(m_Grid.LinkedTreeItem(m_Grid.index(0, 2)), nullptr);
    EXPECT_EQ(m_Grid.LinkedTreeItem(QModelIndex()), nullptr);

    // Links look like links; plain cells keep the view's look.
    EXPECT_TRUE(m_Grid.index(0, 1).data(Qt::FontRole).value<QFont>().underline());
    EXPECT_EQ(m_Grid.index(0, 1).data(Qt::ForegroundRole).value<QBrush>(),
              QGuiApplication::palette().link());
    EXPECT_FALSE(m_Grid.index(0, 0).data(Qt::FontRole).isValid());
}

// The images come from the icon list the window hands over; an index it does not know, or no
// list at all, shows no image.
TEST_F(DocumentGridModelTest, ImagesComeFromTheIconList) {
    m_Grid.AddRow({GridCell{u"a.docx", 5}, GridCell{u"f"}, GridCell{u"s"}});
    m_Grid.AddRow({GridCell{u"b.xyz", 6}, GridCell{u"f"}, GridCell{u"s"}});
    m_Grid.Flush();
    EXPECT_FALSE(m_Grid.index(0, 0).data(Qt::DecorationRole).isValid());

    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const QIcon known(picture);
    QSignalSpy changed(&m_Grid, &QAbstractItemModel::dataChanged);
    m_Grid.SetImageList([&known](int index) { return index == 5 ? known : QIcon(); });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_Grid.index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              known.cacheKey());
    EXPECT_FALSE(m_Grid.index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(m_Grid.index(0, 1).data(Qt::DecorationRole).isValid());
}

struct SortCase {
    const char* name;
    int column;
    Qt::SortOrder order;
    QStringList expected;
};

class DocumentGridSortTest : public DocumentGridModelTest,
                             public ::testing::WithParamInterface<SortCase> {};

// Texts compare without regard to case; equal texts keep the order they came in, in both
// directions; column -1 is the order they came in.
TEST_P(DocumentGridSortTest, SortsByColumn) {
    AddNames(m_Grid, {u"b", u"B", u"a", u"C", u"A", u"b"});
    m_Grid.Flush();
    m_Grid.sort(GetParam().column, GetParam().order);
    EXPECT_EQ(ColumnTexts(m_Grid, 0), GetParam().expected);
    EXPECT_EQ(m_Grid.SortColumn(), GetParam().column);
    // The sorted column is marked.
    for (int column = 0; column < m_Grid.columnCount(); ++column)
        EXPECT_EQ(m_Grid.index(0, column).data(Qt::BackgroundRole).isValid(),
                  column == GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DocumentGridSortTest,
    ::testing::Values(
        SortCase{"NameAscending", 0, Qt::AscendingOrder, {"a", "A", "b", "B", "b", "C"}},
        SortCase{"NameDescending", 0, Qt::DescendingOrder, {"C", "b", "B", "b", "a", "A"}},
        SortCase{"FolderAscending", 1, Qt::AscendingOrder, {"a", "A", "b", "B", "b", "C"}},
        SortCase{"Unsorted", -1, Qt::AscendingOrder, {"b", "B", "a", "C", "A", "b"}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Rows added to a sorted grid take their sorted place, batch after batch.
TEST_F(DocumentGridModelTest, RowsAddedWhileSortedTakeTheirPlace) {
    AddNames(m_Grid, {u"d", u"b"});
    m_Grid.sort(0, Qt::AscendingOrder);
    AddNames(m_Grid, {u"e", u"a", u"c"});
    QCoreApplication::processEvents();
    AddNames(m_Grid, {u"bb"});
    m_Grid.Flush();
    EXPECT_EQ(ColumnTexts(m_Grid, 0), (QStringList{"a", "b", "bb", "c", "d", "e"}));
    m_Grid.sort(-1);
    EXPECT_EQ(ColumnTexts(m_Grid, 0), (QStringList{"d", "b", "e", "a", "c", "bb"}));
}

// A selected row stays selected through sorting and through rows merged in around it.
TEST_F(DocumentGridModelTest, SelectionFollowsItsRow) {
    AddNames(m_Grid, {u"c", u"a", u"b"});
    m_Grid.Flush();
    QItemSelectionModel selection(&m_Grid);
    selection.setCurrentIndex(m_Grid.index(1, 2), QItemSelectionModel::ClearAndSelect);
    m_Grid.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(selection.currentIndex(), m_Grid.index(2, 2));
    AddNames(m_Grid, {u"0", u"z"});
    m_Grid.Flush();
    EXPECT_EQ(selection.currentIndex(), m_Grid.index(3, 2));
    EXPECT_EQ(selection.currentIndex().siblingAtColumn(0).data().toString(), "a");
}

}  // namespace
