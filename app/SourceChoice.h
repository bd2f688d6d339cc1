#pragma once

#include <functional>
#include <string>

class CMainFrame;

// What the source wizard yields: whether it ended with Finish and, if so, the source.
struct CSourceChoice {
    bool bFinished = false;
    // 1 a data file, 2 a live SQL Server, 3 the hidden live SharePoint choice (loads nothing).
    int nSourceKind = 0;
    // The data file road: the file, its working folder and its page format.
    std::u16string strDataFile;
    std::u16string strWorkFolder;
    bool bVersion2005 = false;
    // The live road: 0 Windows authentication, 1 SQL Server authentication, 3 a .udl file.
    int nConnectionKind = 0;
    std::u16string strServer;
    std::u16string strLogin;
    std::u16string strPassword;
    std::u16string strDatabase;
    std::u16string strUdlText;
};

// Runs the source wizard modally over the main window.
using SourceWizardRunner = std::function<CSourceChoice(CMainFrame&)>;
