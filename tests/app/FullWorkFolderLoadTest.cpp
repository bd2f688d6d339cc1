#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "BannerToolBar.h"
#include "LoadedWindow.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SmallFileSystem.h"

namespace {

struct FullFolderCase {
    const char* name;
    const char* sample;
    bool version2005;
    bool filled;  // nothing fits from the start
    // The lines of the message after the folder's own.
    QStringList lines;
};

}  // namespace

// A working folder on a file system that fills during the load: the message names the folder
// and the system's words first and says that this is no damage in the data file; a table cut
// short by it says so, with no row count against the catalog's, and a catalog that could not be
// written is not called damaged or unreadable. 2 MiB hold the sample's catalog and small tables,
// not its largest documents' contents.
TEST(FullWorkFolderLoadTest, AFullWorkingFolderIsToldApartFromDamageInTheFile) {
    const FullFolderCase cases[] = {
        {"room for the catalog",
         "sharepoint-sample-2008.mdf",
         true,
         false,
         {"These tables of \"%1\" could not be read whole:",
          "AllDocStreams: its rows could not all be written to the working folder, which is "
          "full.",
          "The window shows what could be read."}},
        {"full from the start (2005/2008)",
         "sharepoint-sample-2008.mdf",
         true,
         true,
         {"The data file \"%1\" could not be read: its list of tables could not all be written "
          "to the working folder, so no table was read."}},
        {"full from the start (2000)",
         "sharepoint-sample-2000.mdf",
         false,
         true,
         {"The data file \"%1\" could not be read: its list of tables could not all be written "
          "to the working folder, so no table was read."}},
    };
    for (const FullFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window, which empties its working folder when it goes, goes before the disk.
        SmallFileSystem disk(2 << 20);
        REQUIRE_SMALL_FILE_SYSTEM(disk);
        CScriptedDesktop desktop;
        LoadedWindow window;
        if (c.filled) disk.Fill();
        const QString workFolder =
            QDir(QString::fromStdString(disk.Path().string())).filePath("TorTempData/");
        const QString sample = SamplePath(c.sample);
        window.LoadDataFile(sample, c.version2005, workFolder);

        ASSERT_EQ(desktop.messages.size(), 1u);
        QStringList expected{
            QStringLiteral("The working folder \"%1\" is full (No space left on device): what "
                           "was read from \"%2\" could not all be written to it. That is no "
                           "damage in the data file: free some space there, or choose another "
                           "working folder, and open the file again.")
                .arg(workFolder, sample)};
        for (const QString& line : c.lines)
            expected << (line.contains("%1") ? line.arg(sample) : line);
        EXPECT_EQ(desktop.messages[0].text, expected.join('\n'));
        EXPECT_EQ(window.Frame().GetStatusText(),
                  "The working folder is full: this file could not be read whole into it.");
        if (!c.filled) {
            EXPECT_TRUE(SaveScreenshot(window.Frame(), "load-full-work-folder"));
            continue;
        }

        // Save then finds no "AllDocs": at once, with no question, it sends the user back to
        // the working folder, not to unnamed tables of a damaged catalog.
        QTemporaryDir destination;
        desktop.folders = {destination.path()};
        desktop.answers = {CDesktop::Yes};
        window.ClickSave();
        ASSERT_EQ(desktop.messages.size(), 2u);
        EXPECT_EQ(desktop.folders.size(), 1u);
        const QString closing = desktop.messages.back().text;
        EXPECT_TRUE(closing.startsWith("No document can be saved.\n")) << closing.toStdString();
        EXPECT_TRUE(
            closing.endsWith("the working folder was full when it was loaded; free some "
                             "space there, or choose another working folder, and open "
                             "the file again."))
            << closing.toStdString();
        EXPECT_FALSE(closing.contains("RecTab##")) << closing.toStdString();
    }
}
