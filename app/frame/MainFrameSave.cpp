// The main window's Save command ("Save SharePoint Database"): the documents of the loaded
// source (of the ticked folders, when any is ticked) written below a folder the user picks, with
// the progress dialog and Stop, then the summary.
#include <QProgressBar>
#include <QStringList>

#include "AppTitle.h"
#include "ConnectionStringSyntax.h"
#include "Desktop.h"
#include "DlgProgress.h"
#include "DocumentSaver.h"
#include "MainFrame.h"
#include "QtTreeCtrl.h"

namespace {

// The folder chooser's title and its refusal of a CD or DVD, as the source wizard has them.
const QString kChooseFolderTitle = QStringLiteral("Select location to save repaired file(s)");
const QString kOpticalMediumRefused =
    QStringLiteral("Please appropriate path for saving repaired file(s)");
const QString kSaveWaiting = QStringLiteral("Please wait while current process finish...");
const QString kNothingLoaded =
    QStringLiteral("There is no SharePoint database to save. Open one first.");

// The question before saving a data file that was not read whole: the tables Save reads that
// were not read whole, in the words the closing message and summary give them. Where the file
// failed beyond its tables' own pages, what its catalog says of them (their columns among it)
// may be incomplete: none is called whole.
QString PartialSourceQuestion(const CSqlDataContainer& container,
                              const std::vector<CUnreadTable>& notReadWhole) {
    std::string lines;
    for (const CUnreadTable& table : notReadWhole)
        lines += UnreadTableLine(table);
    const CParseReport& report = container.GetParseReport();
    const QString which =
        !lines.empty() ? QStringLiteral("These tables Save reads could not be read whole:\n") +
                             QString::fromStdString(lines).chopped(1)
        : report.MayMissTables()
            ? QStringLiteral(
                  "What the catalog says of the tables Save reads (\"AllDocs\", "
                  "\"AllDocStreams\") and of their columns may be incomplete (%1).")
                  .arg(QString::fromStdU16String(report.GetFileReason()))
            : QStringLiteral(
                  "The tables Save reads (\"AllDocs\", \"AllDocStreams\") were read whole.");
    return QStringLiteral("The data file was not read whole. ") + which +
           QStringLiteral("\nSave the documents as far as they were read?");
}

// The question before saving from a database whose load did not read every table whole.
QString PartialLiveQuestion(const std::vector<CTableFailure>& tables) {
    QStringList quoted;
    for (const CTableFailure& table : tables)
        quoted << QStringLiteral("\"%1\"").arg(QString::fromStdU16String(table.strTable));
    return QStringLiteral(
               "The database was not read whole when it was loaded: these tables were "
               "not read whole: %1.\nSave the documents as far as they can be read?")
        .arg(quoted.join(QStringLiteral(", ")));
}

// The closing message: the counts, and where the whole summary is.
QString SummaryMessage(const CDocumentSaver& saver, const QString& folder) {
    QString text = QString::fromStdString(saver.GetSummary().CountsText());
    if (saver.GetSummaryFilePath().empty())
        return text + QStringLiteral("\nThe summary could not be saved in \"%1\": %2.")
                          .arg(folder, QString::fromStdString(saver.GetSummaryFileError()));
    return text + QStringLiteral("\nThe summary is saved in \"%1\".")
                      .arg(QString::fromStdU16String(saver.GetSummaryFilePath()));
}

}  // namespace

void CMainFrame::OnFileSave() {
    if (m_bBusy) return;
    CDesktop& desktop = CDesktop::Get();
    const bool live = m_nSourceMode == 2;
    if (!m_bSourceLoaded || (live ? !m_Database.IsOpen() : !m_pContainer)) {
        ShowMessage(kNothingLoaded);
        return;
    }
    const std::optional<CDocumentSelection> ticked = TickedFolders();
    std::vector<CUnreadTable> notReadWhole;
    if (!live) {
        // Where nothing can be saved, that is known before anything is asked: say so and why.
        CDocumentSaver check{std::u16string()};
        if (ticked) check.SaveOnly(*ticked);
        if (!check.CheckDataFileSource(*m_pContainer)) {
            ShowMessage(QString::fromStdString(check.GetSummary().NothingToSaveText()));
            return;
        }
        notReadWhole = check.GetSummary().m_TablesNotReadWhole;
    }
    if (!ConfirmSaveOfPartialSource(notReadWhole)) return;
    const QString folder = desktop.ChooseFolder(this, kChooseFolderTitle, QString());
    if (folder.isEmpty()) return;
    if (desktop.IsReadOnlyOpticalMedium(folder)) {
        ShowMessage(kOpticalMediumRefused);
        return;
    }

    SetBusy(true);
    EnableViews(false);
    m_bStop = false;
    m_pProgressDlg->SetText(kSaveWaiting);
    m_pProgressDlg->GetProgressBar().reset();
    // The bar moves a step per document: the text counts them against the total.
    const QMetaObject::Connection counting = connect(
        &m_pProgressDlg->GetProgressBar(), &QProgressBar::valueChanged, this, [this](int done) {
            m_pProgressDlg->SetText(kSaveWaiting +
                                    QStringLiteral("\r\n\r\nDocuments written: %1 of %2")
                                        .arg(done)
                                        .arg(m_pProgressDlg->GetProgressBar().maximum()));
        });
    m_pProgressDlg->show();
    CDocumentSaver saver(folder.toStdU16String());
    saver.m_pStopCallback = &CMainFrame::PumpMessages;
    saver.m_pStopContext = this;
    saver.m_pProgress = m_pProgressBar.get();
    if (ticked) saver.SaveOnly(*ticked);
    if (live)
        saver.SaveFromLiveDatabase(m_Database.GetConnection());
    else
        saver.SaveFromDataFile(*m_pContainer);
    disconnect(counting);
    m_pProgressDlg->hide();
    EnableViews(true);
    SetBusy(false);
    QString lost;
    if (live && m_Database.GetConnection()->IsLost()) {
        // Every document after the break is counted as skipped: say why first.
        lost = QStringLiteral("The connection to the database was lost:\n") +
               QString::fromStdU16String(
                   MaskConnectionPassword(m_Database.GetConnection()->GetLostReason())) +
               QStringLiteral("\n\n");
        m_pRecordset.reset();
        m_Database.Close();
    }
    ShowMessage(lost + SummaryMessage(saver, folder));
}

bool CMainFrame::ConfirmSaveOfPartialSource(const std::vector<CUnreadTable>& notReadWhole) {
    if (m_bParsed) return true;
    const QString question = m_nSourceMode == 2
                                 ? PartialLiveQuestion(m_LiveViewer.m_TablesNotReadWhole)
                                 : PartialSourceQuestion(*m_pContainer, notReadWhole);
    return CDesktop::Get().MessageBox(this, question, ApplicationTitle(), CDesktop::YesNo,
                                      CDesktop::NoIcon) == CDesktop::Yes;
}

std::optional<CDocumentSelection> CMainFrame::TickedFolders() {
    const CViewerState& viewer =
        m_nSourceMode == 2 ? static_cast<const CViewerState&>(m_LiveViewer) : m_DataViewer;
    CQtTreeCtrl& tree = GetTreeCtrl();
    CDocumentSelection selection;
    bool ticked = false;
    std::vector<HTREEITEM> items;
    for (HTREEITEM root : {viewer.m_hSharePointRoot, viewer.m_hSharePointActualRoot})
        if (tree.IsItem(root)) items.push_back(root);
    // Every item of the two trees; a ticked one adds what a click on it lists.
    while (!items.empty()) {
        const HTREEITEM item = items.back();
        items.pop_back();
        for (HTREEITEM child = tree.GetChildItem(item); child;
             child = tree.GetNextSiblingItem(child))
            items.push_back(child);
        if (!tree.GetCheck(item)) continue;
        ticked = true;
        const std::u16string key = viewer.m_PathList.FindPath(item);
        if (key.empty()) continue;
        const std::uintptr_t data = tree.GetItemData(item);
        if (data == kFolderTreeItemData)
            selection.dirNames.insert(key);
        else if (data == kSiteTreeItemData)
            selection.parentIds.insert(key);
    }
    if (!ticked) return std::nullopt;
    return selection;
}
