#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "MainFrame.h"
#include "ScriptedDesktop.h"
#include "TreeCtrl.h"

// A main window whose source wizard answers Finish with the source a test chose, and the
// helpers that read its tree as text.
class LoadedWindow {
public:
    LoadedWindow();

    // Loads a data file through File Open into a working folder of the test's own (or the
    // one given).
    void LoadDataFile(const QString& path, bool version2005, const QString& workFolder = {});
    // The same through the real source wizard's pages, as a user fills them (the desktop
    // answers the file chooser).
    void LoadDataFileThroughWizard(const QString& path, bool version2005,
                                   CScriptedDesktop& desktop);
    // Loads a live database through File Open with a connection string given as a .udl line.
    void LoadLive(const std::u16string& connectionString);
    // The same through the real source wizard's SQL login page, as a user fills it: SQL Server
    // authentication with the fields, or, when udlFile is given, that .udl file (the desktop
    // answers the file chooser). A Finish the page refuses cancels the wizard.
    struct LiveLogin {
        QString server, login, password, database, udlFile;
    };
    void LoadLiveThroughWizard(const LiveLogin& login, CScriptedDesktop& desktop);

    CMainFrame& Frame() { return m_Frame; }
    std::u16string WorkFolder() const;
    int WizardRuns() const { return m_nWizardRuns; }

    // The top-level item of that text, or null.
    HTREEITEM TopLevel(const std::u16string& text);
    // The item found by following the texts from a top-level item down, or null.
    HTREEITEM Find(const std::vector<std::u16string>& path);
    // The subtree below an item, one line per item, indented by two blanks per level.
    std::vector<std::u16string> Dump(HTREEITEM item);
    std::vector<std::u16string> ChildTexts(HTREEITEM item);
    // Clicks the toolbar's Save button, as the user starts Save.
    void ClickSave();
    // Clicks the item's label in the tree, as the user would.
    void ClickLabel(HTREEITEM item);
    // Clicks the item's check box, which gives its whole subtree the box's new state.
    void ClickCheckBox(HTREEITEM item);
    // Makes the item the tree's current one and presses Space on it: the keyboard's tick.
    void PressSpaceOn(HTREEITEM item);
    // The texts of a list column, row by row.
    std::vector<std::u16string> ListColumn(int column);
    std::vector<std::u16string> ListHeadings();

private:
    void Dump(HTREEITEM item, int depth, std::vector<std::u16string>& lines);

    QTemporaryDir m_Temp;
    SourceWizardRunner m_Answer;
    int m_nWizardRuns = 0;
    CMainFrame m_Frame;
};

// The path of a sample data file in the build's samples folder.
QString SamplePath(const char* name);
