#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <set>

#include "DlgProgress.h"
#include "LoadedWindow.h"
#include "PregressStatus.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SharePointSample.h"
#include "WembaDockView.h"

namespace {

constexpr int kDocuments = 20000;
const QString kTreesPhase = QStringLiteral("Building the SharePoint folder and site trees...");
const QString kListingPhase = QStringLiteral("Listing the documents...");
const QString kListedPrefix = QStringLiteral("Documents listed: ");

// The last line of the progress dialog's text: the phase of the load after the parse.
QString PhaseLine(const CDlgProgress& dialog) {
    return dialog.GetText().split(QStringLiteral("\r\n")).last();
}

// A desktop that notes, with each message, whether the window was still loading.
class LoadWatchingDesktop : public CScriptedDesktop {
public:
    Answer MessageBox(QWidget* parent, const QString& text, const QString& caption, Buttons buttons,
                      Icon icon) override {
        if (m_Watch) m_Watch();
        return CScriptedDesktop::MessageBox(parent, text, caption, buttons, icon);
    }
    std::function<void()> m_Watch;
};

// A generated content database large enough that each phase of a load takes a while.
class LoadProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pFolder = new QTemporaryDir;
        mdfw::WriteLargeSharePoint(mdfw::MdfFormat::Sql2008, LargeFile().toStdString(), kDocuments,
                                   100);
    }
    static void TearDownTestSuite() { delete s_pFolder; }
    static QString LargeFile() { return s_pFolder->filePath("large.mdf"); }

    void SetUp() override {
        window.Frame().resize(1000, 700);
        window.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Frame()));
    }
    CDlgProgress& Dialog() { return window.Frame().GetProgressDlg(); }
    int GridRows() { return window.Frame().GetDocumentListPane().Grid().rowCount(); }
    int AllGridRows() {
        window.Frame().GetDocumentListPane().Grid().Flush();
        return GridRows();
    }

    static inline QTemporaryDir* s_pFolder = nullptr;
    LoadWatchingDesktop desktop;
    LoadedWindow window;
};

// A timer that only fires when the load lets events through sees the dialog in each phase
// after the parse: the bar busy (moving), the text naming the phase and counting documents.
TEST_F(LoadProgressTest, TheTreeAndDocumentListPhasesShowTheWorkGoingOn) {
    int treeSamples = 0;
    int listingSamples = 0;
    std::set<QString> counts;
    bool barBusy = true;
    QTimer sampler;
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!Dialog().isVisible()) return;
        const QString phase = PhaseLine(Dialog());
        const bool building = phase == kTreesPhase;
        const bool listing = phase == kListingPhase || phase.startsWith(kListedPrefix);
        if (!building && !listing) return;
        barBusy = barBusy && Dialog().GetProgressBar().maximum() == 0;
        if (building && treeSamples++ == 0)
            EXPECT_TRUE(SaveScreenshot(Dialog(), "progress-dialog-trees"));
        if (listing) ++listingSamples;
        if (phase.startsWith(kListedPrefix) && counts.insert(phase).second && counts.size() == 2)
            EXPECT_TRUE(SaveScreenshot(Dialog(), "progress-dialog-document-list"));
    });
    sampler.start();
    window.LoadDataFile(LargeFile(), true);
    sampler.stop();

    EXPECT_GE(treeSamples, 2);
    EXPECT_GE(listingSamples, 2);
    // The documents are counted as they reach the grid.
    EXPECT_GE(counts.size(), 2u);
    EXPECT_TRUE(barBusy);
    EXPECT_EQ(AllGridRows(), kDocuments);
    EXPECT_TRUE(desktop.messages.empty());
}

// The window manager's close request reaches the window in the middle of each phase of a load
// and is answered there; the load then goes on to its end.
TEST_F(LoadProgressTest, ACloseRequestDuringEachPhaseIsAnsweredAtOnce) {
    const char* const phases[] = {"parse", "trees", "document list"};
    for (const char* phaseName : phases) {
        SCOPED_TRACE(phaseName);
        const std::string phase = phaseName;
        desktop.messages.clear();
        bool requested = false;
        struct Answer {
            bool busy;
            int gridRows;
            int state;
        };
        std::vector<Answer> answers;
        desktop.m_Watch = [&] {
            answers.push_back({window.Frame().IsBusy(), GridRows(), CPregressStatus::GetState()});
        };
        QTimer requester;
        requester.setInterval(1);
        QObject::connect(&requester, &QTimer::timeout, [&] {
            if (requested || !Dialog().isVisible()) return;
            const QString line = PhaseLine(Dialog());
            const bool now = phase == "parse"   ? CPregressStatus::GetState() == 1
                             : phase == "trees" ? line == kTreesPhase
                                                : line.startsWith(kListedPrefix);
            if (!now) return;
            requested = true;
            // Delivered here, while the load lets events through in the phase, as the window
            // manager's request would be: a request posted now could wait for the next such
            // visit, and a short phase may have none.
            QCloseEvent close;
            QCoreApplication::sendEvent(window.Frame().windowHandle(), &close);
        });
        requester.start();
        desktop.answers = {CDesktop::Yes};
        window.LoadDataFile(LargeFile(), true);
        requester.stop();
        desktop.m_Watch = nullptr;

        ASSERT_TRUE(requested);
        ASSERT_EQ(desktop.messages.size(), 2u);
        EXPECT_EQ(desktop.messages[0].text, "Are you sure , you want to close this application?");
        EXPECT_EQ(desktop.messages[1].text, "Please stop the current process.");
        for (const Answer& answer : answers) {
            EXPECT_TRUE(answer.busy);
            EXPECT_LT(answer.gridRows, kDocuments);
        }
        EXPECT_TRUE(window.Frame().isVisible());
        EXPECT_EQ(AllGridRows(), kDocuments);
    }
}

}  // namespace

namespace {

// Save's dialog counts the documents as they are written, against the total.
TEST(SaveProgressTest, TheProgressDialogCountsTheDocumentsWrittenOfTheTotal) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    window.Frame().show();
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    CDlgProgress& dialog = window.Frame().GetProgressDlg();
    QStringList texts;
    // Connected before the window's own counting: each step sees the text of the step before.
    QObject::connect(&dialog.GetProgressBar(), &QProgressBar::valueChanged, [&](int done) {
        texts << dialog.GetText();
        if (done == 3) EXPECT_TRUE(SaveScreenshot(dialog, "save-progress-counts"));
    });
    QTemporaryDir destination;
    desktop.folders = {destination.path()};
    window.Frame().GetSaveAction().trigger();
    QObject::disconnect(&dialog.GetProgressBar(), nullptr, nullptr, nullptr);
    texts << dialog.GetText();

    ASSERT_GE(texts.size(), 2);
    const int total = dialog.GetProgressBar().maximum();
    EXPECT_GT(total, 1);
    for (int done = 1; done <= total; ++done)
        EXPECT_TRUE(
            texts.contains(QStringLiteral("Please wait while current process finish...\r\n\r\n"
                                          "Documents written: %1 of %2")
                               .arg(done)
                               .arg(total)))
            << done;
}

}  // namespace
