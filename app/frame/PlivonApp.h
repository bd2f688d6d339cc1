#pragma once

#include <memory>

#include "SourceChoice.h"

class CMainFrame;

// The application: lets writes past a file-size limit fail rather than end the program, names
// the settings profile, creates the main window, shows it as it was left (maximised the first
// time) and asks it for the source wizard at once.
class CplivonforsharepointApp {
public:
    CplivonforsharepointApp();
    ~CplivonforsharepointApp();

    // True when the main window is up; the first wizard, and any load it starts, have run by
    // the time it returns.
    bool InitInstance();
    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }

    // The wizard the main window runs: the real one unless replaced before InitInstance.
    SourceWizardRunner m_RunSourceWizard;

private:
    std::unique_ptr<CMainFrame> m_pMainWnd;
};
