#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <set>
#include "WembaDockView.h"

#include "AboutDlg.h"
#include "BannerToolBar.h"
#include "MYBCGPURLLinkButton.h"
#include "MainFrame.h"
#include "PlivonApp.h"
#include "QtTreeCtrl.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SourceWizard.h"

namespace {

const QString kHelpFolder = QStringLiteral(PROJECT_ROOT "/res/help/");

TEST(MainWindowTest, StartsMaximisedAndAsksForTheSourceWizardOnce) {
    QSettings().clear();
    CScriptedDesktop desktop;
    CplivonforsharepointApp app;
    int wizardRuns = 0;
    bool maximisedWhenAsked = false;
    app.m_RunSourceWizard = [&](CMainFrame& frame) {
        ++wizardRuns;
        maximisedWhenAsked = frame.isMaximized() && frame.isVisible();
        return CSourceChoice{};
    };
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.GetMainWnd();
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_TRUE(maximisedWhenAsked);
    EXPECT_EQ(frame.windowTitle(), "Plivon for SharePoint Server");
    // A cancelled wizard leaves an empty, idle window.
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_TRUE(frame.GetOpenAction().isEnabled());
    EXPECT_EQ(frame.GetTreeCtrl().GetChildItem(TVI_ROOT), nullptr);
    EXPECT_EQ(frame.GetDocumentListPane().windowTitle(), "Document List");
    EXPECT_EQ(frame.dockWidgetArea(&frame.GetDocumentListPane()), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(desktop.messages.empty());
    QTest::qWait(50);
    EXPECT_TRUE(SaveScreenshot(frame, "main-window"));

    // Ctrl+O opens the wizard again.
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(wizardRuns, 2);
}

TEST(MainWindowTest, CommandsCarryTheirPromptsAndTooltips) {
    CMainFrame frame;
    EXPECT_EQ(frame.GetOpenAction().text(), "&Open...");
    EXPECT_EQ(frame.GetOpenAction().statusTip(), "Select SharePoint Database");
    EXPECT_EQ(frame.GetSaveAction().text(), "&Save...");
    EXPECT_EQ(frame.GetSaveAction().statusTip(), "Save SharePoint Database ");
    EXPECT_EQ(frame.GetSaveAction().toolTip(), "Save(Ctrl+S)");
    EXPECT_EQ(frame.GetHelpAction().statusTip(), "Display software help");
    EXPECT_EQ(frame.GetHomepageAction().toolTip(), "Visit Software Homepage (Ctrl+W)");
    EXPECT_EQ(frame.GetExitAction().statusTip(), "Closes Plivon for SharePoint Server");
    EXPECT_EQ(frame.GetToolBar().windowTitle(), "Standard");
}

TEST(MainWindowTest, OpenAndSaveAreDisabledWhileBusyAndTheirCommandsDoNothing) {
    // Save with nothing loaded only says so.
    CScriptedDesktop desktop;
    int wizardRuns = 0;
    CMainFrame frame([&](CMainFrame&) {
        ++wizardRuns;
        return CSourceChoice{};
    });
    int saves = 0;
    QObject::connect(&frame, &CMainFrame::saveRequested, [&] { ++saves; });
    frame.SetBusy(true);
    EXPECT_FALSE(frame.GetOpenAction().isEnabled());
    EXPECT_FALSE(frame.GetSaveAction().isEnabled());
    frame.OnFileOpen();
    EXPECT_EQ(wizardRuns, 0);
    frame.SetBusy(false);
    EXPECT_TRUE(frame.GetSaveAction().isEnabled());
    frame.GetSaveAction().trigger();
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "There is no SharePoint database to save. Open one first.");
}

TEST(MainWindowTest, CloseAsksFirstAndNoKeepsTheWindow) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    frame.show();
    desktop.answers = {CDesktop::No};
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Are you sure , you want to close this application?");
    EXPECT_EQ(desktop.messages[0].buttons, CDesktop::YesNo);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(MainWindowTest, CloseWhileBusyAsksToStopTheProcessFirst) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    frame.show();
    frame.SetBusy(true);
    desktop.answers = {CDesktop::Yes};
    frame.GetExitAction().trigger();
    EXPECT_TRUE(frame.isVisible());
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].text, "Please stop the current process.");
    EXPECT_EQ(desktop.messages[1].buttons, CDesktop::OkOnly);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(MainWindowTest, CloseWhenIdleOpensTheHomePageAndCloses) {
    QSettings().remove("HomePage");
    CScriptedDesktop desktop;
    CMainFrame frame;
    frame.SetHelpFolder(kHelpFolder);
    frame.show();
    desktop.answers = {CDesktop::Yes};
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(desktop.opened, QStringList{kHelpFolder + "homepage.html"});
    EXPECT_TRUE(QFileInfo::exists(desktop.opened.value(0)));

    // The home page is a setting.
    QSettings().setValue("HomePage", "https://example.org/plivon");
    CMainFrame second;
    second.GetHomepageAction().trigger();
    EXPECT_EQ(desktop.opened.last(), "https://example.org/plivon");
    QSettings().remove("HomePage");
}

TEST(MainWindowTest, HelpOpensItsPagesOrSaysTheHelpFileIsMissing) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    frame.SetHelpFolder(QStringLiteral(PROJECT_ROOT "/no-such-folder/"));
    frame.GetHelpAction().trigger();
    EXPECT_EQ(frame.OnShowHelpTopic(561), 1);
    ASSERT_EQ(desktop.messages.size(), 2u);
    for (const auto& message : desktop.messages)
        EXPECT_EQ(message.text,
                  "Plivon for SharePoint Server.html file not exist, please reinstall software ");
    EXPECT_TRUE(desktop.opened.isEmpty());

    frame.SetHelpFolder(kHelpFolder);
    frame.GetHelpAction().trigger();
    for (const int topic : {560, 561, 563})
        EXPECT_EQ(frame.OnShowHelpTopic(topic), 1);
    const QStringList expected = {
        kHelpFolder + "Plivon for SharePoint Server.html", kHelpFolder + "choosing-a-source.html",
        kHelpFolder + "data-file.html", kHelpFolder + "sql-server-login.html"};
    EXPECT_EQ(desktop.opened, expected);
    for (const QString& page : desktop.opened)
        EXPECT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    EXPECT_EQ(desktop.messages.size(), 2u);
}

// The window's own wizard asks the window for help: a help link opens its topic's page.
TEST(MainWindowTest, TheWizardsHelpLinksOpenTheWindowsHelpPages) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    frame.SetHelpFolder(kHelpFolder);
    const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
    wizard->show();
    auto* link = wizard->currentPage()->findChild<CMYBCGPURLLinkButton*>();
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QStringList{kHelpFolder + "choosing-a-source.html"});
}

TEST(MainWindowTest, ShowingANullTreeItemDoesNothing) {
    CMainFrame frame;
    EXPECT_EQ(frame.OnShowTreeItem(nullptr, false), 0);
    EXPECT_FALSE(frame.IsBusy());
}

TEST(MainWindowTest, ApplicationLookDefaultsTo215AndIsWrittenBack) {
    QSettings().remove("Workspace/ApplicationLook");
    CMainFrame frame;
    EXPECT_EQ(frame.GetApplicationLook(), 215u);
    EXPECT_EQ(QSettings().value("Workspace/ApplicationLook").toUInt(), 215u);
    EXPECT_TRUE(frame.GetLookAction(215)->isChecked());
    EXPECT_TRUE(frame.GetToolBar().IsBannerShown());
    EXPECT_TRUE(SaveScreenshot(frame.GetToolBar(), "toolbar-banner"));
}

TEST(MainWindowTest, EveryLookHasItsOwnStyleAndCarriesTheRadioMark) {
    CMainFrame frame;
    std::set<QRgb> windowColours;
    for (unsigned look = 210; look <= 218; ++look) {
        frame.GetLookAction(look)->trigger();
        EXPECT_EQ(frame.GetApplicationLook(), look);
        EXPECT_EQ(QSettings().value("Workspace/ApplicationLook").toUInt(), look);
        for (unsigned other = 210; other <= 218; ++other)
            EXPECT_EQ(frame.GetLookAction(other)->isChecked(), other == look) << look << other;
        windowColours.insert(QApplication::palette().color(QPalette::Window).rgb());
        // Only the program's own manner paints the banner.
        EXPECT_EQ(frame.GetToolBar().IsBannerShown(), look >= 215) << look;
    }
    EXPECT_EQ(windowColours.size(), 9u);
    frame.OnApplicationLook(215);
}

TEST(MainWindowTest, AStoredLookOutsideTheRangeKeepsTheOffice2007ColoursAndIsWrittenBack) {
    {
        CMainFrame frame;
        frame.OnApplicationLook(217);
    }
    const QRgb silver = QApplication::palette().color(QPalette::Window).rgb();
    QSettings().setValue("Workspace/ApplicationLook", 999);
    CMainFrame frame;
    EXPECT_EQ(frame.GetApplicationLook(), 999u);
    EXPECT_EQ(QSettings().value("Workspace/ApplicationLook").toUInt(), 999u);
    for (unsigned look = 210; look <= 218; ++look)
        EXPECT_FALSE(frame.GetLookAction(look)->isChecked());
    EXPECT_TRUE(frame.GetToolBar().IsBannerShown());
    // The Office 2007 colours in use (silver, from the look applied before) stay.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb(), silver);
    frame.OnApplicationLook(215);
    QSettings().remove("Workspace/ApplicationLook");
}

TEST(MainWindowTest, BannerPlacementFollowsTheToolbarWidth) {
    struct Case {
        int width;
        QRect strip;
        QRect picture;
    };
    const Case cases[] = {
        {400, QRect(0, -11, 400, 71), QRect()},
        {450, QRect(0, -11, -50, 71), QRect(-50, -11, 500, 71)},
        {499, QRect(0, -11, -1, 71), QRect(-1, -11, 500, 71)},
        {500, QRect(0, -11, 0, 71), QRect(0, -11, 500, 71)},
        {800, QRect(0, -11, 300, 71), QRect(300, -11, 500, 71)},
    };
    for (const Case& c : cases) {
        const CBannerPlacement place = PlaceBanner(c.width, 60);
        EXPECT_EQ(place.strip, c.strip) << c.width;
        EXPECT_EQ(place.picture, c.picture) << c.width;
    }
}

}  // namespace

namespace {

TEST(MainWindowTest, TheAboutBoxShowsTheProgramsName) {
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About Plivon for SharePoint Server");
    about.show();
    EXPECT_TRUE(SaveScreenshot(about, "about-box"));
}

}  // namespace
