#include <gtest/gtest.h>

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "DlgListFillProgress.h"
#include "DlgProgress.h"
#include "LoadedWindow.h"
#include "PregressStatus.h"
#include "QtTreeCtrl.h"
#include "ScriptedDesktop.h"
#include "SharePointSample.h"
#include "SortMFCListCtrl.h"
#include "TreeItemModel.h"
#include "WembaDockView.h"

namespace {

constexpr int kDocuments = 20000;

// A generated content database large enough that a stop lands in the middle of the work.
class StopLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pFolder = new QTemporaryDir;
        const auto summary = mdfw::WriteLargeSharePoint(mdfw::MdfFormat::Sql2008,
                                                        LargeFile().toStdString(), kDocuments, 100);
        s_nAllDocsRows = static_cast<int>(summary.allDocsRows);
    }
    static void TearDownTestSuite() { delete s_pFolder; }
    static QString LargeFile() { return s_pFolder->filePath("large.mdf"); }

    void SetUp() override {
        window.Frame().resize(1000, 700);
        window.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Frame()));
    }
    bool ViewsEmpty() {
        window.Frame().GetDocumentListPane().Grid().Flush();
        return window.Frame().GetTreeCtrl().GetChildItem(TVI_ROOT) == nullptr &&
               window.Frame().GetListCtrl().GetItemCount() == 0 &&
               window.Frame().GetDocumentListPane().Grid().rowCount() == 0;
    }

    static inline QTemporaryDir* s_pFolder = nullptr;
    static inline int s_nAllDocsRows = 0;
    CScriptedDesktop desktop;
    LoadedWindow window;
};

TEST_F(StopLoadTest, StopDuringTheParseAsksThenClearsTheViewsAndLeavesTheProgramReady) {
    CDlgProgress& dialog = window.Frame().GetProgressDlg();
    int clicks = 0;
    bool visibleAfterNo = false;
    // Stop is clicked while the engine reads the tables' rows: first answered No, then Yes.
    QObject::connect(&dialog.GetProgressBar(), &QProgressBar::valueChanged, [&](int) {
        if (CPregressStatus::GetState() != 1 || clicks == 2) return;
        ++clicks;
        QTest::mouseClick(&dialog.GetStopButton(), Qt::LeftButton);
        if (clicks == 1) visibleAfterNo = dialog.isVisible() && !window.Frame().IsStopRequested();
    });
    desktop.answers = {CDesktop::No, CDesktop::Yes};
    window.LoadDataFile(LargeFile(), true);
    QObject::disconnect(&dialog.GetProgressBar(), nullptr, nullptr, nullptr);

    ASSERT_EQ(clicks, 2);
    EXPECT_TRUE(visibleAfterNo);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(ViewsEmpty());
    ASSERT_EQ(desktop.messages.size(), 3u);
    EXPECT_EQ(desktop.messages[0].text, "Do you really want to stop current process?");
    EXPECT_EQ(desktop.messages[2].text, "User aborted the process");
    EXPECT_FALSE(window.Frame().IsBusy());
    EXPECT_TRUE(window.Frame().GetOpenAction().isEnabled());
    EXPECT_TRUE(window.Frame().GetTreeCtrl().isEnabled());

    // The next Open loads, into the same working folder emptied first.
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    EXPECT_EQ(desktop.messages.size(), 3u);
    EXPECT_NE(window.TopLevel(u"SharePoint Actual"), nullptr);
    window.Frame().GetDocumentListPane().Grid().Flush();
    EXPECT_EQ(window.Frame().GetDocumentListPane().Grid().rowCount(), 12);
}

// The phases of a data file's load.
enum class ELoadPhase { Parse, Trees, DocumentList };

// Clicks Stop once the load is in the phase. An event posted to itself again each time it is
// handled comes round at every pump of the load, so each phase is seen while it runs.
class StopInPhase : public QObject {
public:
    StopInPhase(CMainFrame& frame, ELoadPhase phase) : m_Frame(frame), m_Phase(phase) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    bool Clicked() const { return m_bClicked; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (m_bClicked) return true;
        if (InPhase()) {
            m_bClicked = true;
            QTest::mouseClick(&m_Frame.GetProgressDlg().GetStopButton(), Qt::LeftButton);
        } else {
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        }
        return true;
    }

private:
    bool InPhase() {
        const bool held =
            static_cast<const CTreeItemModel*>(m_Frame.GetTreeCtrl().model())->IsHeld();
        switch (m_Phase) {
            case ELoadPhase::Parse:
                return CPregressStatus::GetState() == 1;
            case ELoadPhase::Trees:
                return held;
            case ELoadPhase::DocumentList:
                return !held && m_Frame.GetProgressDlg().isVisible() &&
                       m_Frame.GetTreeCtrl().GetChildItem(TVI_ROOT) != nullptr;
        }
        return false;
    }

    CMainFrame& m_Frame;
    ELoadPhase m_Phase;
    bool m_bClicked = false;
};

TEST_F(StopLoadTest, AfterAStopInAnyPhaseOfTheLoadThereIsNothingToSave) {
    QTemporaryDir destination;
    for (const ELoadPhase phase :
         {ELoadPhase::Parse, ELoadPhase::Trees, ELoadPhase::DocumentList}) {
        SCOPED_TRACE(static_cast<int>(phase));
        desktop.messages.clear();
        {
            StopInPhase stop(window.Frame(), phase);
            window.LoadDataFile(LargeFile(), true);
            ASSERT_TRUE(stop.Clicked());
        }
        ASSERT_EQ(desktop.messages.size(), 2u);
        EXPECT_EQ(desktop.messages[1].text, "User aborted the process");
        EXPECT_TRUE(ViewsEmpty());

        desktop.folders = {destination.path()};
        window.Frame().GetSaveAction().trigger();
        ASSERT_EQ(desktop.messages.size(), 3u);
        EXPECT_EQ(desktop.messages[2].text,
                  "There is no SharePoint database to save. Open one first.");
        EXPECT_EQ(desktop.folders.size(), 1u);  // no folder was asked for
        EXPECT_TRUE(QDir(destination.path()).isEmpty());
    }
    // A load that runs to its end can be saved again.
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    desktop.messages.clear();
    window.Frame().GetSaveAction().trigger();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains("Documents written: 12 ("));
}

TEST_F(StopLoadTest, CancelDuringAListFillingKeepsTheRowsListedSoFar) {
    window.LoadDataFile(LargeFile(), true);
    ASSERT_TRUE(desktop.messages.empty());
    CSortMFCListCtrl& list = window.Frame().GetListCtrl();
    CDlgListFillProgress& dialog = window.Frame().GetListFillDlg();
    int shownWhenCancelled = 0;
    // Cancel is clicked as soon as the first rows show.
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] {
        if (shownWhenCancelled || !dialog.isVisible()) return;
        shownWhenCancelled = list.model()->rowCount();
        QTest::mouseClick(&dialog.GetCancelButton(), Qt::LeftButton);
    });
    window.ClickLabel(window.Find({u"Tables", u"AllDocs"}));
    QObject::disconnect(list.model(), nullptr, nullptr, nullptr);

    ASSERT_GT(shownWhenCancelled, 0);
    EXPECT_GE(list.GetItemCount(), shownWhenCancelled);
    EXPECT_LT(list.GetItemCount(), s_nAllDocsRows);
    EXPECT_EQ(list.model()->rowCount(), list.GetItemCount());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(window.Frame().IsBusy());

    // A filling after the cancel runs to its end.
    window.ClickLabel(window.Find({u"Tables", u"AllDocs"}));
    EXPECT_EQ(list.GetItemCount(), s_nAllDocsRows);
}

}  // namespace
