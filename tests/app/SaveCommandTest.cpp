#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <csignal>
#include <map>
#include <set>

#include "ADORecordset.h"
#include "AppTitle.h"
#include "BannerToolBar.h"
#include "DlgProgress.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "PlivonApp.h"
#include "QtTreeCtrl.h"
#include "SavedDocuments.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SmallFileSystem.h"
#include "SqliteOdbc.h"
#include "TextUtil.h"

namespace {

// Every file below a folder, relative to it, sorted.
QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.Frame().resize(1000, 700);
        window.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Frame()));
    }

    CScriptedDesktop desktop;
    LoadedWindow window;
    QTemporaryDir destination;
};

}  // namespace

TEST_F(SaveCommandTest, WritesEveryDocumentOfTheLoadedSampleAndShowsTheSummary) {
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    ASSERT_TRUE(desktop.messages.empty());
    desktop.folders = {destination.path()};
    window.ClickSave();

    const QStringList files = FilesBelow(destination.path());
    EXPECT_EQ(files.size(), 13);
    EXPECT_TRUE(files.contains("projects/Shared Documents/Alpha/Specifications/Design.pdf"));
    EXPECT_TRUE(files.contains("Save summary.txt"));
    QFile design(destination.filePath("projects/Shared Documents/Alpha/Specifications/Design.pdf"));
    EXPECT_EQ(design.size(), 3 * 1024 * 1024 + 5);
    ASSERT_EQ(desktop.messages.size(), 1u);
    const auto& message = desktop.messages[0];
    EXPECT_EQ(message.caption, ApplicationTitle());
    EXPECT_TRUE(message.text.contains("Documents written: 12 ("));
    EXPECT_TRUE(message.text.contains("Documents skipped: 0"));
    EXPECT_TRUE(message.text.endsWith(QStringLiteral("The summary is saved in \"%1\".")
                                          .arg(destination.filePath("Save summary.txt"))));
    EXPECT_FALSE(window.Frame().IsBusy());
    EXPECT_FALSE(window.Frame().GetProgressDlg().isVisible());
    EXPECT_TRUE(window.Frame().GetSaveAction().isEnabled());
    EXPECT_TRUE(window.Frame().GetTreeCtrl().isEnabled());
    EXPECT_TRUE(SaveScreenshot(window.Frame(), "save-sample"));
}

// Under a file-size limit (ulimit -f) the program is not killed: a document too large to write
// is named as a failed write, like one on a full disk, and leaves nothing behind.
TEST_F(SaveCommandTest, AFileSizeLimitFailsTheWritesItStopsAndSaysSo) {
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    ASSERT_TRUE(desktop.messages.empty());
    desktop.folders = {destination.path()};
    // The signal as the system leaves it to a program, then the program's start.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_DFL);
    { CplivonforsharepointApp app; }
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = 1024 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    window.ClickSave();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    const QStringList files = FilesBelow(destination.path());
    EXPECT_EQ(files.size(), 11);
    EXPECT_FALSE(files.contains("Shared Documents/Archive/Annual Report 2008.pdf"));
    EXPECT_FALSE(files.contains("projects/Shared Documents/Alpha/Specifications/Design.pdf"));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains("Documents written: 10 ("));
    EXPECT_TRUE(desktop.messages[0].text.contains("its file could not be written: 2"));
    QFile summary(destination.filePath("Save summary.txt"));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    EXPECT_TRUE(summary.readAll().contains(
        "projects/Shared Documents/Alpha/Specifications/Design.pdf: its file could not be "
        "written (File too large)"));
}

// Saving into a file system that fills: the closing message names the cause and the folder,
// says Save stopped trying and how many documents it did not try, and why the summary could not
// be saved where it could not. The sample's third document (1.5 MiB) does not fit in 1 MiB; on
// a full disk nothing does.
TEST_F(SaveCommandTest, AFullDiskIsNamedAndEndsTheSave) {
    struct Case {
        const char* name;
        bool filled;
        QString written, notTried;  // lines of the message
        bool summarySaved;
    };
    const Case cases[] = {
        {"room for two documents", false, "Documents written: 2 (",
         "Save stopped trying there: 9 documents were not tried.", true},
        {"full from the start", true, "Documents written: 0 (", " documents were not tried.",
         false},
    };
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallFileSystem disk(1 << 20);
        REQUIRE_SMALL_FILE_SYSTEM(disk);
        if (c.filled) disk.Fill();
        const QString folder = QString::fromStdString(disk.Path().string());
        desktop.folders = {folder};
        desktop.messages.clear();
        window.ClickSave();

        ASSERT_EQ(desktop.messages.size(), 1u);
        const QString& text = desktop.messages[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("The save is incomplete: the disk of \"%1\" is "
                                                 "full (No space left on device).\n")
                                      .arg(folder)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.written)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.notTried)) << text.toStdString();
        EXPECT_TRUE(text.contains("its file could not be written: "));
        EXPECT_FALSE(text.contains("stopped before every document"));
        EXPECT_TRUE(text.endsWith(
            c.summarySaved
                ? QStringLiteral("The summary is saved in \"%1\".")
                      .arg(QDir(folder).filePath("Save summary.txt"))
                : QStringLiteral("The summary could not be saved in \"%1\": No space left on "
                                 "device.")
                      .arg(folder)))
            << text.toStdString();
        EXPECT_FALSE(window.Frame().IsBusy());
        if (!c.filled) EXPECT_TRUE(SaveScreenshot(window.Frame(), "save-full-disk"));
    }
}

// A LOB page of "AllDocStreams" failing its checksum: the load names the table and the page,
// and Save, once the user agrees to save what was read, writes the document and names it in
// its closing message as possibly damaged.
TEST_F(SaveCommandTest, ADocumentReadFromAPageFailingItsChecksumIsWrittenAndNamed) {
    QFile sample(SamplePath("sharepoint-sample-2008.mdf"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    // A byte in the middle of the content of "Design.pdf".
    const auto& documents = SampleDocuments();
    const auto design = std::find_if(documents.begin(), documents.end(),
                                     [](const auto& d) { return d.leafName == "Design.pdf"; });
    ASSERT_NE(design, documents.end());
    const std::string content = SampleDocumentContent(*design);
    const qsizetype at =
        bytes.indexOf(QByteArray::fromStdString(content.substr(content.size() / 2, 64)));
    ASSERT_GE(at, 0);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    const QString damaged = destination.filePath("damaged.mdf");
    QFile copy(damaged);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();

    window.LoadDataFile(damaged, true);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains(
        QStringLiteral("AllDocStreams: some of its pages fail their checksum or were torn in "
                       "writing; their rows were kept; page %1, of its large values, fails its "
                       "checksum.")
            .arg(at / 8192)))
        << desktop.messages[0].text.toStdString();
    const QString saved = destination.filePath("saved");
    QDir().mkpath(saved);
    desktop.folders = {saved};
    desktop.answers = {CDesktop::Yes};
    window.ClickSave();
    ASSERT_EQ(desktop.messages.size(), 3u);
    EXPECT_EQ(FilesBelow(saved).size(), 13);
    EXPECT_TRUE(desktop.messages[2].text.contains(
        "Documents written whose content may be damaged (read from pages that fail their "
        "checks): 1\n    projects/Shared Documents/Alpha/Specifications/Design.pdf\n"))
        << desktop.messages[2].text.toStdString();
}

TEST_F(SaveCommandTest, AnOpticalMediumIsRefusedAndACancelledChooserSavesNothing) {
    window.LoadDataFile(SamplePath("sharepoint-sample-2000.mdf"), false);
    desktop.folders = {destination.path()};
    desktop.opticalFolders = {destination.path()};
    window.ClickSave();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Please appropriate path for saving repaired file(s)");
    EXPECT_TRUE(FilesBelow(destination.path()).isEmpty());

    desktop.folders.clear();  // the chooser is cancelled
    window.ClickSave();
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(FilesBelow(destination.path()).isEmpty());
}

TEST_F(SaveCommandTest, NothingLoadedNothingToSave) {
    desktop.folders = {destination.path()};
    window.ClickSave();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "There is no SharePoint database to save. Open one first.");
    EXPECT_EQ(desktop.folders.size(), 1u);  // no folder was asked for
}

TEST_F(SaveCommandTest, StopAsksThenLeavesOnlyWholeDocumentsAndSaysSo) {
    window.LoadDataFile(SamplePath("sharepoint-sample-2005.mdf"), true);
    CDlgProgress& dialog = window.Frame().GetProgressDlg();
    bool visibleWhileSaving = false;
    // Stop is clicked once the first document is written.
    QObject::connect(&dialog.GetProgressBar(), &QProgressBar::valueChanged, [&](int value) {
        if (value != 1) return;
        visibleWhileSaving = dialog.isVisible() && window.Frame().IsBusy() &&
                             !window.Frame().GetTreeCtrl().isEnabled() &&
                             !window.Frame().GetSaveAction().isEnabled();
        EXPECT_TRUE(SaveScreenshot(dialog, "save-progress"));
        QTest::mouseClick(&dialog.GetStopButton(), Qt::LeftButton);
    });
    desktop.folders = {destination.path()};
    desktop.answers = {CDesktop::Yes};
    window.ClickSave();
    QObject::disconnect(&dialog.GetProgressBar(), nullptr, nullptr, nullptr);

    EXPECT_TRUE(visibleWhileSaving);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[0].text, "Do you really want to stop current process?");
    EXPECT_TRUE(desktop.messages[1].text.startsWith(
        "The save was stopped before every document was written."));
    // The documents queued when Stop came are written whole, and none after them.
    const QStringList files = FilesBelow(destination.path());
    EXPECT_TRUE(files.contains("Shared Documents/Welcome.docx"));
    EXPECT_TRUE(files.contains("Save summary.txt"));
    EXPECT_LT(files.size(), static_cast<int>(SampleDocuments().size()) + 1);
    for (const SampleDocumentDef& document : SampleDocuments()) {
        const QString path = QString::fromStdString(document.dirName + "/" + document.leafName);
        if (files.contains(path))
            EXPECT_EQ(QFileInfo(destination.filePath(path)).size(), document.size)
                << path.toStdString();
    }
    EXPECT_TRUE(desktop.messages[1].text.contains(
        QStringLiteral("Documents written: %1 (").arg(files.size() - 1)));
    EXPECT_FALSE(window.Frame().IsBusy());
    EXPECT_TRUE(window.Frame().GetTreeCtrl().isEnabled());
}

TEST_F(SaveCommandTest, SavesTheDocumentsOfALiveDatabase) {
    REQUIRE_SQLITE_ODBC();
    TempFolder folder;
    const std::u16string connection =
        SqliteConnectionString((folder.Path() / "content.db").string());
    {
        CADODatabase database;
        ASSERT_TRUE(database.Open(connection));
        for (const char16_t* sql :
             {u"CREATE TABLE AllDocs (Id TEXT, DirName TEXT, LeafName TEXT, DocFlags INTEGER, "
              u"TimeLastModified DATETIME)",
              u"CREATE TABLE AllDocStreams (Id TEXT, InternalVersion INTEGER, Content BLOB)",
              u"INSERT INTO AllDocs VALUES ('A', 'sites/hr', 'a.txt', 320, '2010-05-06 07:08:09')",
              u"INSERT INTO AllDocs VALUES ('B', 'sites/hr', 'b.aspx', 320, NULL)",
              u"INSERT INTO AllDocStreams VALUES ('A', 512, X'6F6C64')",
              u"INSERT INTO AllDocStreams VALUES ('A', 1024, X'6E6577')"}) {
            CADORecordset statement(database);
            ASSERT_TRUE(statement.Open(sql, database.GetConnection(), CADORecordset::openQuery))
                << Utf16ToUtf8(statement.GetLastErrorString());
        }
    }
    window.LoadLive(connection);
    desktop.folders = {destination.path()};
    window.ClickSave();

    EXPECT_EQ(FilesBelow(destination.path()), (QStringList{"Save summary.txt", "sites/hr/a.txt"}));
    QFile saved(destination.filePath("sites/hr/a.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "new");
    EXPECT_EQ(saved.fileTime(QFileDevice::FileModificationTime).toUTC(),
              QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9), Qt::UTC));
    ASSERT_FALSE(desktop.messages.empty());
    EXPECT_TRUE(desktop.messages.back().text.contains("no content in the database: 1"));
}

TEST_F(SaveCommandTest, APartialLoadAsksFirstNamingTheTablesNotReadWholeAndSavesOnlyOnYes) {
    // Cut short, the sample keeps its rows but loses the large values at its end.
    QFile sample(SamplePath("sharepoint-sample-2008.mdf"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QString cut = destination.filePath("cut.mdf");
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(sample.read(sample.size() / 2 / 8192 * 8192));
    cutFile.close();
    window.LoadDataFile(cut, true);
    ASSERT_EQ(desktop.messages.size(), 1u);  // what the load could not read
    const QString saved = destination.filePath("saved");
    QDir().mkpath(saved);

    desktop.folders = {saved};
    desktop.answers = {CDesktop::No};
    window.ClickSave();
    ASSERT_EQ(desktop.messages.size(), 2u);
    const CScriptedDesktop::Message question = desktop.messages[1];
    EXPECT_EQ(question.buttons, CDesktop::YesNo);
    // The table with the reason the closing message and the summary give it, once.
    const auto& tables = window.Frame().GetContainer()->GetParseReport().GetTables();
    const auto streams = std::find_if(tables.begin(), tables.end(), [](const auto& table) {
        return table.strTable == u"AllDocStreams";
    });
    ASSERT_NE(streams, tables.end());
    const QString reason = QString::fromStdU16String(streams->strReason);
    const QString tableLine = "  AllDocStreams: " + reason + "\n";
    EXPECT_EQ(question.text.toStdString(),
              ("The data file was not read whole. These tables Save reads could not be read "
               "whole:\n" +
               tableLine + "Save the documents as far as they were read?")
                  .toStdString());
    EXPECT_EQ(desktop.folders.size(), 1u);  // no folder was asked for
    EXPECT_TRUE(FilesBelow(saved).isEmpty());

    desktop.answers = {CDesktop::Yes};
    window.ClickSave();
    ASSERT_EQ(desktop.messages.size(), 4u);
    EXPECT_EQ(desktop.messages[2].text, question.text);
    // The documents read whole are written; those whose content was cut off with the table
    // are named with that reason, not written short.
    EXPECT_EQ(FilesBelow(saved),
              (QStringList{"Save summary.txt", "Shared Documents/Archive/2007/empty.txt",
                           "Shared Documents/Logo.png", "Shared Documents/Welcome.docx",
                           "projects/Shared Documents/Alpha/Specifications/notes.txt"}));
    EXPECT_EQ(QFileInfo(saved + "/Shared Documents/Welcome.docx").size(), 23456);
    const QString summary = desktop.messages[3].text;
    EXPECT_EQ(summary.count(tableLine), 1) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Documents written: 4 (")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("its content was not read: its table was not read whole: 8"))
        << summary.toStdString();
    QFile full(saved + "/Save summary.txt");
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray kept = full.readAll();
    EXPECT_EQ(kept.count(tableLine.toUtf8()), 1);
    EXPECT_TRUE(kept.contains(
        "projects/Shared Documents/Alpha/Specifications/Design.pdf: its content was not read: "
        "its table was not read whole (\"AllDocStreams\")\n"));
}

// Ticks in the two SharePoint trees choose what Save writes: exactly the documents that a click
// on each ticked item lists, each once.
TEST_F(SaveCommandTest, TickedFoldersSaveWhatTheirClicksListEachDocumentOnce) {
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    ASSERT_TRUE(desktop.messages.empty());
    CQtTreeCtrl& tree = window.Frame().GetTreeCtrl();
    using Path = std::vector<std::u16string>;
    const Path sites = {u"SharePoint Actual", u"Contoso Portal"};
    const auto below = [](Path path, std::initializer_list<const char16_t*> more) {
        for (const char16_t* text : more)
            path.push_back(text);
        return path;
    };
    struct Case {
        const char* name;
        std::vector<Path> ticked;  // clicked in this order
    };
    const Case cases[] = {
        {"one folder", {{u"SharePoint", u"Shared Documents", u"Archive"}}},
        {"one list", {below(sites, {u"Human Resources", u"Policies"})}},
        {"one site", {below(sites, {u"Projects"})}},
        {"a folder, then its ancestor",
         {{u"SharePoint", u"projects", u"Shared Documents", u"Alpha", u"Specifications"},
          {u"SharePoint", u"projects"}}},
        {"a site-tree folder, then its ancestor",
         {below(sites, {u"Shared Documents", u"Archive", u"2007"}),
          below(sites, {u"Shared Documents"})}},
        {"the same folder in both trees",
         {{u"SharePoint", u"hr", u"Policies", u"Leave"},
          below(sites, {u"Human Resources", u"Policies", u"Leave"})}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const HTREEITEM root :
             {window.TopLevel(u"SharePoint"), window.TopLevel(u"SharePoint Actual")})
            tree.SetDescendantsCheck(root, false), tree.SetCheck(root, false);
        for (const Path& path : c.ticked) {
            const HTREEITEM item = window.Find(path);
            ASSERT_NE(item, nullptr) << Utf16ToUtf8(path.back());
            window.ClickCheckBox(item);
            ASSERT_TRUE(tree.GetCheck(item));
        }
        // What the clicks on every ticked item list.
        std::multiset<QString> expected;
        std::set<std::u16string> listedOnce;
        std::vector<HTREEITEM> items = {window.TopLevel(u"SharePoint"),
                                        window.TopLevel(u"SharePoint Actual")};
        while (!items.empty()) {
            const HTREEITEM item = items.back();
            items.pop_back();
            for (HTREEITEM child = tree.GetChildItem(item); child;
                 child = tree.GetNextSiblingItem(child))
                items.push_back(child);
            if (!tree.GetCheck(item)) continue;
            window.ClickLabel(item);
            for (const std::u16string& leaf : window.ListColumn(0))
                if (listedOnce.insert(leaf).second)
                    expected.insert(QString::fromStdU16String(leaf));
        }
        ASSERT_FALSE(expected.empty());

        const QString folder = destination.filePath(QString::number(++number));
        QDir().mkpath(folder);
        desktop.folders = {folder};
        desktop.messages.clear();
        window.ClickSave();
        std::multiset<QString> saved;
        for (const QString& file : FilesBelow(folder))
            if (file != "Save summary.txt") saved.insert(QFileInfo(file).fileName());
        EXPECT_EQ(saved, expected);
        ASSERT_EQ(desktop.messages.size(), 1u);
        const QString counts =
            QStringLiteral("The ticked folders were saved: %1 documents.\n").arg(expected.size());
        EXPECT_TRUE(desktop.messages[0].text.startsWith(counts))
            << desktop.messages[0].text.toStdString();
        QFile summary(folder + "/Save summary.txt");
        ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(summary.readAll()).contains(counts));
        if (number == 4) EXPECT_TRUE(SaveScreenshot(window.Frame(), "save-ticked-folders"));
    }

    // Ticks under "Tables" do not count: nothing ticked in the SharePoint trees saves everything.
    for (const HTREEITEM root :
         {window.TopLevel(u"SharePoint"), window.TopLevel(u"SharePoint Actual")})
        tree.SetDescendantsCheck(root, false), tree.SetCheck(root, false);
    window.ClickCheckBox(window.TopLevel(u"Tables"));
    const QString folder = destination.filePath("all");
    QDir().mkpath(folder);
    desktop.folders = {folder};
    desktop.messages.clear();
    window.ClickSave();
    EXPECT_EQ(FilesBelow(folder).size(), 13);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith("Documents in the source: 12\n"));
}

// A folder ticked with the keyboard (Space) saves the same documents as the same folder ticked
// with the mouse: its whole subtree, in the folder tree and in the site tree alike.
TEST_F(SaveCommandTest, AKeyboardTickSavesWhatTheSameMouseTickSaves) {
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    ASSERT_TRUE(desktop.messages.empty());
    CQtTreeCtrl& tree = window.Frame().GetTreeCtrl();
    const std::vector<std::u16string> cases[] = {
        {u"SharePoint", u"projects"},
        {u"SharePoint Actual", u"Contoso Portal", u"Shared Documents"},
    };
    for (const std::vector<std::u16string>& path : cases) {
        SCOPED_TRACE(Utf16ToUtf8(path.back()));
        const HTREEITEM item = window.Find(path);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(tree.GetChildItem(item), nullptr) << "a folder with a subtree";
        std::map<QString, QStringList> saved;
        for (const char* way : {"mouse", "keyboard"}) {
            for (const HTREEITEM root :
                 {window.TopLevel(u"SharePoint"), window.TopLevel(u"SharePoint Actual")})
                tree.SetDescendantsCheck(root, false), tree.SetCheck(root, false);
            if (way == std::string("mouse"))
                window.ClickCheckBox(item);
            else
                window.PressSpaceOn(item);
            ASSERT_TRUE(tree.GetCheck(item));
            const QString folder =
                destination.filePath(QString::fromStdU16String(path.back()) + "-" + way);
            QDir().mkpath(folder);
            desktop.folders = {folder};
            desktop.messages.clear();
            window.ClickSave();
            ASSERT_EQ(desktop.messages.size(), 1u);
            EXPECT_TRUE(desktop.messages[0].text.startsWith("The ticked folders were saved"))
                << desktop.messages[0].text.toStdString();
            saved[way] = FilesBelow(folder);
            saved[way].removeAll("Save summary.txt");
        }
        EXPECT_GT(saved["mouse"].size(), 1);
        EXPECT_EQ(saved["keyboard"], saved["mouse"]);
    }
}
