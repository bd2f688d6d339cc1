#include <gtest/gtest.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include "BannerToolBar.h"
#include "MainFrame.h"
#include "PlivonApp.h"
#include "QtPrinters.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "WembaDockView.h"
#include "WindowManagerDisplay.h"

namespace {

void ForgetWindowState() {
    QSettings settings;
    for (const char* key : {"Workspace/MainWindowGeometry", "Workspace/MainWindowState",
                            "Workspace/MainWindowSplitter"})
        settings.remove(key);
}

// The runs before the one whose window is restored.
struct RestoreCase {
    const char* name;
    // Runs that closed maximised, never restored, before the one restored; -1: the settings of
    // an earlier version's maximised close.
    int earlierRuns;
};
constexpr RestoreCase kRestoreCases[] = {
    {"the first run", 0},
    {"a run after a maximised close", 1},
    {"a run after an earlier version's maximised close", -1},
};

// The placement an earlier version saved at a maximised close after its first run: the
// whole available area as the normal placement (laid out as QWidget::saveGeometry does).
QByteArray MaximisedPlacementFillingTheArea(const QRect& available, int screenWidth) {
    QByteArray placement;
    QDataStream stream(&placement, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << available << available << qint32(0)
           << quint8(Qt::WindowMaximized) << quint8(0) << qint32(screenWidth) << available;
    return placement;
}

// The first window opens maximised, which the offscreen platform does as a window manager
// would: it covers the screen's available area.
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
// puts the frame, title bar included, inside the screen's available area, over most of it.
TEST(WindowStateTest, ARestoredWindowKeepsItsFrameInsideTheAvailableArea) {
    for (const RestoreCase& c : kRestoreCases) {
        SCOPED_TRACE(c.name);
        ForgetWindowState();
        if (c.earlierRuns < 0) {
            const QScreen& display = *QGuiApplication::primaryScreen();
            QSettings().setValue("Workspace/MainWindowGeometry",
                                 MaximisedPlacementFillingTheArea(display.availableGeometry(),
                                                                  display.geometry().width()));
        }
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
        EXPECT_TRUE(available.contains(frame.frameGeometry()))
            << ::testing::PrintToString(frame.frameGeometry());
        EXPECT_LT(frame.frameGeometry().top(), frame.geometry().top()) << "a frame was measured";
        // Most of the area, in its middle.
        EXPECT_GE(frame.width(), available.width() / 2);
        EXPECT_GE(frame.height(), available.height() / 2);
        EXPECT_LE((frame.frameGeometry().center() - available.center()).manhattanLength(), 2);
        EXPECT_TRUE(SaveScreenshot(frame, QStringLiteral("restored-window-%1").arg(c.earlierRuns)));
    }
    ForgetWindowState();
}

// The main window as the program shows it, in a process of its own on a real desktop (the
// window-state probe).
class CProbeWindow {
public:
    explicit CProbeWindow(const CWindowManagerDisplay& display) {
        m_Process.setProcessEnvironment(display.Environment());
        // What goes wrong in the program shows in the test's output.
        m_Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Process.start(QStringLiteral(WINDOW_STATE_PROBE), QStringList{});
    }
    ~CProbeWindow() {
        if (m_Process.state() == QProcess::NotRunning) return;
        m_Process.kill();
        m_Process.waitForFinished(5000);
    }
    // The X window of the main window once it is mapped; 0 when it was not.
    unsigned long WaitForWindow() {
        const QString line = ReadLine();
        return line.startsWith(QStringLiteral("mapped ")) ? line.mid(7).toULong() : 0;
    }
    // A picture of the whole screen, window manager's frame included.
    bool GrabScreen(const QString& name) {
        const QString folder = QStringLiteral(SCREENSHOT_DIR);
        QDir().mkpath(folder);
        m_Process.write(QStringLiteral("grab %1/%2.png\n").arg(folder, name).toLocal8Bit());
        return ReadLine() == QStringLiteral("grabbed");
    }
    // Closes the window as the user does, which saves its state; true when the program ended.
    bool Close() {
        m_Process.write("close\n");
        return m_Process.waitForFinished(kWaitMs) && m_Process.exitCode() == 0;
    }

private:
    static constexpr int kWaitMs = 20000;
    QString ReadLine() {
        const QDeadlineTimer deadline(kWaitMs);
        while (!m_Process.canReadLine() && !deadline.hasExpired() &&
               m_Process.state() != QProcess::NotRunning)
            m_Process.waitForReadyRead(50);
        return QString::fromLocal8Bit(m_Process.readLine()).trimmed();
    }

    QProcess m_Process;
};

// What the window manager reports of the window once it has stopped changing it (the same
// report three times over 200 ms) in the wanted state; false when that did not happen.
bool SettledReport(const CWindowManagerDisplay& display, unsigned long window, bool maximised,
                   CWindowManagerDisplay::CWindowReport& settled) {
    const QDeadlineTimer deadline(20000);
    int sameReports = 0;
    while (!deadline.hasExpired()) {
        CWindowManagerDisplay::CWindowReport report;
        const bool known = display.Report(window, report) && report.maximised == maximised;
        sameReports = known && sameReports > 0 && report.frame == settled.frame ? sameReports + 1
                                                                                : int(known);
        if (known) settled = report;
        if (sameReports == 3) return true;
        QTest::qWait(100);
    }
    return false;
}

// On a desktop with a window manager: the window shown maximised at start, closed and shown
// again, and restored with the window manager's own command, as its restore button does. The
// window manager's frame, title bar and bottom edge included, lies inside the screen.
TEST(WindowStateTest, UnderAWindowManagerTheRestoredFrameLiesInsideTheScreen) {
    const QStringList missing = CWindowManagerDisplay::MissingPrograms();
    if (!missing.isEmpty())
        GTEST_SKIP() << "This desktop lacks " << missing.join(", ").toStdString()
                     << " (scripts/install-deps.sh installs xvfb, openbox, wmctrl and x11-utils)";
    // A machine where no window manager comes up, after fresh starts, cannot show what one
    // does with the window: the test is listed as skipped with what the desktop reported.
    CWindowManagerDisplay display;
    if (!display.Failure().isEmpty())
        GTEST_SKIP() << "No desktop with a window manager started here: "
                     << display.Failure().toStdString();
    const QRect screenArea(QPoint(), CWindowManagerDisplay::kScreenSize);
    for (const RestoreCase& c : kRestoreCases) {
        SCOPED_TRACE(c.name);
        QDir(display.SettingsFolder()).removeRecursively();
        if (c.earlierRuns < 0) {
            // The file the program's organisation and application names give its settings.
            QSettings settings(
                display.SettingsFolder() +
                    "/plivon for SharePoint Server1/Plivon for SharePoint Server.conf",
                QSettings::IniFormat);
            settings.setValue("Workspace/MainWindowGeometry",
                              MaximisedPlacementFillingTheArea(screenArea, screenArea.width()));
        }
        CWindowManagerDisplay::CWindowReport report;
        for (int run = 0; run < c.earlierRuns; ++run) {
            CProbeWindow earlier(display);
            const unsigned long window = earlier.WaitForWindow();
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(SettledReport(display, window, true, report));
            ASSERT_TRUE(earlier.Close());
        }
        CProbeWindow probe(display);
        const unsigned long window = probe.WaitForWindow();
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(SettledReport(display, window, true, report)) << "not maximised at start";
        EXPECT_EQ(report.frame, screenArea);
        ASSERT_TRUE(display.Restore(window));
        ASSERT_TRUE(SettledReport(display, window, false, report)) << "not restored";
        EXPECT_TRUE(screenArea.contains(report.frame)) << ::testing::PrintToString(report.frame);
        EXPECT_GE(report.frame.height(), screenArea.height() / 2);
        EXPECT_TRUE(probe.GrabScreen(
            QStringLiteral("restored-under-window-manager-%1").arg(c.earlierRuns + 1)));
        EXPECT_TRUE(probe.Close());
    }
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
