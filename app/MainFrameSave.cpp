// The main window's Save command ("Save SharePoint Database"): every document of the loaded
// source written below a folder the user picks, with the progress dialog and Stop, then the
// summary.
#include <QProgressBar>

#include "Desktop.h"
#include "DlgProgress.h"
#include "DocumentSaver.h"
#include "MainFrame.h"

namespace {

// The folder chooser's title and its refusal of a CD or DVD, as the source wizard has them.
const QString kChooseFolderTitle = QStringLiteral("Select location to save repaired file(s)");
const QString kOpticalMediumRefused =
    QStringLiteral("Please appropriate path for saving repaired file(s)");
const QString kNothingLoaded =
    QStringLiteral("There is no SharePoint database to save. Open one first.");

// The closing message: the counts, and where the whole summary is.
QString SummaryMessage(const CDocumentSaver& saver, const QString& folder) {
    QString text = QString::fromStdString(saver.GetSummary().CountsText());
    if (saver.GetSummaryFilePath().empty())
        return text + QStringLiteral("\nThe summary could not be saved in \"%1\".").arg(folder);
    return text + QStringLiteral("\nThe summary is saved in \"%1\".")
                      .arg(QString::fromStdU16String(saver.GetSummaryFilePath()));
}

}  // namespace

void CMainFrame::OnFileSave() {
    if (m_bBusy) return;
    CDesktop& desktop = CDesktop::Get();
    const bool live = m_nSourceMode == 2;
    if (live ? !m_Database.IsOpen() : !m_pContainer) {
        ShowMessage(kNothingLoaded);
        return;
    }
    const QString folder = desktop.ChooseFolder(this, kChooseFolderTitle, QString());
    if (folder.isEmpty()) return;
    if (desktop.IsReadOnlyOpticalMedium(folder)) {
        ShowMessage(kOpticalMediumRefused);
        return;
    }

    SetBusy(true);
    EnableViews(false);
    m_bStop = false;
    m_pProgressDlg->SetText(QStringLiteral("Please wait while current process finish..."));
    m_pProgressDlg->GetProgressBar().reset();
    m_pProgressDlg->show();
    CDocumentSaver saver(folder.toStdU16String());
    saver.m_pStopCallback = &CMainFrame::PumpMessages;
    saver.m_pStopContext = this;
    saver.m_pProgress = m_pProgressBar.get();
    if (live)
        saver.SaveFromLiveDatabase(m_Database.GetConnection());
    else
        saver.SaveFromDataFile(*m_pContainer);
    m_pProgressDlg->hide();
    EnableViews(true);
    SetBusy(false);
    ShowMessage(SummaryMessage(saver, folder));
}
