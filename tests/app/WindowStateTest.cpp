#include <gtest/gtest.h>

#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include "BannerToolBar.h"
#include "MainFrame.h"
#include "PlivonApp.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "WembaDockView.h"

namespace {

void ForgetWindowState() {
    QSettings settings;
    for (const char* key : {"Workspace/MainWindowGeometry", "Workspace/MainWindowState",
                            "Workspace/MainWindowSplitter"})
        settings.remove(key);
}

// The offscreen platform maximises nothing, as a desktop without a window manager: the first
// window still covers the screen's available area.
TEST(WindowStateTest, TheFirstWindowFillsTheScreensAvailableArea) {
    ForgetWindowState();
    CScriptedDesktop desktop;
    CplivonforsharepointApp app;
    app.m_RunSourceWizard = [](CMainFrame&) { return CSourceChoice{}; };
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.GetMainWnd();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QRect available = frame.screen()->availableGeometry();
    EXPECT_EQ(frame.frameGeometry().size(), available.size());
    EXPECT_TRUE(available.contains(frame.frameGeometry()));
    // The toolbar's buttons stay clear of the banner's picture.
    const CBannerPlacement banner =
        PlaceBanner(frame.GetToolBar().width(), frame.GetToolBar().height());
    EXPECT_GE(banner.picture.left(), frame.GetToolBar().childrenRect().right());
    EXPECT_TRUE(SaveScreenshot(frame, "first-window"));
}

// "Restore" on the maximised window of the first run, and of a later run that kept its state,
// puts the frame, title bar included, inside the screen's available area, filling it.
TEST(WindowStateTest, ARestoredWindowKeepsItsFrameInsideTheAvailableArea) {
    struct Case {
        const char* name;
        // Runs that closed maximised, never restored, before the one restored.
        int earlierRuns;
    };
    for (const Case& c : {Case{"the first run", 0}, Case{"a run after a maximised close", 1}}) {
        SCOPED_TRACE(c.name);
        ForgetWindowState();
        CScriptedDesktop desktop;
        for (int run = 0; run < c.earlierRuns; ++run) {
            CMainFrame earlier;
            earlier.ShowWithSavedState();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&earlier));
            desktop.answers = {CDesktop::Yes};
            ASSERT_TRUE(earlier.close());
        }
        CMainFrame frame;
        frame.ShowWithSavedState();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        ASSERT_TRUE(frame.isMaximized());
        frame.showNormal();
        QTest::qWait(20);
        const QRect available = frame.screen()->availableGeometry();
        EXPECT_FALSE(frame.isMaximized());
        EXPECT_EQ(frame.frameGeometry(), available);
        EXPECT_LT(frame.frameGeometry().top(), frame.geometry().top()) << "a frame was measured";
        EXPECT_TRUE(SaveScreenshot(frame, QStringLiteral("restored-window-%1").arg(c.earlierRuns)));
    }
    ForgetWindowState();
}

TEST(WindowStateTest, PlacementSplitterToolBarAndPaneComeBackAfterAClose) {
    ForgetWindowState();
    CScriptedDesktop desktop;
    const QRect placement(30, 40, 700, 500);
    QList<int> paneWidths;
    {
        CMainFrame frame;
        frame.ShowWithSavedState();
        frame.showNormal();
        frame.setGeometry(placement);
        auto* splitter = frame.findChild<QSplitter*>();
        ASSERT_NE(splitter, nullptr);
        splitter->setSizes({320, 380});
        frame.GetToolBar().hide();
        frame.GetDocumentListPane().hide();
        QTest::qWait(20);
        paneWidths = splitter->sizes();
        desktop.answers = {CDesktop::Yes};
        ASSERT_TRUE(frame.close());
    }
    CMainFrame frame;
    frame.ShowWithSavedState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(frame.geometry(), placement);
    EXPECT_EQ(frame.findChild<QSplitter*>()->sizes(), paneWidths);
    EXPECT_GT(paneWidths.value(0), 300);
    EXPECT_FALSE(frame.GetToolBar().isVisible());
    EXPECT_FALSE(frame.GetDocumentListPane().isVisible());

    // A window that was not closed keeps what the last close saved.
    frame.GetToolBar().show();
    {
        CMainFrame next;
        next.ShowWithSavedState();
        EXPECT_FALSE(next.GetToolBar().isVisible());
    }
    ForgetWindowState();
}

}  // namespace
