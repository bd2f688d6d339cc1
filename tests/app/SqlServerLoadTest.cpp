#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>

#include "DlgProgress.h"
#include "DocumentGridModel.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "QtTreeCtrl.h"
#include "SavedDocuments.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SharePointTwin.h"
#include "SortMFCListCtrl.h"
#include "SqliteOdbc.h"
#include "TdsLive.h"
#include "TextUtil.h"
#include "WembaDockView.h"

namespace fs = std::filesystem;

namespace {

void Walk(CQtTreeCtrl& tree, HTREEITEM item, std::vector<HTREEITEM>& items) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        items.push_back(child);
        Walk(tree, child, items);
    }
}

// Every row of the "Document List" grid, its cells' texts joined by tabs, sorted.
std::vector<QString> GridRows(LoadedWindow& window) {
    CDocumentGridModel& grid = window.Frame().GetDocumentListPane().Grid();
    grid.Flush();
    std::vector<QString> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid.columnCount(); ++column)
            cells << grid.data(grid.index(row, column), Qt::DisplayRole).toString();
        rows.push_back(cells.join('\t'));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every list row of the window, its cells' texts joined by tabs.
std::vector<std::u16string> ListRows(LoadedWindow& window) {
    std::vector<std::u16string> rows;
    CSortMFCListCtrl& list = window.Frame().GetListCtrl();
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::u16string text;
        for (int column = 0; column < list.GetColumnCount(); ++column)
            text += (column ? u"\t" : u"") + list.GetItemText(row, column);
        rows.push_back(text);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The SharePoint sample loaded from its data file, its tables copied with SharePoint's column
// types into a SQLite database, and that database served by the TDS server.
class SqlServerLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        REQUIRE_TDS_SERVER();
        fromFile.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
        std::string error;
        ASSERT_TRUE(WriteSharePointTwin(*fromFile.Frame().GetContainer(), Database(), error))
            << error;
    }

    void StartServer(const std::vector<std::string>& options = {}) {
        ASSERT_TRUE(server.Start(Database(), options)) << server.Error();
    }

    fs::path Database() const { return folder.Path() / "content.db"; }

    CScriptedDesktop desktop;
    TempFolder folder;
    TdsServer server;
    LoadedWindow fromFile;
};

}  // namespace

// The window shows the same trees, folder contents and "Document List" rows from SQL Server's
// protocol as from the same rows read through the SQLite driver.
TEST_F(SqlServerLoadTest, TheWindowShowsWhatTheSqliteLiveRoadShows) {
    StartServer();
    LoadedWindow sqlite;
    sqlite.LoadLive(SqliteConnectionString(Database().string()));
    LoadedWindow tds;
    tds.Frame().resize(1000, 700);
    tds.Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tds.Frame()));
    tds.LoadLive(TdsAdoString(server));
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
    EXPECT_EQ(tds.Frame().GetSourceMode(), 2);

    for (const char16_t* root : {u"SharePoint", u"SharePoint Actual"}) {
        ASSERT_NE(tds.TopLevel(root), nullptr);
        EXPECT_EQ(tds.Dump(tds.TopLevel(root)), sqlite.Dump(sqlite.TopLevel(root)));
    }
    const std::vector<QString> rows = GridRows(tds);
    EXPECT_EQ(rows.size(), GridRows(fromFile).size());
    EXPECT_EQ(rows, GridRows(sqlite));

    std::vector<HTREEITEM> tdsItems, sqliteItems;
    for (const char16_t* root : {u"SharePoint", u"SharePoint Actual"}) {
        Walk(tds.Frame().GetTreeCtrl(), tds.TopLevel(root), tdsItems);
        Walk(sqlite.Frame().GetTreeCtrl(), sqlite.TopLevel(root), sqliteItems);
    }
    ASSERT_EQ(tdsItems.size(), sqliteItems.size());
    std::size_t listed = 0;
    for (std::size_t i = 0; i < tdsItems.size(); ++i) {
        SCOPED_TRACE(Utf16ToUtf8(tds.Frame().GetTreeCtrl().GetItemText(tdsItems[i])));
        tds.Frame().OnShowTreeItem(tdsItems[i], false);
        sqlite.Frame().OnShowTreeItem(sqliteItems[i], false);
        const auto tdsRows = ListRows(tds);
        EXPECT_EQ(tdsRows, ListRows(sqlite));
        listed += tdsRows.size();
    }
    EXPECT_GT(listed, 0u);
    EXPECT_TRUE(desktop.messages.empty());
    tds.ClickLabel(tds.Find({u"SharePoint", u"Shared Documents"}));
    EXPECT_TRUE(SaveScreenshot(tds.Frame(), "live-sql-server-sample"));
}

// Save writes every document of the sample byte for byte with its time; the contents over
// 1 MiB come from the server in pieces.
TEST_F(SqlServerLoadTest, SaveWritesEverySampleDocumentWithItsTime) {
    StartServer();
    LoadedWindow tds;
    tds.LoadLive(TdsAdoString(server));
    QTemporaryDir destination;
    desktop.folders = {destination.path()};
    tds.Frame().OnFileSave();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains(
        QStringLiteral("Documents written: %1 (").arg(SampleDocuments().size())))
        << desktop.messages[0].text.toStdString();

    const fs::path saved = destination.path().toStdString();
    std::vector<std::string> expectedFiles{"Save summary.txt"};
    bool large = false;
    for (const SampleDocumentDef& document : SampleDocuments()) {
        SCOPED_TRACE(document.leafName);
        const fs::path path = saved / document.dirName / document.leafName;
        ASSERT_TRUE(fs::exists(path));
        EXPECT_TRUE(FileContent(path) == SampleDocumentContent(document));
        const auto modified = std::chrono::time_point_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(fs::last_write_time(path)));
        EXPECT_GE(modified, SampleModifiedMinute());
        EXPECT_LT(modified, SampleModifiedMinute() + std::chrono::minutes(1));
        expectedFiles.push_back(document.dirName + "/" + document.leafName);
        large = large || document.size > (1u << 20);
    }
    EXPECT_TRUE(large);
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(FilesBelow(saved), expectedFiles);
}

// The server closes the connection in the middle of the "AllDocs" rows: the window says so,
// shows nothing cut short, and opens the next source.
TEST_F(SqlServerLoadTest, AConnectionLostInTheRowsIsReportedAndTheWindowOpensTheNextSource) {
    StartServer({"--drop-after-rows", "AllDocs:5"});
    LoadedWindow tds;
    tds.LoadLive(TdsAdoString(server));
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString text = desktop.messages[0].text;
    EXPECT_TRUE(text.startsWith("The connection to the database was lost:\n"))
        << text.toStdString();
    EXPECT_GT(text.size(), QString("The connection to the database was lost:\n").size());
    EXPECT_FALSE(text.contains(TdsServer::kPassword));
    EXPECT_EQ(tds.Frame().GetTreeCtrl().GetChildItem(TVI_ROOT), nullptr);
    EXPECT_EQ(tds.Frame().GetDocumentListPane().Grid().rowCount(), 0);
    EXPECT_FALSE(tds.Frame().IsBusy());
    EXPECT_FALSE(tds.Frame().GetProgressDlg().isVisible());

    server.Stop();
    StartServer();
    tds.LoadLive(TdsAdoString(server));
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(tds.TopLevel(u"SharePoint Actual"), nullptr);
}

// The server closes the connection in the middle of a document's content during Save: no part
// of that document is left, the message says why, and the window opens the next source.
TEST_F(SqlServerLoadTest, AConnectionLostInADocumentLeavesNoPartOfItAndSaysWhy) {
    StartServer({"--drop-in-value", "Content:100000"});
    LoadedWindow tds;
    tds.LoadLive(TdsAdoString(server));
    ASSERT_TRUE(desktop.messages.empty());
    QTemporaryDir destination;
    desktop.folders = {destination.path()};
    tds.Frame().OnFileSave();
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString text = desktop.messages[0].text;
    EXPECT_TRUE(text.startsWith("The connection to the database was lost:\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Documents written: ")) << text.toStdString();
    // What was written is whole: the documents before the break, and nothing of the one cut.
    const fs::path saved = destination.path().toStdString();
    std::size_t written = 0;
    for (const SampleDocumentDef& document : SampleDocuments()) {
        const fs::path path = saved / document.dirName / document.leafName;
        if (!fs::exists(path)) continue;
        EXPECT_TRUE(FileContent(path) == SampleDocumentContent(document)) << document.leafName;
        EXPECT_LE(document.size, 100000u) << document.leafName;
        ++written;
    }
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, SampleDocuments().size());
    for (const std::string& file : FilesBelow(saved))
        EXPECT_EQ(file.find(".partial"), std::string::npos) << file;
    EXPECT_FALSE(tds.Frame().IsBusy());

    server.Stop();
    StartServer();
    tds.LoadLive(TdsAdoString(server));
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(tds.TopLevel(u"SharePoint Actual"), nullptr);
}

// A server that accepts the connection and never answers: the load ends at the string's login
// timeout with the driver's words, and the window is ready again.
TEST_F(SqlServerLoadTest, AServerThatNeverAnswersEndsTheWaitAndLeavesTheWindowReady) {
    StartServer({"--silent"});
    LoadedWindow tds;
    const auto start = std::chrono::steady_clock::now();
    tds.LoadLive(TdsAdoString(server) + u";Connect Timeout=2");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith("The database could not be opened:\n"));
    EXPECT_FALSE(tds.Frame().IsBusy());
    EXPECT_FALSE(tds.Frame().GetProgressDlg().isVisible());
    tds.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    EXPECT_NE(tds.TopLevel(u"SharePoint"), nullptr);
}

namespace {

// The .udl file the Windows Data Link dialog writes: UTF-16 with a byte-order mark.
QString WriteUdlFile(const fs::path& folder, const QString& connection) {
    const QString path = QString::fromStdString((folder / "content.udl").string());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text =
        "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + connection + "\r\n";
    file.write("\xFF\xFE", 2);
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return path;
}

// Every value the settings hold, as text.
QString AllSettings() {
    QSettings settings;
    QString all;
    for (const QString& key : settings.allKeys())
        all += key + "=" + settings.value(key).toString() + "\n";
    return all;
}

}  // namespace

// Both forms of the SQL login page reach the server: its fields with SQL Server authentication,
// and a .udl file with the ADO string.
TEST_F(SqlServerLoadTest, BothFormsOfTheLoginPageOpenTheDatabase) {
    StartServer();
    LoadedWindow byFields;
    byFields.LoadLiveThroughWizard({QString::fromStdString(server.DataSource()),
                                    TdsServer::kLogin,
                                    TdsServer::kPassword,
                                    TdsServer::kDatabaseName,
                                    {}},
                                   desktop);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
    EXPECT_NE(byFields.TopLevel(u"SharePoint Actual"), nullptr);

    LoadedWindow byUdl;
    byUdl.LoadLiveThroughWizard(
        {{},
         {},
         {},
         {},
         WriteUdlFile(folder.Path(), QString::fromStdU16String(TdsAdoString(server)))},
        desktop);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
    EXPECT_EQ(byUdl.Dump(byUdl.TopLevel(u"SharePoint Actual")),
              byFields.Dump(byFields.TopLevel(u"SharePoint Actual")));
}

// A wrong password: the server's message once, and the password in no message and no setting.
TEST_F(SqlServerLoadTest, AWrongPasswordShowsTheServersMessageOnceAndThePasswordNowhere) {
    StartServer();
    LoadedWindow window;
    window.LoadLiveThroughWizard({QString::fromStdString(server.DataSource()),
                                  TdsServer::kLogin,
                                  "Wr0ng-Secret!",
                                  TdsServer::kDatabaseName,
                                  {}},
                                 desktop);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains("Login failed for user 'sa'."))
        << desktop.messages[0].text.toStdString();
    EXPECT_FALSE(desktop.messages[0].text.contains("Wr0ng-Secret!"));
    EXPECT_FALSE(AllSettings().contains("Wr0ng-Secret!"));
    EXPECT_EQ(window.Frame().GetTreeCtrl().GetChildItem(TVI_ROOT), nullptr);
    EXPECT_FALSE(window.Frame().IsBusy());
}

// A server that answers the login and then never again: every statement gives up at the
// string's command timeout, the load ends, and the window is ready for the next Open.
TEST_F(SqlServerLoadTest, AServerThatStopsAnsweringEndsTheLoadAndLeavesTheWindowReady) {
    StartServer({"--silent-after-login"});
    LoadedWindow tds;
    const auto start = std::chrono::steady_clock::now();
    tds.LoadLive(TdsAdoString(server) + u";General Timeout=2");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The driver gives up on the statement, then on the connection.
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith("The connection to the database was lost:\n"))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(tds.Frame().GetTreeCtrl().GetChildItem(TVI_ROOT), nullptr);
    EXPECT_FALSE(tds.Frame().IsBusy());
    EXPECT_FALSE(tds.Frame().GetProgressDlg().isVisible());
    tds.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    EXPECT_NE(tds.TopLevel(u"SharePoint"), nullptr);
}

// The server fails in the middle of a read, with an error or by answering no more until the
// command timeout. The load names each table it could not read whole with the server's words
// (or, past the timeout, says the wait timed out) and keeps what it read; Save says the save is
// incomplete, skips each document it could not read as "its content was not read" (none as "no
// content in the database"), writes the others whole and reports failure; the next Open loads
// the whole database.
TEST_F(SqlServerLoadTest, AReadThatFailsMidwayIsNamedWithTheServersWordsAndNeverTakenAsTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* loadWords;  // in the load's message; none: the load reads no such table
        const char* saveWords;  // in the save's message
        bool someWritten;
    };
    const Case cases[] = {
        {"a deadlock in the middle of \"AllDocs\"",
         {"--error-after-rows", "AllDocs:5"},
         "AllDocs: the server answered: ",
         "AllDocs: the server answered: ",
         false},
        {"a deadlock in the middle of \"AllDocStreams\"",
         {"--error-after-rows", "AllDocStreams:3"},
         nullptr,
         "AllDocStreams: the server answered: ",
         false},
        {"a lock time-out in the content of one document",
         {"--error-in-value", "Content:200000"},
         nullptr,
         "AllDocStreams: the server answered: ",
         true},
        {"rows that stop past the command timeout",
         {"--stall-after-rows", "AllDocs:5"},
         "AllDocs: the wait for the server's answer timed out: ",
         "AllDocs: the wait for the server's answer timed out: ",
         false},
        {"the content query failing as it opens",
         {"--error-after-rows", "AllDocStreams:0:1222"},
         nullptr,
         "AllDocStreams: the server answered: ",
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TdsServer failing;
        ASSERT_TRUE(failing.Start(Database(), test.options)) << failing.Error();
        LoadedWindow tds;
        desktop.messages.clear();
        tds.LoadLive(TdsAdoString(failing) + u";General Timeout=2");
        CDocumentGridModel& grid = tds.Frame().GetDocumentListPane().Grid();
        grid.Flush();
        if (test.loadWords) {
            ASSERT_EQ(desktop.messages.size(), 1u);
            const QString text = desktop.messages[0].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("These tables could not be read whole:\n") +
                                        test.loadWords))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith("\nThe window shows what could be read."))
                << text.toStdString();
            EXPECT_FALSE(text.contains(TdsServer::kPassword));
            // What was read stays: the rows before the failure.
            EXPECT_GT(grid.rowCount(), 0);
            EXPECT_LT(grid.rowCount(), GridRows(fromFile).size());
            EXPECT_NE(tds.TopLevel(u"SharePoint"), nullptr);
        } else {
            EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
            EXPECT_EQ(grid.rowCount(), GridRows(fromFile).size());
        }
        EXPECT_FALSE(tds.Frame().IsBusy());

        QTemporaryDir destination;
        desktop.folders = {destination.path()};
        desktop.messages.clear();
        tds.Frame().OnFileSave();
        // A load not read whole asks first, as after a damaged data file.
        ASSERT_EQ(desktop.messages.size(), test.loadWords ? 2u : 1u);
        if (test.loadWords)
            EXPECT_TRUE(desktop.messages[0].text.startsWith(
                "The database was not read whole when it was loaded: these tables were not read "
                "whole: \"AllDocs\"."))
                << desktop.messages[0].text.toStdString();
        const QString text = desktop.messages.back().text;
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("The save is incomplete: these tables could not be read whole:\n  ") +
            test.saveWords))
            << text.toStdString();
        EXPECT_FALSE(text.contains("no content in the database")) << text.toStdString();
        EXPECT_FALSE(text.contains(TdsServer::kPassword));
        const fs::path saved = destination.path().toStdString();
        std::size_t written = 0;
        for (const SampleDocumentDef& document : SampleDocuments()) {
            const fs::path path = saved / document.dirName / document.leafName;
            if (!fs::exists(path)) continue;
            EXPECT_TRUE(FileContent(path) == SampleDocumentContent(document)) << document.leafName;
            ++written;
        }
        EXPECT_LT(written, SampleDocuments().size());
        if (test.someWritten) EXPECT_GT(written, 0u) << text.toStdString();
        // Every document not written is named with the reason.
        if (!test.loadWords)
            EXPECT_TRUE(text.contains(QStringLiteral("its content was not read: ")))
                << text.toStdString();

        // The next Open reads the whole database.
        desktop.messages.clear();
        tds.LoadLive(TdsAdoString(server.Port() ? server : (StartServer(), server)));
        EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
        EXPECT_EQ(GridRows(tds), GridRows(fromFile));
    }
}

namespace {

// Runs the statements on the database, in order and on one connection, each expected to succeed.
void RunStatements(const fs::path& database, const std::vector<std::u16string>& statements) {
    CADODatabase sqlite;
    ASSERT_TRUE(sqlite.Open(SqliteConnectionString(database.string())));
    for (const std::u16string& sql : statements) {
        CADORecordset statement(sqlite);
        EXPECT_TRUE(statement.Open(sql, sqlite.GetConnection(), CADORecordset::openQuery))
            << Utf16ToUtf8(statement.GetLastErrorString());
    }
}

// A copy of the sample's first document named "large.bin", with a content of 17 MiB and 5 bytes
// (its "Size"): numbered blocks of 8 digits, then "tail!". Returns that content.
std::string AddLargeDocument(const fs::path& database) {
    const SampleDocumentDef& first = SampleDocuments().front();
    const std::u16string id = u"'0A0B0C0D-0000-4000-8000-00000000ABCD'";
    const std::u16string source = u"(SELECT Id FROM AllDocs WHERE LeafName = '" +
                                  Utf8ToUtf16(first.leafName) + u"' AND DirName = '" +
                                  Utf8ToUtf16(first.dirName) + u"')";
    constexpr int kBlocks = 2228224;
    const std::u16string content =
        u"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        AsciiToUtf16(std::to_string(kBlocks - 1)) +
        u") SELECT CAST(group_concat(printf('%08d', i), '') || 'tail!' AS BLOB) FROM n)";
    const std::u16string size = AsciiToUtf16(std::to_string(kBlocks * 8 + 5));
    RunStatements(
        database,
        {u"CREATE TEMP TABLE d AS SELECT * FROM AllDocs WHERE Id = " + source,
         u"UPDATE d SET Id = " + id + u", LeafName = 'large.bin', Size = " + size,
         u"INSERT INTO AllDocs SELECT * FROM d",
         u"CREATE TEMP TABLE s AS SELECT * FROM AllDocStreams WHERE Id = " + source + u" LIMIT 1",
         u"UPDATE s SET Id = " + id + u", InternalVersion = 1, Content = " + content,
         u"INSERT INTO AllDocStreams SELECT * FROM s"});
    std::string expected;
    char block[16];
    for (int i = 0; i < kBlocks; ++i) {
        std::snprintf(block, sizeof block, "%08d", i);
        expected += block;
    }
    return expected + "tail!";
}

// The bytes of the contents that Save reads in the streams' rows, those up to 16 MiB.
std::uint64_t SmallContentBytes(const fs::path& database) {
    CADODatabase sqlite;
    EXPECT_TRUE(sqlite.Open(SqliteConnectionString(database.string())));
    CADORecordset sum(sqlite);
    std::u16string text;
    EXPECT_TRUE(sum.Open(u"SELECT CAST(SUM(length(Content)) AS TEXT) AS Total FROM AllDocStreams "
                         u"WHERE length(Content) <= 16777216",
                         sqlite.GetConnection(), CADORecordset::openQuery) &&
                sum.GetFieldValue(u"Total", text));
    return std::stoull(Utf16ToUtf8(text));
}

}  // namespace

// A content above 16 MiB is read by its key in pieces of 8 MiB, never held whole by the driver:
// it is written byte for byte, whatever the letter case of its stored id; a failure in its
// second piece leaves nothing of it and skips it as not read with the server's words, and its
// row gone after the first piece skips it as changed during the save once it is not found when
// it is read again.
TEST_F(SqlServerLoadTest, AContentAbove16MiBIsReadByItsKeyInPieces) {
    const std::string large = AddLargeDocument(Database());
    // The statements whose contents pass a piece's size less one: the small contents' maybe,
    // then each whole piece.
    constexpr std::uint64_t kPiece = 8u << 20;
    const bool smallPass = SmallContentBytes(Database()) > kPiece - 1;
    const std::string secondPiece =
        "Content:" + std::to_string(kPiece - 1) + (smallPass ? ":3" : ":2");
    enum class EOutcome { Whole, ServerFailed, Changed };
    struct Case {
        const char* name;
        std::vector<std::string> options;
        // Run on the database before the case; the change stays for the cases after it.
        std::vector<std::u16string> before;
        EOutcome outcome;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"read whole", {}, {}, EOutcome::Whole, 3},
        {"a lock time-out in its second piece",
         {"--error-in-value", secondPiece},
         {},
         EOutcome::ServerFailed,
         2},
        {"its id stored in lower case",
         {},
         {u"UPDATE AllDocStreams SET Id = lower(Id) WHERE Id IN (SELECT Id FROM AllDocs WHERE "
          u"LeafName = 'large.bin')",
          u"UPDATE AllDocs SET Id = lower(Id) WHERE LeafName = 'large.bin'"},
         EOutcome::Whole,
         3},
        // The queries on the streams: their keys, their contents, the document's keys, then
        // its pieces.
        {"its row gone after its first piece",
         {"--change-after",
          "AllDocStreams:4:DELETE FROM AllDocStreams WHERE Id IN (SELECT Id FROM AllDocs WHERE "
          "LeafName = 'large.bin')"},
         {},
         EOutcome::Changed,
         2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (!test.before.empty()) RunStatements(Database(), test.before);
        TdsServer serving;
        ASSERT_TRUE(serving.Start(Database(), test.options)) << serving.Error();
        LoadedWindow tds;
        desktop.messages.clear();
        tds.LoadLive(TdsAdoString(serving));
        ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
        QTemporaryDir destination;
        desktop.folders = {destination.path()};
        tds.Frame().OnFileSave();
        ASSERT_EQ(desktop.messages.size(), 1u);
        const QString text = desktop.messages[0].text;
        const fs::path saved = destination.path().toStdString();
        const fs::path path = saved / SampleDocuments().front().dirName / "large.bin";
        // The pieces are asked for one by one, by the document's key, in the save (the log goes
        // on from the load and the case before).
        std::string batches = serving.ReceivedBatches();
        batches.erase(0, batches.rfind("SELECT * FROM [AllDocs]"));
        std::size_t pieces = 0;
        for (std::size_t at = 0; (at = batches.find(" SUBSTRING(", at)) != std::string::npos; ++at)
            ++pieces;
        EXPECT_EQ(pieces, test.pieces) << batches;
        if (test.outcome == EOutcome::Whole) {
            EXPECT_TRUE(text.contains(
                QStringLiteral("Documents written: %1 (").arg(SampleDocuments().size() + 1)))
                << text.toStdString();
            ASSERT_TRUE(fs::exists(path));
            EXPECT_EQ(fs::file_size(path), large.size());
            EXPECT_TRUE(FileContent(path) == large);
        } else {
            const bool failed = test.outcome == EOutcome::ServerFailed;
            EXPECT_TRUE(text.startsWith(
                failed ? "The save is incomplete: these tables could not be read whole:\n  "
                         "AllDocStreams: the server answered: "
                       : "The save is incomplete: documents changed or were removed on the "
                         "server during the save: 1\n"))
                << text.toStdString();
            EXPECT_TRUE(text.contains(
                QStringLiteral("Documents written: %1 (").arg(SampleDocuments().size())))
                << text.toStdString();
            EXPECT_FALSE(fs::exists(path));
            QFile summary(destination.filePath("Save summary.txt"));
            ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(summary.readAll())
                            .contains(failed ? "/large.bin: its content was not read: its value "
                                               "could not be read (the server answered: "
                                             : "/large.bin: it changed or was removed on the "
                                               "server during the save (its stream was not "
                                               "there any more)"));
        }
        for (const std::string& file : FilesBelow(saved))
            EXPECT_EQ(file.find(".partial"), std::string::npos) << file;
    }
}
