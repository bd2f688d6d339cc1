#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <deque>

#include "DlgListFillProgress.h"
#include "DlgProgress.h"
#include "MainFrame.h"
#include "PregressStatus.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"

namespace {

void SetCounters(int tables, int records, int views, int procedures, int rules, int triggers,
                 int defaults, int functions) {
    CPregressStatus::SetTableCount(tables);
    CPregressStatus::SetRecordsCount(records);
    CPregressStatus::SetViewsCount(views);
    CPregressStatus::SetSPCount(procedures);
    CPregressStatus::SetRulesCount(rules);
    CPregressStatus::SetTriggersCount(triggers);
    CPregressStatus::SetDefaultsCount(defaults);
    CPregressStatus::SetUserFunctionCount(functions);
}

TEST(ProgressDialogsTest, CountsTextHasEightLinesFromTheCounters) {
    SetCounters(0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(CMainFrame::CountsText(),
              "Table Count : 0\r\nRecord Count : 0\r\nViews Count : 0\r\n"
              "Stored Procedures Count : 0\r\nRules Count : 0\r\nTriggers Count : 0\r\n"
              "Defaults Count : 0\r\nUser Functions Count : 0\r\n");

    SetCounters(12, 1234567, 3, 45, 6, 7, 8, 9);
    CMainFrame frame;
    frame.OnTimer();
    EXPECT_EQ(frame.GetProgressDlg().GetText(),
              "Table Count : 12\r\nRecord Count : 1234567\r\nViews Count : 3\r\n"
              "Stored Procedures Count : 45\r\nRules Count : 6\r\nTriggers Count : 7\r\n"
              "Defaults Count : 8\r\nUser Functions Count : 9\r\n");
    CDlgProgress& dialog = frame.GetProgressDlg();
    EXPECT_EQ(dialog.windowTitle(), " Please wait while the current process finishes\u2026.");
    dialog.show();
    EXPECT_TRUE(SaveScreenshot(dialog, "progress-dialog"));
    SetCounters(0, 0, 0, 0, 0, 0, 0, 0);
}

TEST(ProgressDialogsTest, StopAnsweredNoGoesOnAndYesStopsTheWork) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    CDlgProgress& dialog = frame.GetProgressDlg();
    dialog.show();

    desktop.answers = {CDesktop::No};
    QTest::mouseClick(&dialog.GetStopButton(), Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Do you really want to stop current process?");
    EXPECT_EQ(desktop.messages[0].buttons, CDesktop::YesNo);
    EXPECT_EQ(desktop.messages[0].icon, CDesktop::NoIcon);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(CMainFrame::PumpMessages(0, &frame));

    desktop.answers = {CDesktop::Yes};
    QTest::mouseClick(&dialog.GetStopButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(frame.IsStopRequested());
    EXPECT_TRUE(CMainFrame::PumpMessages(0, &frame));
}

TEST(ProgressDialogsTest, TheCloseBoxAsksTheSameQuestionAsStop) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    CDlgProgress& dialog = frame.GetProgressDlg();
    dialog.show();
    desktop.answers = {CDesktop::No};
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    desktop.answers = {CDesktop::Yes};
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].text, "Do you really want to stop current process?");
    EXPECT_TRUE(frame.IsStopRequested());
}

TEST(ProgressDialogsTest, CancelOfTheListFillingStopsWithoutAQuestion) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    CDlgListFillProgress& dialog = frame.GetListFillDlg();
    EXPECT_EQ(dialog.windowTitle(), "Please Wait..");
    dialog.show();
    QTest::qWait(200);
    EXPECT_TRUE(SaveScreenshot(dialog, "list-fill-dialog"));
    QTest::mouseClick(&dialog.GetCancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(frame.IsStopRequested());
    EXPECT_TRUE(desktop.messages.empty());
}

// The button, Escape and the close box are one way out of either dialog: the load's asks first
// and stays on No, the list filling's stops at once.
TEST(ProgressDialogsTest, TheButtonEscapeAndTheCloseBoxStopAlike) {
    enum class Way { Button, Escape, CloseBox };
    const struct {
        const char* name;
        bool load;  // the load's dialog, or the list filling's
        Way way;
        std::deque<CDesktop::Answer> answers;
        bool stops;
    } cases[] = {
        {"load, Stop, Yes", true, Way::Button, {CDesktop::Yes}, true},
        {"load, Escape, No", true, Way::Escape, {CDesktop::No}, false},
        {"load, Escape, Yes", true, Way::Escape, {CDesktop::Yes}, true},
        {"load, close box, No", true, Way::CloseBox, {CDesktop::No}, false},
        {"list, Cancel", false, Way::Button, {}, true},
        {"list, Escape", false, Way::Escape, {}, true},
        {"list, close box", false, Way::CloseBox, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedDesktop desktop;
        desktop.answers = c.answers;
        CMainFrame frame;
        QDialog& dialog =
            c.load ? static_cast<QDialog&>(frame.GetProgressDlg()) : frame.GetListFillDlg();
        QPushButton& button = c.load ? frame.GetProgressDlg().GetStopButton()
                                     : frame.GetListFillDlg().GetCancelButton();
        dialog.show();
        switch (c.way) {
            case Way::Button:
                QTest::mouseClick(&button, Qt::LeftButton);
                break;
            case Way::Escape:
                QTest::keyClick(&dialog, Qt::Key_Escape);
                break;
            case Way::CloseBox:
                dialog.close();
                break;
        }
        EXPECT_EQ(frame.IsStopRequested(), c.stops);
        EXPECT_EQ(dialog.isVisible(), !c.stops);
        EXPECT_EQ(desktop.messages.size(), c.answers.size());
    }
}

}  // namespace
