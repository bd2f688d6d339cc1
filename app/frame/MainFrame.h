#pragma once

#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "DataViewer.h"
#include "DocumentSaver.h"
#include "LiveDataViewer.h"
#include "ProgressBarAdapter.h"
#include "SourceChoice.h"

class CBannerToolBar;
class CDlgListFillProgress;
class CDlgProgress;
class CQtTreeCtrl;
class CSortMFCListCtrl;
class CTormeshLeftTreeView;
class CTormeshRightListView;
class CWembaDockView;
class QActionGroup;
class QLabel;
class QSplitter;

// The program's one main window: menu bar, toolbar with its banner, status bar, the tree and
// the list side by side, and the "Document List" pane at the bottom. It holds the busy flag
// that keeps a second piece of work from starting and the window from closing, and the stop
// flag that ends long work; its message pump is the stop poll of the engine and the views.
// The window messages of the program are direct calls on it.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // Runs the given wizard, or the real source wizard when none is given.
    explicit CMainFrame(SourceWizardRunner runSourceWizard = {});
    ~CMainFrame() override;

    // The program's window messages, as direct calls with the same results.
    CQtTreeCtrl& GetTreeCtrl();
    CSortMFCListCtrl& GetListCtrl();
    int OnShowTreeItem(HTREEITEM item, bool select);
    int OnStopProcess();
    std::u16string GetWorkFolder() const { return m_strWorkFolder; }
    int OnOpenSourceWizard();
    int OnShowHelpTopic(int topic);

    // The two loading roads and the list filling for a tree item.
    void LoadFromRawFile(const std::u16string& dataFile, const std::u16string& workFolder,
                         bool version2005);
    void LoadFromLiveServer(int connectionKind, const std::u16string& server,
                            const std::u16string& login, const std::u16string& password,
                            const std::u16string& database, const std::u16string& udlText);
    void ShowRawItem(HTREEITEM item);
    void ShowLiveItem(HTREEITEM item);
    std::u16string GetLiveItemPath(HTREEITEM item) const;

    // Commands.
    void OnFileOpen();
    // Save SharePoint Database: the documents of the loaded source (of the ticked folders, when
    // any is ticked) into a folder the user picks, with the progress dialog and Stop, then the
    // summary (MainFrameSave.cpp).
    void OnFileSave();
    void OnSoftwareHelp();
    void OnSoftwareHomepage();
    void OnApplicationLook(unsigned look);
    void OnAppAbout();

    // The stop poll: handles waiting events (at most every few milliseconds, so a poll per row
    // stays cheap) and answers the stop flag.
    static bool PumpMessages(int ignored, void* context);
    // Handles waiting events unless that was done a moment ago: for work that reaches a
    // natural step far less often than the stop poll is called.
    void ProcessEventsWhenDue();
    // The counts text of a data-file load from the progress counters.
    static QString CountsText();
    // Timer 1: the counts text into the progress dialog.
    void OnTimer();

    // Shows the window as it was left at the last close (placement, splitter, toolbar and
    // "Document List" pane); the first time maximised, with a normal placement that leaves
    // the window manager's frame room inside the screen.
    void ShowWithSavedState();
    // Keeps the window's placement and its bars' and pane's state in the settings.
    void SaveWindowState() const;

    // Busy: Open and Save disabled, closing refused.
    void SetBusy(bool busy);
    bool IsBusy() const { return m_bBusy; }
    const CSqlDataContainer* GetContainer() const { return m_pContainer.get(); }
    // How long the phases of the last load took, in seconds.
    struct CLoadTimes {
        double parse = 0;
        double trees = 0;
        double documentList = 0;
    };
    CLoadTimes GetLoadTimes() const { return m_LoadTimes; }
    // The text of the status bar's message pane.
    QString GetStatusText() const;
    void SetStatusText(const QString& text);
    bool IsStopRequested() const { return m_bStop; }
    int GetSourceMode() const { return m_nSourceMode; }
    unsigned GetApplicationLook() const { return m_nAppLook; }
    CDlgProgress& GetProgressDlg() { return *m_pProgressDlg; }
    CDlgListFillProgress& GetListFillDlg() { return *m_pListFillDlg; }
    CBannerToolBar& GetToolBar() { return *m_pToolBar; }
    CWembaDockView& GetDocumentListPane() { return *m_pDocumentList; }
    QAction& GetOpenAction() { return *m_pOpen; }
    QAction& GetSaveAction() { return *m_pSave; }
    QAction& GetHelpAction() { return *m_pHelp; }
    QAction& GetHomepageAction() { return *m_pHomepage; }
    QAction& GetExitAction() { return *m_pExit; }
    QAction* GetLookAction(unsigned look) const;
    // The folder the help pages are in (the program's own "help" folder unless set).
    void SetHelpFolder(const QString& folder) { m_strHelpFolder = folder; }
    QString GetHelpFilePath() const;
    // The product's home page: the "HomePage" setting, by default a page shipped with the help.
    QString GetHomePage() const;

    SourceWizardRunner m_RunSourceWizard;

signals:
    // The Save command ("Save SharePoint Database"), which OnFileSave runs.
    void saveRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // Empties the views of a live load whose connection broke, closes it and says why.
    void ReportLostConnection();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateLookActions();
    void EnableViews(bool enable);
    void ClearViews();
    // Deletes every row and every column of the list.
    void ClearList();
    bool HelpFileExists();
    CSqlTable* FindTable(const std::u16string& name) const;
    void BuildDataFileViews();
    void ReportUnreadDataFile(const std::u16string& dataFile);
    // The counts and, below them, what the load does after the parse.
    void ShowLoadPhase(const QString& phase);
    // A batch of rows was gathered for the "Document List" while a load fills it.
    void OnDocumentsListed();
    void EmptyWorkFolder();
    void ShowMessage(const QString& text);
    // Save's steps (MainFrameSave.cpp): whether a source that was not read whole is to be saved
    // as far as it was read (of a data file, the tables Save reads not read whole, as Save
    // names them), and the folders ticked in the two SharePoint trees.
    bool ConfirmSaveOfPartialSource(const std::vector<CUnreadTable>& notReadWhole);
    std::optional<CDocumentSelection> TickedFolders();

    CTormeshLeftTreeView* m_pTreeView = nullptr;
    CTormeshRightListView* m_pListView = nullptr;
    CBannerToolBar* m_pToolBar = nullptr;
    CWembaDockView* m_pDocumentList = nullptr;
    CDlgProgress* m_pProgressDlg = nullptr;
    CDlgListFillProgress* m_pListFillDlg = nullptr;
    QAction* m_pOpen = nullptr;
    QAction* m_pSave = nullptr;
    QAction* m_pExit = nullptr;
    QAction* m_pHelp = nullptr;
    QAction* m_pHomepage = nullptr;
    QAction* m_pAbout = nullptr;
    QActionGroup* m_pLooks = nullptr;
    QLabel* m_pStatusText = nullptr;
    QSplitter* m_pSplitter = nullptr;
    std::map<unsigned, QAction*> m_LookActions;

    std::unique_ptr<CSqlDataContainer> m_pContainer;
    std::unique_ptr<CProgressBarAdapter> m_pProgressBar;
    std::unique_ptr<CProgressBarAdapter> m_pProgressBar2;
    CDataViewer m_DataViewer;
    CADODatabase m_Database;
    std::unique_ptr<CADORecordset> m_pRecordset;
    CLiveDataViewer m_LiveViewer;
    bool m_bStop = false;
    // True while a data-file load fills the "Document List".
    bool m_bListingDocuments = false;
    bool m_bBusy = false;
    // A load ran to its end (a stopped one leaves the window with no source), and whether it
    // read everything: the data file's parse, or every table the live road read.
    bool m_bSourceLoaded = false;
    bool m_bParsed = false;
    int m_nSourceMode = 1;
    std::u16string m_strWorkFolder;
    unsigned m_nAppLook;
    QString m_strHelpFolder;
    QTimer m_CountsTimer;
    // When PumpMessages last processed events, on the coarse monotonic clock.
    std::chrono::nanoseconds m_LastPump{};
    unsigned m_nPollsUnclocked = 0;
    CLoadTimes m_LoadTimes;
};

// The source wizard over the main window, whose help topics its links open.
std::unique_ptr<CSourceWizard> MakeSourceWizard(CMainFrame& frame);
// Runs that wizard modally: the main window's own wizard.
CSourceChoice RunSourceWizard(CMainFrame& frame);
