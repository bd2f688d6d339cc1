/*
 * Checks how the main window reacts when the scripted desktop refuses to open a file. The help
 * command, the home page command and the wizard's link each show one OK-only message naming the
 * file's native path. Closing the application opens the home page without reporting a failure, and
 * saving the HTML report names the report both in the status bar and in the failure message. Each
 * test builds its own CScriptedDesktop with openSucceeds false, then reads messages and opened
 * from it and scripts answers and folders on it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "LoadedWindow.h"
#include "MYBCGPURLLinkButton.h"
#include "MainFrame.h"
#include "QtPrinters.h"
#include "ScriptedDesktop.h"
#include "SourceWizard.h"
#include "WembaDockView.h"

namespace {

const QString kHelpFolder = QStringLiteral(PROJECT_ROOT "/res/help/");

// Native separators make the expected text match the path as the frame reports it on the running
// platform.
QString CannotOpen(const QString& path) {
    return QStringLiteral("The desktop has no application to open \"%1\".")
        .arg(QDir::toNativeSeparators(path));
}

// Every place that hands a file to the desktop says so, with the file's full path, when the
// desktop has no application for it.
TEST(DesktopOpenFailureTest, HelpPagesHomePageAndTheWizardsLinksNameTheFileThatDidNotOpen) {
    // With no HomePage setting the home page is the help folder's homepage.html, as the expected
    // list below shows.
    QSettings().remove("HomePage");
    CScriptedDesktop desktop;
    desktop.openSucceeds = false;
    CMainFrame frame;
    frame.SetHelpFolder(kHelpFolder);
    frame.show();

    frame.GetHelpAction().trigger();
    frame.GetHomepageAction().trigger();
    const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
    wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    // findChild returns the first link button on the wizard's current page, which opens the
    // source-choosing help page.
    QTest::mouseClick(wizard->currentPage()->findChild<CMYBCGPURLLinkButton*>(), Qt::LeftButton);

    // Messages must come in the same order as the three triggers above.
    const QStringList expected = {CannotOpen(kHelpFolder + "Plivon for SharePoint Server.html"),
                                  CannotOpen(kHelpFolder + "homepage.html"),
                                  CannotOpen(kHelpFolder + "choosing-a-source.html")};
    QStringList shown;
    for (const auto& message : desktop.messages) {
        shown << message.text;
        EXPECT_EQ(message.buttons, CDesktop::OkOnly);
        EXPECT_EQ(message.caption, "Plivon for SharePoint Server");
    }
    EXPECT_EQ(shown, expected);

    // A page opened fine says nothing.
    desktop.openSucceeds = true;
    desktop.messages.clear();
    frame.GetHelpAction().trigger();
    EXPECT_TRUE(desktop.messages.empty());
}

// The user has chosen to quit: a home page that does not open at close closes quietly, by the
// window's close box and by Exit alike, while the home page command still names it.
TEST(DesktopOpenFailureTest, TheHomePageAtCloseClosesQuietlyWhenItCannotBeOpened) {
    QSettings().remove("HomePage");
    // Each way of quitting reports whether the frame closed; Exit's trigger returns nothing, so
    // visibility stands in for the result.
    const std::pair<const char*, std::function<bool(CMainFrame&)>> exits[] = {
        {"the close box", [](CMainFrame& frame) { return frame.close(); }},
        {"Exit",
         [](CMainFrame& frame) {
             frame.GetExitAction().trigger();
             return !frame.isVisible();
         }},
    };
    for (const auto& [way, exit] : exits) {
        SCOPED_TRACE(way);
        CScriptedDesktop desktop;
        desktop.openSucceeds = false;
        CMainFrame frame;
        frame.SetHelpFolder(kHelpFolder);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // Answering Yes to the confirmation leaves it as the only message, even though the home
        // page open is attempted and fails.
        desktop.answers = {CDesktop::Yes};
        EXPECT_TRUE(exit(frame));
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, "Are you sure , you want to close this application?");
        EXPECT_EQ(desktop.opened, QStringList{kHelpFolder + "homepage.html"});
    }

    // A fresh frame that is never shown, used only for the home page command, which does report
    // the failure.
    CScriptedDesktop desktop;
    desktop.openSucceeds = false;
    CMainFrame frame;
    frame.SetHelpFolder(kHelpFolder);
    frame.GetHomepageAction().trigger();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, CannotOpen(kHelpFolder + "homepage.html"));
    // An address that is not a file is named as it stands.
    QSettings().setValue("HomePage", "https://example.org/plivon");
    frame.GetHomepageAction().trigger();
    EXPECT_EQ(desktop.messages.back().text, CannotOpen("https://example.org/plivon"));
    // Removes the setting so that later tests start from the default home page.
    QSettings().remove("HomePage");
}

TEST(DesktopOpenFailureTest, SaveInHtmlNamesTheReportInTheStatusBarAndWhenItCannotBeOpened) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    window.Frame().show();
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    QTemporaryDir folder;
    // The report is written into the folder supplied through desktop.folders, which the temporary
    // directory removes afterwards.
    desktop.folders = {folder.path()};
    desktop.openSucceeds = false;
    CWembaDockView& pane = window.Frame().GetDocumentListPane();
    auto* toolBar = pane.findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    // Clicks the toolbar's button for the action instead of triggering the action directly.
    QTest::mouseClick(toolBar->widgetForAction(&pane.SaveHtmlAction()), Qt::LeftButton);

    const QString report = folder.filePath("SharePointHtmlReport.html");
    EXPECT_EQ(desktop.opened, QStringList{report});
    // The status bar names the saved report even though opening it failed.
    EXPECT_EQ(window.Frame().GetStatusText(),
              QStringLiteral("The Document List is saved in \"%1\".")
                  .arg(QDir::toNativeSeparators(report)));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, CannotOpen(report));
}

}  // namespace
