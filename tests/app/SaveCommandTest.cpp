#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "ADORecordset.h"
#include "AppTitle.h"
#include "BannerToolBar.h"
#include "DlgProgress.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "QtTreeCtrl.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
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
    // Save, as the user starts it: the toolbar's button.
    void ClickSave() {
        QWidget* button =
            window.Frame().GetToolBar().widgetForAction(&window.Frame().GetSaveAction());
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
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
    ClickSave();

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

TEST_F(SaveCommandTest, AnOpticalMediumIsRefusedAndACancelledChooserSavesNothing) {
    window.LoadDataFile(SamplePath("sharepoint-sample-2000.mdf"), false);
    desktop.folders = {destination.path()};
    desktop.opticalFolders = {destination.path()};
    ClickSave();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Please appropriate path for saving repaired file(s)");
    EXPECT_TRUE(FilesBelow(destination.path()).isEmpty());

    desktop.folders.clear();  // the chooser is cancelled
    ClickSave();
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(FilesBelow(destination.path()).isEmpty());
}

TEST_F(SaveCommandTest, NothingLoadedNothingToSave) {
    desktop.folders = {destination.path()};
    ClickSave();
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
    ClickSave();
    QObject::disconnect(&dialog.GetProgressBar(), nullptr, nullptr, nullptr);

    EXPECT_TRUE(visibleWhileSaving);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[0].text, "Do you really want to stop current process?");
    EXPECT_TRUE(desktop.messages[1].text.startsWith(
        "The save was stopped before every document was written."));
    const QStringList files = FilesBelow(destination.path());
    EXPECT_EQ(files, (QStringList{"Save summary.txt", "Shared Documents/Welcome.docx"}));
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
    ClickSave();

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
    ClickSave();
    ASSERT_EQ(desktop.messages.size(), 2u);
    const CScriptedDesktop::Message question = desktop.messages[1];
    EXPECT_EQ(question.buttons, CDesktop::YesNo);
    EXPECT_EQ(question.text.toStdString(),
              "The data file was not read whole. These tables Save reads were not read whole: "
              "\"AllDocStreams\".\nSave the documents as far as they were read?");
    EXPECT_EQ(desktop.folders.size(), 1u);  // no folder was asked for
    EXPECT_TRUE(FilesBelow(saved).isEmpty());

    desktop.answers = {CDesktop::Yes};
    ClickSave();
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
    EXPECT_TRUE(summary.contains("Documents written: 4 (")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("its content was not read: its table was not read whole: 8"))
        << summary.toStdString();
    QFile full(saved + "/Save summary.txt");
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    EXPECT_TRUE(full.readAll().contains(
        "projects/Shared Documents/Alpha/Specifications/Design.pdf: its content was not read: "
        "its table was not read whole (\"AllDocStreams\")\n"));
}
