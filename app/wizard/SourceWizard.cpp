#include "SourceWizard.h"

#include <initializer_list>

#include "DlgSqlServerSelectionPage.h"
#include "PageDlg1.h"
#include "PageDlg2.h"

CSourceWizard::CSourceWizard(QWidget* parent)
    : QWizard(parent),
      m_pSourceSelection(new CPageDlg1(kDataFilePage, kSqlLoginPage)),
      m_pDataFile(new CPageDlg2),
      m_pSqlLogin(new CDlgSqlServerSelectionPage) {
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::NoBackButtonOnStartPage);
    setPage(kSourceSelectionPage, m_pSourceSelection);
    setPage(kDataFilePage, m_pDataFile);
    setPage(kSqlLoginPage, m_pSqlLogin);
    for (CWizardPage* page :
         std::initializer_list<CWizardPage*>{m_pSourceSelection, m_pDataFile, m_pSqlLogin})
        connect(page, &CWizardPage::helpTopicRequested, this, &CSourceWizard::helpTopicRequested);
    connect(this, &QWizard::currentIdChanged, this, &CSourceWizard::OnCurrentIdChanged);
}

void CSourceWizard::SetConnectionTester(CConnectionTester tester) {
    m_pSqlLogin->SetConnectionTester(std::move(tester));
}

CSourceWizardResult CSourceWizard::GetResult() const {
    CSourceWizardResult result;
    result.sourceKind = m_pSourceSelection->GetSourceKind();
    result.dataFilePath = m_pDataFile->GetFilePath();
    result.workFolderPath = m_pDataFile->GetTempFolderPath();
    result.sql2005Format = m_pDataFile->IsSql2005Format();
    result.server = m_pSqlLogin->GetServer();
    result.login = m_pSqlLogin->GetLogin();
    result.password = m_pSqlLogin->GetPassword();
    result.database = m_pSqlLogin->GetDatabase();
    result.udlConnectionString = m_pSqlLogin->GetConnectionString();
    result.connectionKind = m_pSqlLogin->GetConnectionKind();
    return result;
}

void CSourceWizard::OnCurrentIdChanged(int id) {
    if (auto* page = qobject_cast<CWizardPage*>(this->page(id))) page->OnSetActive();
    if (isVisible()) FitCurrentPage();
}

void CSourceWizard::showEvent(QShowEvent* event) {
    QWizard::showEvent(event);
    FitCurrentPage();
}

void CSourceWizard::FitCurrentPage() {
    // The wizard takes its first size and its least size before its pages are laid out, and
    // changes neither for a larger page by itself. Its least size becomes what lies around the
    // pages' area (the margins and the buttons) and the least size of the current page, so
    // that shrinking it never cuts a text.
    if (QWizardPage* page = currentPage(); page && page->parentWidget())
        setMinimumSize(size() - page->parentWidget()->size() + page->minimumSizeHint());
    resize(size().expandedTo(sizeHint()));
}
