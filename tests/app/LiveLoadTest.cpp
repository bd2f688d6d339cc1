#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <set>

#include "ADORecordset.h"
#include "DataViewer.h"
#include "DlgProgress.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "QtTreeCtrl.h"
#include "ScriptedDesktop.h"
#include "SortMFCListCtrl.h"
#include "SqlTypes.h"
#include "SqliteOdbc.h"
#include "TextUtil.h"
#include "WembaDockView.h"

namespace {

bool IsIntegerType(std::uint8_t type) {
    return type == 48 || type == 52 || type == 56 || type == 127 || type == 104;
}

std::u16string Quoted(const std::u16string& text) {
    std::u16string quoted = u"'";
    for (const char16_t c : text) {
        if (c == u'\'') quoted += u'\'';
        quoted += c;
    }
    return quoted + u"'";
}

// Copies a parsed table into the SQLite database as the data file holds it: every column, the
// values as the data-file road renders them, integers as integers and "NULL" as NULL.
void CopyTable(const CSqlDataContainer& container, const std::u16string& name,
               CADODatabase& database) {
    const auto* table = dynamic_cast<const CSqlTable*>(container.m_pObjects->SearchNode(name));
    ASSERT_NE(table, nullptr);
    StringArray columns;
    std::vector<bool> integer;
    std::u16string create = u"CREATE TABLE " + name + u" (";
    for (const CSqlColumn& column : *table->m_pColumns) {
        create += (columns.empty() ? u"" : u", ") + column.m_strName +
                  (IsIntegerType(column.GetDataType()) ? u" INTEGER" : u" TEXT");
        columns.push_back(column.m_strName);
        integer.push_back(IsIntegerType(column.GetDataType()));
    }
    CADORecordset statement(database);
    ASSERT_TRUE(statement.Open(create + u")", database.GetConnection(), CADORecordset::openQuery))
        << Utf16ToUtf8(statement.GetLastErrorString());
    StringArray values;
    CDataViewer viewer;
    viewer.ReadTableColumns(container, table, columns, values, nullptr, u"", u"");
    for (std::size_t row = 0; row + columns.size() <= values.size(); row += columns.size()) {
        std::u16string insert = u"INSERT INTO " + name + u" VALUES (";
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const std::u16string& value = values[row + column];
            insert += column ? u", " : u"";
            insert += value == u"NULL" ? u"NULL" : integer[column] ? value : Quoted(value);
        }
        ASSERT_TRUE(
            statement.Open(insert + u")", database.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(statement.GetLastErrorString());
    }
}

// Every item of the tree below an item with its item data, depth first.
void Walk(CQtTreeCtrl& tree, HTREEITEM item, std::vector<HTREEITEM>& items) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        items.push_back(child);
        Walk(tree, child, items);
    }
}

// The sample loaded from its data file, and the same rows loaded from a SQLite database
// through the direct ODBC connection string.
class LiveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        connection = SqliteConnectionString((folder.Path() / "content.db").string());
        fromFile.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
        {
            CADODatabase database;
            ASSERT_TRUE(database.Open(connection));
            for (const char16_t* table : {u"Webs", u"AllLists", u"AllDocs"})
                CopyTable(*fromFile.Frame().GetContainer(), table, database);
        }
        live.Frame().resize(1000, 700);
        live.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&live.Frame()));
        live.LoadLive(connection);
        ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
    }

    CScriptedDesktop desktop;
    TempFolder folder;
    std::u16string connection;
    LoadedWindow fromFile;
    LoadedWindow live;
};

TEST_F(LiveLoadTest, TheTreesAreTheDataFilesButForTheTablesNodeAndTheNullText) {
    EXPECT_EQ(live.Frame().GetSourceMode(), 2);
    EXPECT_EQ(live.ChildTexts(TVI_ROOT),
              (std::vector<std::u16string>{u"SharePoint", u"SharePoint Actual"}));
    EXPECT_EQ(live.Dump(live.TopLevel(u"SharePoint Actual")),
              fromFile.Dump(fromFile.TopLevel(u"SharePoint Actual")));
    // A NULL "DirName" reads as "NULL" from a data file and as the empty text from a server.
    std::vector<std::u16string> folders = fromFile.Dump(fromFile.TopLevel(u"SharePoint"));
    std::replace(folders.begin(), folders.end(), std::u16string(u"NULL"), std::u16string());
    EXPECT_EQ(live.Dump(live.TopLevel(u"SharePoint")), folders);
    live.Frame().GetDocumentListPane().Grid().Flush();
    fromFile.Frame().GetDocumentListPane().Grid().Flush();
    EXPECT_EQ(live.Frame().GetDocumentListPane().Grid().rowCount(),
              fromFile.Frame().GetDocumentListPane().Grid().rowCount());
}

TEST_F(LiveLoadTest, EveryFolderAndSiteItemListsTheSameDocumentsAsFromTheDataFile) {
    std::vector<HTREEITEM> liveItems;
    std::vector<HTREEITEM> fileItems;
    for (const char16_t* root : {u"SharePoint", u"SharePoint Actual"}) {
        Walk(live.Frame().GetTreeCtrl(), live.TopLevel(root), liveItems);
        Walk(fromFile.Frame().GetTreeCtrl(), fromFile.TopLevel(root), fileItems);
    }
    ASSERT_EQ(liveItems.size(), fileItems.size());
    int listed = 0;
    for (std::size_t i = 0; i < liveItems.size(); ++i) {
        SCOPED_TRACE(Utf16ToUtf8(live.Frame().GetTreeCtrl().GetItemText(liveItems[i])));
        live.ClickLabel(liveItems[i]);
        EXPECT_EQ(live.ListHeadings().size(), 6u);
        fromFile.Frame().OnShowTreeItem(fileItems[i], false);
        const auto liveRows = live.ListColumn(0);
        const auto fileRows = fromFile.ListColumn(0);
        EXPECT_EQ(std::multiset<std::u16string>(liveRows.begin(), liveRows.end()),
                  std::multiset<std::u16string>(fileRows.begin(), fileRows.end()));
        listed += static_cast<int>(liveRows.size());
    }
    EXPECT_GT(listed, 0);
}

// The same ticks in both windows choose the same documents. The twin holds no streams, so the
// live road names its chosen documents among those with no content in the database.
TEST_F(LiveLoadTest, TickedFoldersChooseTheSameDocumentsAsFromTheDataFile) {
    const std::vector<std::vector<std::u16string>> ticked = {
        {u"SharePoint", u"hr", u"Policies", u"Leave"},
        {u"SharePoint Actual", u"Contoso Portal", u"Projects"},
        {u"SharePoint Actual", u"Contoso Portal", u"Shared Documents", u"Archive"}};
    QTemporaryDir destination;
    std::set<QString> chosen[2];
    QString counts[2];
    LoadedWindow* windows[2] = {&fromFile, &live};
    for (int w = 0; w < 2; ++w) {
        for (const auto& path : ticked) {
            const HTREEITEM item = windows[w]->Find(path);
            ASSERT_NE(item, nullptr) << Utf16ToUtf8(path.back());
            windows[w]->Frame().GetTreeCtrl().SetCheck(item, true);
            windows[w]->Frame().GetTreeCtrl().SetDescendantsCheck(item, true);
        }
        const QString folder = destination.filePath(QString::number(w));
        QDir().mkpath(folder);
        desktop.folders = {folder};
        desktop.messages.clear();
        windows[w]->Frame().GetSaveAction().trigger();
        ASSERT_EQ(desktop.messages.size(), 1u);
        counts[w] = desktop.messages[0].text.section('\n', 0, 0);
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = QDir(folder).relativeFilePath(files.next());
            if (file != "Save summary.txt") chosen[w].insert(file);
        }
        QFile summary(folder + "/Save summary.txt");
        ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
        const QString reason = QStringLiteral(": no content in the database");
        for (const QString& line : QString::fromUtf8(summary.readAll()).split('\n'))
            if (line.endsWith(reason)) chosen[w].insert(line.chopped(reason.size()));
    }
    EXPECT_EQ(chosen[0], chosen[1]);
    EXPECT_EQ(chosen[0].size(), 8u);
    EXPECT_EQ(counts[0], "The ticked folders were saved: 8 documents.");
    EXPECT_EQ(counts[1], counts[0]);
}

TEST_F(LiveLoadTest, AfterAStoppedLoadThereIsNothingToSave) {
    CDlgProgress& dialog = live.Frame().GetProgressDlg();
    bool clicked = false;
    QObject::connect(&dialog.GetProgressBar(), &QProgressBar::valueChanged, [&] {
        if (clicked) return;
        clicked = true;
        QTest::mouseClick(&dialog.GetStopButton(), Qt::LeftButton);
    });
    live.LoadLive(connection);
    QObject::disconnect(&dialog.GetProgressBar(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(clicked);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].text, "User aborted the process");

    QTemporaryDir destination;
    desktop.folders = {destination.path()};
    live.Frame().GetSaveAction().trigger();
    ASSERT_EQ(desktop.messages.size(), 3u);
    EXPECT_EQ(desktop.messages[2].text, "There is no SharePoint database to save. Open one first.");
    EXPECT_EQ(desktop.folders.size(), 1u);  // no folder was asked for
}

TEST_F(LiveLoadTest, TheSharePointRootShowsSixHeadingsAndNoRows) {
    live.ClickLabel(live.TopLevel(u"SharePoint"));
    EXPECT_EQ(live.ListHeadings(),
              (std::vector<std::u16string>{u"File Name", u"File Type", u"Version",
                                           u"Last Modified Time", u"Created Time", u"User Name"}));
    EXPECT_EQ(live.Frame().GetListCtrl().GetItemCount(), 0);
}

TEST_F(LiveLoadTest, ANewLoadClosesTheConnectionAndADataFileLoadFollowsIt) {
    live.LoadLive(connection);
    EXPECT_NE(live.TopLevel(u"SharePoint Actual"), nullptr);
    live.LoadDataFile(SamplePath("sharepoint-sample-2000.mdf"), false);
    EXPECT_EQ(live.Frame().GetSourceMode(), 1);
    EXPECT_NE(live.TopLevel(u"Tables"), nullptr);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST(LiveLoadFailureTest, AConnectionThatCannotOpenSaysWhyWithoutThePassword) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    window.LoadLive(u"Driver={No Such Driver};Server=db;UID=sa;PWD=s3cret-Pa55;Database=x;");
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString text = desktop.messages[0].text;
    EXPECT_TRUE(text.startsWith("The database could not be opened:\n")) << text.toStdString();
    EXPECT_GT(text.size(), QString("The database could not be opened:\n").size());
    EXPECT_FALSE(text.contains("s3cret")) << text.toStdString();
    EXPECT_EQ(window.Frame().GetTreeCtrl().GetChildItem(TVI_ROOT), nullptr);
    EXPECT_FALSE(window.Frame().IsBusy());
    EXPECT_FALSE(window.Frame().GetProgressDlg().isVisible());
    // Ready for the next Open.
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    EXPECT_NE(window.TopLevel(u"SharePoint"), nullptr);
    EXPECT_EQ(desktop.messages.size(), 1u);
}

}  // namespace
