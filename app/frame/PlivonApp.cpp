#include "PlivonApp.h"

#include <QApplication>

#include "AppTitle.h"
#include "FileSizeSignal.h"
#include "MainFrame.h"

CplivonforsharepointApp::CplivonforsharepointApp() {
    // Under a file-size limit a write fails and is reported like a full disk.
    IgnoreFileSizeSignal();
}
CplivonforsharepointApp::~CplivonforsharepointApp() = default;

bool CplivonforsharepointApp::InitInstance() {
    QApplication::setOrganizationName(QStringLiteral("plivon for SharePoint Server1"));
    QApplication::setApplicationName(ApplicationTitle());
    m_pMainWnd = std::make_unique<CMainFrame>(m_RunSourceWizard);
    m_pMainWnd->ShowWithSavedState();
    m_pMainWnd->OnOpenSourceWizard();
    return true;
}
