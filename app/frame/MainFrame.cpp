#include "MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QWindow>

#include "AppLook.h"
#include "AppTitle.h"
#include "BannerToolBar.h"
#include "Desktop.h"
#include "DlgListFillProgress.h"
#include "DlgProgress.h"
#include "FileIconList.h"
#include "FileManager.h"
#include "SourceWizard.h"
#include "TormeshLeftTreeView.h"
#include "TormeshRightListView.h"
#include "TreePaths.h"
#include "WembaDockView.h"
#include "WorkFolder.h"

namespace {

constexpr int kCountsIntervalMs = 100;
constexpr int kInitialPaneWidth = 200;
constexpr double kNormalShareOfScreen = 0.8;
const QString kIdleText = QStringLiteral("Ready");
// Where the window's placement and its bars' state are kept, beside the look.
const char* const kGeometryKey = "Workspace/MainWindowGeometry";
const char* const kStateKey = "Workspace/MainWindowState";
const char* const kSplitterKey = "Workspace/MainWindowSplitter";

// An action with its command prompt (status bar) and tooltip, as "prompt\ntooltip".
QAction* MakeAction(QObject* owner, const QString& text, const QString& promptAndTip,
                    const QString& icon = {}) {
    auto* action = new QAction(text, owner);
    const QStringList parts = promptAndTip.split('\n');
    action->setStatusTip(parts.value(0));
    action->setToolTip(parts.value(1).remove('&'));
    if (!icon.isEmpty()) action->setIcon(QIcon(icon));
    return action;
}

// Where a maximised window goes when the user restores it, unless it has a placement of its
// own: most of the screen's available area, centred. Filling the area would leave the window
// manager no room for its frame, which would push the title bar or the bottom edge, with the
// status bar, off the screen.
QRect NormalPlacement(const QScreen& display) {
    const QRect available = display.availableGeometry();
    QRect placement(QPoint(), available.size() * kNormalShareOfScreen);
    placement.moveCenter(available.center());
    return placement;
}

// Whether a window placed there leaves room in the screen's available area for the frame
// around it: a window as wide or as high as the area can never show its frame whole.
bool LeavesRoomForFrame(const QRect& placement, const QScreen& display) {
    const QSize available = display.availableGeometry().size();
    return placement.width() < available.width() && placement.height() < available.height();
}

}  // namespace

std::unique_ptr<CSourceWizard> MakeSourceWizard(CMainFrame& frame) {
    return MakeSourceWizard(&frame, [&frame](int topic) { frame.OnShowHelpTopic(topic); });
}

CSourceChoice RunSourceWizard(CMainFrame& frame) {
    return RunSourceWizard(&frame, [&frame](int topic) { frame.OnShowHelpTopic(topic); });
}

CMainFrame::CMainFrame(SourceWizardRunner runSourceWizard)
    : m_RunSourceWizard(runSourceWizard ? std::move(runSourceWizard)
                                        : [](CMainFrame& frame) { return RunSourceWizard(frame); }),
      m_nAppLook(QSettings().value(kApplicationLookKey, kDefaultLook).toUInt()),
      m_strHelpFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/help/")) {
    setWindowTitle(ApplicationTitle());
    setWindowIcon(QIcon(QStringLiteral(":/images/app-icon.png")));

    CreateActions();
    connect(this, &CMainFrame::saveRequested, this, &CMainFrame::OnFileSave);
    CreateMenus();
    CreateToolBar();
    CreateLookActions();
    OnApplicationLook(m_nAppLook);

    m_pStatusText = new QLabel(kIdleText, this);
    statusBar()->addWidget(m_pStatusText, 1);

    m_pProgressDlg = new CDlgProgress(this);
    m_pListFillDlg = new CDlgListFillProgress(this);
    m_pProgressBar = std::make_unique<CProgressBarAdapter>(m_pProgressDlg->GetProgressBar());
    m_pProgressBar2 = std::make_unique<CProgressBarAdapter>(m_pProgressDlg->GetSecondProgressBar());
    connect(m_pProgressDlg, &CDlgProgress::stopRequested, this, [this] { OnStopProcess(); });
    connect(m_pListFillDlg, &CDlgListFillProgress::stopRequested, this,
            [this] { OnStopProcess(); });
    m_CountsTimer.setInterval(kCountsIntervalMs);
    connect(&m_CountsTimer, &QTimer::timeout, this, &CMainFrame::OnTimer);

    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("Splitter"));
    m_pTreeView = new CTormeshLeftTreeView(m_pSplitter);
    m_pListView = new CTormeshRightListView(m_pSplitter);
    m_pSplitter->addWidget(m_pTreeView);
    m_pSplitter->addWidget(m_pListView);
    m_pSplitter->setSizes({kInitialPaneWidth, 4 * kInitialPaneWidth});
    setCentralWidget(m_pSplitter);
    connect(&GetTreeCtrl(), &CQtTreeCtrl::itemLabelClicked, this,
            [this](HTREEITEM item) { OnShowTreeItem(item, false); });

    m_pDocumentList = new CWembaDockView(this);
    m_pDocumentList->setAllowedAreas(Qt::BottomDockWidgetArea);
    m_pDocumentList->SetImageList(
        [](int index) { return index < 0 ? QIcon() : CFileIconList::System().Icon(index); });
    m_pDocumentList->Grid().SetLinkTree(&GetTreeCtrl());
    connect(m_pDocumentList, &CWembaDockView::treeItemLinkClicked, this,
            [this](HTREEITEM item) { OnShowTreeItem(item, true); });
    connect(&m_pDocumentList->Grid(), &CDocumentGridModel::rowsGathered, this, [this] {
        if (m_bListingDocuments) OnDocumentsListed();
    });
    connect(m_pDocumentList, &CWembaDockView::htmlReportSaved, this, [this](const QString& path) {
        SetStatusText(QStringLiteral("The Document List is saved in \"%1\".")
                          .arg(QDir::toNativeSeparators(path)));
    });
    addDockWidget(Qt::BottomDockWidgetArea, m_pDocumentList);
}

CMainFrame::~CMainFrame() {
    if (m_pContainer) {
        if (IsOwnWorkFolder(m_strWorkFolder)) DeleteFolderTree(m_strWorkFolder);
        m_pContainer.reset();
    }
    CFileManager::SetWorkFolderProvider({});
    m_pProgressDlg->hide();
    m_pListFillDlg->hide();
}

void CMainFrame::CreateActions() {
    m_pOpen = MakeAction(this, QStringLiteral("&Open..."),
                         QStringLiteral("Select SharePoint Database\n&Open"),
                         QStringLiteral(":/images/toolbar-open.png"));
    m_pOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_pOpen, &QAction::triggered, this, &CMainFrame::OnFileOpen);

    m_pSave = MakeAction(this, QStringLiteral("&Save..."),
                         QStringLiteral("Save SharePoint Database \n&Save(Ctrl+S)"),
                         QStringLiteral(":/images/toolbar-save.png"));
    m_pSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_pSave, &QAction::triggered, this, [this] {
        if (!m_bBusy) emit saveRequested();
    });

    m_pExit = MakeAction(this, QStringLiteral("E&xit"),
                         QStringLiteral("Closes Plivon for SharePoint Server\nExit"));
    connect(m_pExit, &QAction::triggered, this, &QWidget::close);

    m_pHelp = MakeAction(this, QStringLiteral("Software Help"),
                         QStringLiteral("Display software help\n&Help (Ctrl+H)"),
                         QStringLiteral(":/images/toolbar-help.png"));
    m_pHelp->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_H), QKeySequence(Qt::Key_F1)});
    connect(m_pHelp, &QAction::triggered, this, &CMainFrame::OnSoftwareHelp);

    m_pHomepage = MakeAction(this, QStringLiteral("Software Homepage"),
                             QStringLiteral("Visit Software Homepage\n&Visit Software Homepage "
                                            "(Ctrl+W)"),
                             QStringLiteral(":/images/toolbar-home.png"));
    m_pHomepage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_pHomepage, &QAction::triggered, this, &CMainFrame::OnSoftwareHomepage);

    m_pAbout = MakeAction(this, QStringLiteral("&About Plivon for SharePoint Server..."),
                          QStringLiteral("Display program information\nAbout"));
    connect(m_pAbout, &QAction::triggered, this, &CMainFrame::OnAppAbout);
}

void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(m_pOpen);
    file->addAction(m_pSave);
    file->addSeparator();
    file->addAction(m_pExit);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(m_pHelp);
    help->addAction(m_pHomepage);
    help->addAction(m_pAbout);
}

void CMainFrame::CreateToolBar() {
    m_pToolBar = new CBannerToolBar(QStringLiteral("Standard"), this);
    m_pToolBar->setObjectName(QStringLiteral("Standard"));
    m_pToolBar->setMovable(false);
    m_pToolBar->setIconSize(QSize(48, 48));
    m_pToolBar->addAction(m_pOpen);
    m_pToolBar->addAction(m_pSave);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pHelp);
    m_pToolBar->addAction(m_pHomepage);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

void CMainFrame::ShowWithSavedState() {
    const QSettings settings;
    if (restoreGeometry(settings.value(kGeometryKey).toByteArray())) {
        restoreState(settings.value(kStateKey).toByteArray());
        // A window kept maximised since the first run of an earlier version has the whole
        // available area as its normal placement: it gets the first run's placement instead.
        const QScreen* display = screen();
        if (isMaximized() && display && !LeavesRoomForFrame(normalGeometry(), *display)) {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            setGeometry(NormalPlacement(*display));
            // The native window exists already and would otherwise keep the placement it was
            // given, which is where a platform restores it.
            if (QWindow* window = windowHandle()) window->setGeometry(geometry());
            setWindowState(windowState() | Qt::WindowMaximized);
        }
        show();
        // After the window has its size, so that the panes get exactly their saved widths.
        m_pSplitter->restoreState(settings.value(kSplitterKey).toByteArray());
        return;
    }
    if (const QScreen* display = screen()) setGeometry(NormalPlacement(*display));
    showMaximized();
}

void CMainFrame::SaveWindowState() const {
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kStateKey, saveState());
    settings.setValue(kSplitterKey, m_pSplitter->saveState());
}

CQtTreeCtrl& CMainFrame::GetTreeCtrl() {
    return m_pTreeView->GetControl();
}

CSortMFCListCtrl& CMainFrame::GetListCtrl() {
    return m_pListView->GetControl();
}

void CMainFrame::SetBusy(bool busy) {
    m_bBusy = busy;
    m_pOpen->setEnabled(!busy);
    m_pSave->setEnabled(!busy);
}

void CMainFrame::EnableViews(bool enable) {
    m_pTreeView->setEnabled(enable);
    m_pListView->setEnabled(enable);
    m_pDocumentList->widget()->setEnabled(enable);
}

void CMainFrame::ClearViews() {
    GetTreeCtrl().DeleteAllItems();
    // The columns go too: a table's headings must not stay above the next source's list.
    ClearList();
    m_pDocumentList->Grid().DeleteAllRows();
}

void CMainFrame::ClearList() {
    CSortMFCListCtrl& list = GetListCtrl();
    list.DeleteAllItems();
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
}

QString CMainFrame::GetStatusText() const {
    return m_pStatusText->text();
}

void CMainFrame::SetStatusText(const QString& text) {
    m_pStatusText->setText(text);
}

int CMainFrame::OnStopProcess() {
    m_bStop = true;
    return 1;
}

int CMainFrame::OnOpenSourceWizard() {
    OnFileOpen();
    return 1;
}

void CMainFrame::OnFileOpen() {
    if (m_bBusy) return;
    const CSourceChoice choice = m_RunSourceWizard ? m_RunSourceWizard(*this) : CSourceChoice{};
    if (!choice.bFinished) return;
    m_bStop = false;
    SetStatusText(kIdleText);
    ClearViews();
    EnableViews(false);
    m_DataViewer.RemoveAll();
    m_LiveViewer.m_PathList.RemoveAll();
    const CSourceWizardResult& source = choice.source;
    m_nSourceMode = source.sourceKind;
    m_bSourceLoaded = false;
    SetBusy(true);
    if (m_nSourceMode == 1) {
        OnTimer();
        m_CountsTimer.start();
        LoadFromRawFile(source.dataFilePath.toStdU16String(),
                        source.workFolderPath.toStdU16String(), source.sql2005Format);
        m_CountsTimer.stop();
    } else if (m_nSourceMode == 2) {
        LoadFromLiveServer(source.connectionKind, source.server.toStdU16String(),
                           source.login.toStdU16String(), source.password.toStdU16String(),
                           source.database.toStdU16String(),
                           source.udlConnectionString.toStdU16String());
    }
    EnableViews(true);
    m_bSourceLoaded = !m_bStop;
    if (m_bStop) {
        ClearViews();
        ShowMessage(QStringLiteral("User aborted the process"));
    }
    if (!m_pDocumentList->isVisible()) {
        addDockWidget(Qt::BottomDockWidgetArea, m_pDocumentList);
        m_pDocumentList->setFloating(false);
        m_pDocumentList->show();
    }
    SetBusy(false);
}

int CMainFrame::OnShowTreeItem(HTREEITEM item, bool select) {
    // A link may still carry an item of an earlier load; it stands for nothing now.
    CQtTreeCtrl& tree = GetTreeCtrl();
    if (!tree.IsItem(item)) return 0;
    SetBusy(true);
    CSortMFCListCtrl& list = GetListCtrl();
    if (select) {
        ExpandTreeParents(tree, item);
        tree.SelectItem(item);
        tree.setFocus();
    }
    EnableViews(false);
    m_pListFillDlg->show();
    m_bStop = false;
    list.SetReportLook(true);
    ClearList();
    if (m_nSourceMode == 1)
        ShowRawItem(item);
    else if (m_nSourceMode == 2)
        ShowLiveItem(item);
    list.Model().Publish();
    EnableViews(true);
    m_pListFillDlg->hide();
    SetBusy(false);
    return 1;
}

void CMainFrame::ShowMessage(const QString& text) {
    CDesktop::Get().MessageBox(this, text, ApplicationTitle(), CDesktop::OkOnly, CDesktop::NoIcon);
}
