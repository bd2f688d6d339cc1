#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include "LoadedWindow.h"
#include "MdfWriter.h"
#include "QtPrinters.h"
#include "SampleFiles.h"
#include "ScriptedDesktop.h"
#include "SortMFCListCtrl.h"
#include "Values.h"
#include "WembaDockView.h"

namespace {

const QString kNoSharePointTables = QStringLiteral(
    "No SharePoint tables were found in this file: its tables are under \"Tables\".");

// A database of the 2005/2008 format with one user table and no SharePoint table.
QString WriteDatabaseWithoutSharePoint(const QTemporaryDir& folder) {
    const QString path = folder.filePath("orders.mdf");
    mdfw::CMdfWriter writer(mdfw::MdfFormat::Sql2008, path.toStdString());
    const std::size_t table =
        writer.AddTable({"Orders",
                         {mdfw::Col("OrderId", mdfw::xtype::kInt, 4),
                          mdfw::Col("Customer", mdfw::xtype::kNVarChar, 80)}});
    for (int order = 1; order <= 3; ++order)
        writer.AppendRow(table,
                         {mdfw::Int(order), mdfw::NVarChar("Customer " + std::to_string(order))});
    writer.Finish();
    return path;
}

class LoadAfterLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.Frame().resize(1000, 700);
        window.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Frame()));
    }
    QTemporaryDir folder;
    CScriptedDesktop desktop;
    LoadedWindow window;
};

TEST_F(LoadAfterLoadTest, ANewLoadEmptiesTheListsRowsAndColumns) {
    window.LoadDataFile(WriteDatabaseWithoutSharePoint(folder), true);
    window.ClickLabel(window.Find({u"Tables", u"Orders"}));
    CSortMFCListCtrl& list = window.Frame().GetListCtrl();
    ASSERT_EQ(list.GetItemCount(), 3);
    ASSERT_EQ(window.ListHeadings(), (std::vector<std::u16string>{u"OrderId", u"Customer"}));

    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.horizontalHeader()->count(), 0);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(LoadAfterLoadTest, AFileWithoutSharePointTablesSaysSoInTheStatusBar) {
    EXPECT_EQ(window.Frame().GetStatusText(), "Ready");
    window.LoadDataFile(WriteDatabaseWithoutSharePoint(folder), true);
    EXPECT_EQ(window.ChildTexts(TVI_ROOT), std::vector<std::u16string>{u"Tables"});
    EXPECT_EQ(window.ChildTexts(window.TopLevel(u"Tables")),
              std::vector<std::u16string>{u"Orders"});
    EXPECT_EQ(window.Frame().GetStatusText(), kNoSharePointTables);
    EXPECT_TRUE(desktop.messages.empty());

    // A SharePoint file loaded next says nothing of the kind.
    window.LoadDataFile(SamplePath("sharepoint-sample-2000.mdf"), false);
    EXPECT_NE(window.TopLevel(u"SharePoint"), nullptr);
    EXPECT_EQ(window.Frame().GetStatusText(), "Ready");
}

}  // namespace
