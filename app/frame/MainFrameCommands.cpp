// The main window's help, home page, looks, about box, progress counts and closing.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <ctime>

#include "AboutDlg.h"
#include "AppLook.h"
#include "AppTitle.h"
#include "BannerToolBar.h"
#include "Desktop.h"
#include "DlgProgress.h"
#include "MainFrame.h"
#include "PregressStatus.h"

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(5);
// Polls between two readings of the clock: a few microseconds of parsing, and at most about a
// millisecond where a poll follows each document or row.
constexpr unsigned kPollsPerClockReading = 64;

// The engine polls between the columns of every row, tens of millions of times in a large
// file: a coarse clock costs a few nanoseconds a reading where the precise one costs tens, and
// its ticks of a few milliseconds are fine enough to space the event processing.
std::chrono::nanoseconds CoarseNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
const char* const kHomePageKey = "HomePage";
// The Office 2007 colours in use, process-wide as the visual manager's: a look outside 210 to
// 218 keeps them.
unsigned g_nOffice2007Look = kDefaultLook;

QString HelpTopicPage(int topic) {
    switch (topic) {
        case 560:
            return QStringLiteral("choosing-a-source.html");
        case 561:
            return QStringLiteral("data-file.html");
        case 563:
            return QStringLiteral("sql-server-login.html");
        default:
            return QStringLiteral("Plivon for SharePoint Server.html");
    }
}

}  // namespace

QString CMainFrame::GetHelpFilePath() const {
    return m_strHelpFolder + HelpTopicPage(0);
}

QString CMainFrame::GetHomePage() const {
    return QSettings()
        .value(kHomePageKey, m_strHelpFolder + QStringLiteral("homepage.html"))
        .toString();
}

bool CMainFrame::HelpFileExists() {
    if (QFileInfo::exists(GetHelpFilePath())) return true;
    ShowMessage(HelpTopicPage(0) + QStringLiteral(" file not exist, please reinstall software "));
    return false;
}

void CMainFrame::OnSoftwareHelp() {
    if (HelpFileExists()) OpenOrReport(this, GetHelpFilePath());
}

int CMainFrame::OnShowHelpTopic(int topic) {
    if (HelpFileExists()) OpenOrReport(this, m_strHelpFolder + HelpTopicPage(topic));
    return 1;
}

void CMainFrame::OnSoftwareHomepage() {
    OpenOrReport(this, GetHomePage());
}

void CMainFrame::OnAppAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    const CDesktop::Answer answer = CDesktop::Get().MessageBox(
        this, QStringLiteral("Are you sure , you want to close this application?"),
        ApplicationTitle(), CDesktop::YesNo, CDesktop::NoIcon);
    if (answer != CDesktop::Yes) return;
    if (m_bBusy) {
        ShowMessage(QStringLiteral("Please stop the current process."));
        return;
    }
    SaveWindowState();
    // The user has chosen to quit: a home page the desktop cannot open now is not worth a
    // message on the way out (the Help menu's command still says so).
    CDesktop::Get().Open(GetHomePage());
    event->accept();
}

void CMainFrame::CreateLookActions() {
    static const std::pair<unsigned, const char*> kLooks[] = {
        {210, "Windows 2000"},
        {211, "Office XP"},
        {212, "Windows XP"},
        {213, "Office 2003"},
        {214, "Visual Studio 2005"},
        {215, "Office 2007 (&Blue Style)"},
        {216, "Office 2007 (B&lack Style)"},
        {217, "Office 2007 (&Silver Style)"},
        {218, "Office 2007 (&Aqua Style)"},
    };
    m_pLooks = new QActionGroup(this);
    m_pLooks->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const auto& [look, text] : kLooks) {
        QAction* action = m_pLooks->addAction(QString::fromUtf8(text));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, look] { OnApplicationLook(look); });
        m_LookActions[look] = action;
    }
}

QAction* CMainFrame::GetLookAction(unsigned look) const {
    const auto found = m_LookActions.find(look);
    return found == m_LookActions.end() ? nullptr : found->second;
}

void CMainFrame::OnApplicationLook(unsigned look) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_nAppLook = look;
    const CAppLookStyle style = AppLookStyle(look, g_nOffice2007Look);
    if (look >= 215 && look <= kLastLook) g_nOffice2007Look = look;
    ApplyAppLookStyle(style);
    m_pToolBar->SetBannerShown(style.bBanner);
    for (const auto& [id, action] : m_LookActions)
        action->setChecked(id == look);
    QSettings().setValue(kApplicationLookKey, look);
    QApplication::restoreOverrideCursor();
}

// The bars' context menu stands in for the toolbar customisation: it shows or hides the
// toolbar and the "Document List" pane, and offers the looks.
QMenu* CMainFrame::createPopupMenu() {
    QMenu* menu = QMainWindow::createPopupMenu();
    if (!menu) menu = new QMenu(this);
    menu->addSeparator();
    QMenu* looks = menu->addMenu(QStringLiteral("Application Look"));
    looks->addActions(m_pLooks->actions());
    return menu;
}

QString CMainFrame::CountsText() {
    const std::pair<const char*, int> lines[] = {
        {"Table Count : ", CPregressStatus::GetTableCount()},
        {"Record Count : ", CPregressStatus::GetRecordsCount()},
        {"Views Count : ", CPregressStatus::GetViewsCount()},
        {"Stored Procedures Count : ", CPregressStatus::GetSPCount()},
        {"Rules Count : ", CPregressStatus::GetRulesCount()},
        {"Triggers Count : ", CPregressStatus::GetTriggersCount()},
        {"Defaults Count : ", CPregressStatus::GetDefaultsCount()},
        {"User Functions Count : ", CPregressStatus::GetUserFunctionCount()},
    };
    QString text;
    for (const auto& [label, count] : lines)
        text += QString::fromLatin1(label) + QString::number(count) + QStringLiteral("\r\n");
    return text;
}

void CMainFrame::OnTimer() {
    m_pProgressDlg->SetText(CountsText());
}

bool CMainFrame::PumpMessages(int, void* context) {
    auto* frame = static_cast<CMainFrame*>(context);
    // Polls come nanoseconds apart in the parse: even the coarse clock is read only at every
    // kPollsPerClockReading-th.
    if (++frame->m_nPollsUnclocked < kPollsPerClockReading) return frame->m_bStop;
    frame->m_nPollsUnclocked = 0;
    frame->ProcessEventsWhenDue();
    return frame->m_bStop;
}

void CMainFrame::ProcessEventsWhenDue() {
    if (CoarseNow() - m_LastPump < kPumpInterval) return;
    QCoreApplication::processEvents();
    m_LastPump = CoarseNow();
}
