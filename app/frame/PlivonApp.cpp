#include "PlivonApp.h"

#include <QApplication>

#include "AppTitle.h"
#include "MainFrame.h"

CplivonforsharepointApp::CplivonforsharepointApp() = default;
CplivonforsharepointApp::~CplivonforsharepointApp() = default;

bool CplivonforsharepointApp::InitInstance() {
    QApplication::setOrganizationName(QStringLiteral("plivon for SharePoint Server1"));
    QApplication::setApplicationName(ApplicationTitle());
    m_pMainWnd = std::make_unique<CMainFrame>(m_RunSourceWizard);
    m_pMainWnd->ShowWithSavedState();
    m_pMainWnd->OnOpenSourceWizard();
    return true;
}
