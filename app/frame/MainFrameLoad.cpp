// The main window's loading roads (a data file, a live server) and the list filling for a
// clicked tree item.
#include <QDir>
#include <QProgressBar>

#include "AppTitle.h"
#include "ConnectionStringSyntax.h"
#include "ConnectionStrings.h"
#include "Desktop.h"
#include "DlgProgress.h"
#include "FileManager.h"
#include "Interface2K.h"
#include "MainFrame.h"
#include "ParseReportMessage.h"
#include "QtTreeCtrl.h"
#include "SortMFCListCtrl.h"
#include "WembaDockView.h"
#include "WorkFolder.h"

namespace {

const QString kNoSharePointTables = QStringLiteral(
    "No SharePoint tables were found in this file: its tables are under \"Tables\".");
const QString kNothingRead = QStringLiteral("Nothing could be read from this file.");
const QString kWorkFolderFull = QStringLiteral(
    "The working folder is full: this file could not be read whole into it.");
const QString kRowsNotRead = QStringLiteral(
    "No table's rows were read, as the list of tables could not be read: the SharePoint trees "
    "are empty, and the tables are marked \"(not read)\".");
const QString kFoldersNotKnown = QStringLiteral(
    "The documents' folders are not known: no \"DirName\" column of \"AllDocs\" was found, so "
    "the \"SharePoint\" tree is empty.");
const QString kSharePointTablesNotFound = QStringLiteral(
    "No SharePoint tables were found, but this file could not be read whole: they may be among "
    "the unnamed \"RecTab##\" tables under \"Tables\", or could not be read.");

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

CSqlTable* CMainFrame::FindTable(const std::u16string& name) const {
    return m_pContainer ? m_pContainer->FindTable(name) : nullptr;
}

void CMainFrame::EmptyWorkFolder() {
    if (!IsOwnWorkFolder(m_strWorkFolder)) return;
    DeleteFolderTree(m_strWorkFolder);
    CreateFolderPath(m_strWorkFolder);
}

void CMainFrame::LoadFromRawFile(const std::u16string& dataFile, const std::u16string& workFolder,
                                 bool version2005) {
    m_LoadTimes = {};
    if (m_pContainer) {
        EmptyWorkFolder();
        m_pContainer.reset();
    }
    m_strWorkFolder = WithTrailingSeparator(QString::fromStdU16String(workFolder)).toStdU16String();
    // The engine asks the window that runs the parse for its working folder.
    CFileManager::SetWorkFolderProvider([this] { return m_strWorkFolder; });
    m_pContainer = std::make_unique<CSqlDataContainer>();
    m_pContainer->m_pStopCallback = &CMainFrame::PumpMessages;
    m_pContainer->m_pStopContext = this;
    m_pContainer->m_strFilePath = dataFile;
    m_pContainer->m_pProgress = m_pProgressBar.get();
    m_pContainer->m_pProgress2 = m_pProgressBar2.get();
    m_DataViewer.m_pStopCallback = &CMainFrame::PumpMessages;
    m_DataViewer.m_pStopContext = this;
    CInterface2K::SetFileVersion(version2005);
    m_pProgressDlg->show();

    auto phase = std::chrono::steady_clock::now();
    const bool parsed = CInterface2K().ParseFile(m_pContainer.get());
    m_bParsed = parsed;
    m_LoadTimes.parse = SecondsSince(phase);
    BuildDataFileViews();
    m_pProgressDlg->hide();
    if (m_bStop) return;
    // Without "AllDocs" the tree holds only "Tables": say why the SharePoint trees are missing,
    // unless the catalog gave no table at all, when there is nothing under "Tables" either. A
    // catalog not read whole may hold them unnamed, or not at all.
    const auto tablesItem = static_cast<HTREEITEM>(m_pContainer->m_hTablesItem);
    const CParseReport& report = m_pContainer->GetParseReport();
    const CSqlTable* allDocs = FindTable(u"AllDocs");
    // What a full working folder left out says nothing of what the file holds.
    if (report.GetWorkFolderFull())
        SetStatusText(kWorkFolderFull);
    else if (!parsed && !GetTreeCtrl().GetChildItem(tablesItem))
        SetStatusText(kNothingRead);
    else if (!allDocs)
        SetStatusText(report.MayMissTables() ? kSharePointTablesNotFound : kNoSharePointTables);
    // Empty trees say why: they are not those of an empty database.
    else if (report.RowsNotRead(u"AllDocs"))
        SetStatusText(kRowsNotRead);
    else if (!HasDirNameColumn(*allDocs))
        SetStatusText(kFoldersNotKnown);
    if (!parsed)
        ReportUnreadDataFile(dataFile);
    else if (!m_pContainer->GetParseReport().GetStaleCounts().empty())
        // A stale count is no failure, but the user is told why the numbers differ.
        ShowMessage(StaleCountsMessage(m_pContainer->GetParseReport()));
}

void CMainFrame::BuildDataFileViews() {
    CQtTreeCtrl& tree = GetTreeCtrl();
    // The data file's builders report no progress of their own: the bar shows work going on,
    // moving whenever they poll, and the text what is being built.
    m_CountsTimer.stop();
    m_pProgressDlg->GetProgressBar().setRange(0, 0);
    ShowLoadPhase(QStringLiteral("Building the SharePoint folder and site trees..."));
    auto phase = std::chrono::steady_clock::now();
    tree.HoldUpdates(true);
    AddTablesNode(*m_pContainer, m_DataViewer, tree);
    const CSqlTable* allDocs = FindTable(u"AllDocs");
    if (allDocs) m_DataViewer.BuildDirNameTree(allDocs, tree);
    const CSqlTable* webs = FindTable(u"Webs");
    const CSqlTable* allLists = FindTable(u"AllLists");
    if (webs) BuildSiteTree(*m_pContainer, m_DataViewer, webs, tree, allLists, allDocs);
    tree.HoldUpdates(false);
    m_LoadTimes.trees = SecondsSince(phase);
    phase = std::chrono::steady_clock::now();
    ShowLoadPhase(QStringLiteral("Listing the documents..."));
    m_bListingDocuments = true;
    CDocumentGridModel& grid = m_pDocumentList->Grid();
    grid.HoldRows(true);
    FillDocumentGrid(*m_pContainer, m_DataViewer, tree, grid);
    grid.HoldRows(false);
    m_bListingDocuments = false;
    m_LoadTimes.documentList = SecondsSince(phase);
}

void CMainFrame::ShowLoadPhase(const QString& phase) {
    m_pProgressDlg->SetText(CountsText() + QStringLiteral("\r\n") + phase);
}

void CMainFrame::OnDocumentsListed() {
    // Rows reach the grid in batches of thousands: a text and a poll per batch cost nothing.
    ShowLoadPhase(
        QStringLiteral("Documents listed: %1").arg(m_pDocumentList->Grid().GatheredRowCount()));
    ProcessEventsWhenDue();
}

void CMainFrame::ReportUnreadDataFile(const std::u16string& dataFile) {
    ShowMessage(
        ParseReportMessage(QString::fromStdU16String(dataFile), m_pContainer->GetParseReport()));
}

void CMainFrame::LoadFromLiveServer(int connectionKind, const std::u16string& server,
                                    const std::u16string& login, const std::u16string& password,
                                    const std::u16string& database, const std::u16string& udlText) {
    m_LoadTimes = {};
    m_bParsed = true;
    if (m_Database.IsOpen()) m_Database.Close();
    m_pProgressDlg->SetText(QStringLiteral("Please wait while current process finish..."));
    CQtTreeCtrl& tree = GetTreeCtrl();
    m_pProgressDlg->show();
    m_LiveViewer.m_pStopCallback = &CMainFrame::PumpMessages;
    m_LiveViewer.m_pStopContext = this;
    m_LiveViewer.m_pProgress = m_pProgressBar.get();
    const std::u16string connection =
        BuildConnectionString(connectionKind, server, login, password, database, udlText);
    if (!m_Database.Open(connection)) {
        m_pProgressDlg->hide();
        // The provider's own words, with any password it quotes masked.
        ShowMessage(QStringLiteral("The database could not be opened:\n") +
                    QString::fromStdU16String(
                        MaskConnectionPassword(m_Database.GetLastErrorDescription())));
        return;
    }
    m_pRecordset = std::make_unique<CADORecordset>(m_Database);
    m_LiveViewer.m_TablesNotReadWhole.clear();
    auto phase = std::chrono::steady_clock::now();
    tree.HoldUpdates(true);
    if (m_pRecordset->Open(u"AllDocs", m_Database.GetConnection(), CADORecordset::openTable)) {
        m_LiveViewer.BuildDirNameTree(m_pRecordset.get(), tree);
        m_pRecordset->Close();
    } else {
        m_LiveViewer.NoteFailure(*m_pRecordset);
    }
    m_LiveViewer.BuildSiteTree(m_pRecordset.get(), tree);
    tree.HoldUpdates(false);
    m_LoadTimes.trees = SecondsSince(phase);
    phase = std::chrono::steady_clock::now();
    m_LiveViewer.FillDocumentGrid(m_pRecordset.get(), tree, m_pDocumentList->Grid());
    m_LoadTimes.documentList = SecondsSince(phase);
    m_pProgressDlg->hide();
    m_bParsed = m_LiveViewer.m_TablesNotReadWhole.empty();
    if (m_Database.GetConnection()->IsLost())
        ReportLostConnection();
    else if (!m_bParsed && !m_bStop)
        ShowMessage(TablesNotReadWholeMessage(m_LiveViewer.m_TablesNotReadWhole));
}

void CMainFrame::ReportLostConnection() {
    // Trees and rows cut short would pass for the whole database.
    const std::u16string reason = m_Database.GetConnection()->GetLostReason();
    ClearViews();
    m_pRecordset.reset();
    m_Database.Close();
    ShowMessage(QStringLiteral("The connection to the database was lost:\n") +
                QString::fromStdU16String(MaskConnectionPassword(reason)));
}

void CMainFrame::ShowRawItem(HTREEITEM item) {
    CQtTreeCtrl& tree = GetTreeCtrl();
    CSortMFCListCtrl& list = GetListCtrl();
    const std::uintptr_t data = tree.GetItemData(item);
    if (data == kFolderTreeItemData || data == kSiteTreeItemData) {
        const CSqlTable* allDocs = FindTable(u"AllDocs");
        if (allDocs)
            m_DataViewer.ShowFolderContents(*m_pContainer, allDocs, item, data, list);
        else
            list.SetReportLook(false);
        return;
    }
    // A table item stands for its own table (two tables may share a name); any other item is
    // taken by its text.
    const CSqlTable* table = m_DataViewer.FindTable(item);
    if (!table) table = FindTable(tree.GetItemText(item));
    if (table) {
        m_DataViewer.ShowTableRows(*m_pContainer, table, list);
        return;
    }
    ClearList();
    list.SetReportLook(false);
}

std::u16string CMainFrame::GetLiveItemPath(HTREEITEM item) const {
    return m_LiveViewer.m_PathList.FindPath(item);
}

void CMainFrame::ShowLiveItem(HTREEITEM item) {
    CSortMFCListCtrl& list = GetListCtrl();
    for (const char16_t* heading : {u"File Name", u"File Type", u"Version", u"Last Modified Time",
                                    u"Created Time", u"User Name"})
        list.InsertColumn(list.GetColumnCount(), heading, CListCtrl::kAlignLeft, 100);
    const std::u16string key = GetLiveItemPath(item);
    const std::uintptr_t data = GetTreeCtrl().GetItemData(item);
    if (data == kFolderTreeItemData) m_pRecordset = std::make_unique<CADORecordset>(m_Database);
    if ((data != kFolderTreeItemData && data != kSiteTreeItemData) || !m_pRecordset) return;
    const bool whole =
        m_pRecordset->Open(u"AllDocs", m_Database.GetConnection(), CADORecordset::openTable) &&
        m_LiveViewer.ShowFolderContents(list, *m_pRecordset, key,
                                        data == kFolderTreeItemData ? u"DirName" : u"ParentId");
    if (whole) {
        m_pRecordset->Close();
        return;
    }
    if (m_Database.GetConnection()->IsLost()) {
        ReportLostConnection();
        return;
    }
    // The list keeps the documents read before the failure.
    const std::vector<CTableFailure> failure{
        {m_pRecordset->GetSource(), FailureWords(*m_pRecordset)}};
    m_pRecordset->Close();
    ShowMessage(TablesNotReadWholeMessage(failure));
}
