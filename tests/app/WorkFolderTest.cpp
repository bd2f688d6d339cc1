#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "LoadedWindow.h"
#include "ScriptedDesktop.h"
#include "WembaDockView.h"

namespace {

bool WriteStray(const QString& folder) {
    QFile stray(folder + "stray.bin");
    return stray.open(QIODevice::WriteOnly) && stray.write("x") == 1;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

TEST(WorkFolderTest, EachDataFileLoadEmptiesThePreviousWorkingFolderAndExitRemovesIt) {
    CScriptedDesktop desktop;
    QTemporaryDir temp;
    const QString first = temp.filePath("one/TorTempData/");
    const QString second = temp.filePath("two/TorTempData/");
    auto window = std::make_unique<LoadedWindow>();
    window->LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true, first);
    EXPECT_EQ(Entries(first), QStringList{"MERVALSQL"});
    EXPECT_FALSE(Entries(first + "MERVALSQL").isEmpty());
    EXPECT_EQ(window->Frame().GetWorkFolder(), first.toStdU16String());

    // The same folder again: emptied before the new parse writes into it.
    ASSERT_TRUE(WriteStray(first));
    window->LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true, first);
    EXPECT_EQ(Entries(first), QStringList{"MERVALSQL"});

    // A new folder: the earlier one stays as an empty folder.
    window->LoadDataFile(SamplePath("sharepoint-sample-2000.mdf"), false, second);
    EXPECT_TRUE(QDir(first).exists());
    EXPECT_TRUE(Entries(first).isEmpty());
    EXPECT_EQ(Entries(second), QStringList{"MERVALSQL"});

    window.reset();
    EXPECT_FALSE(QDir(second).exists());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST(WorkFolderTest, TheWindowThatLoadsGivesTheEngineItsOwnWorkingFolder) {
    CScriptedDesktop desktop;
    QTemporaryDir temp;
    LoadedWindow loading;
    LoadedWindow other;
    loading.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true,
                         temp.filePath("TorTempData/"));
    EXPECT_FALSE(Entries(temp.filePath("TorTempData/MERVALSQL")).isEmpty());
    EXPECT_TRUE(other.Frame().GetWorkFolder().empty());
}

TEST(WorkFolderTest, AFolderOfTheUsersOwnIsNeverEmptied) {
    CScriptedDesktop desktop;
    QTemporaryDir temp;
    const QString own = temp.filePath("Documents/");
    QDir().mkpath(own);
    ASSERT_TRUE(WriteStray(own));
    {
        LoadedWindow window;
        window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true, own);
        window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true, own);
    }
    EXPECT_TRUE(QFile::exists(own + "stray.bin"));
}

}  // namespace

namespace {

TEST(LoadFrameTest, ACancelledWizardChangesNothingAndAClosedPaneComesBackWithTheNextLoad) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    CMainFrame& frame = window.Frame();
    frame.show();
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    const auto before = window.Dump(TVI_ROOT);

    const SourceWizardRunner finishing = frame.m_RunSourceWizard;
    frame.m_RunSourceWizard = [](CMainFrame&) { return CSourceChoice{}; };
    frame.OnFileOpen();
    frame.m_RunSourceWizard = finishing;
    EXPECT_EQ(window.Dump(TVI_ROOT), before);
    EXPECT_EQ(frame.GetSourceMode(), 1);

    frame.GetDocumentListPane().close();
    ASSERT_FALSE(frame.GetDocumentListPane().isVisible());
    window.LoadDataFile(SamplePath("sharepoint-sample-2005.mdf"), true);
    EXPECT_TRUE(frame.GetDocumentListPane().isVisible());
    EXPECT_EQ(frame.dockWidgetArea(&frame.GetDocumentListPane()), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
