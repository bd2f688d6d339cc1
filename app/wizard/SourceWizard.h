#pragma once

#include <QWizard>

#include "ConnectionTester.h"
#include "SourceWizardResult.h"

class CPageDlg1;
class CPageDlg2;
class CDlgSqlServerSelectionPage;

// The source wizard: the source selection page leads to the data file page for a data file
// and straight to the SQL Server login page for a live instance; Back on the login page
// returns to the source selection.
class CSourceWizard : public QWizard {
    Q_OBJECT
public:
    enum EPageId { kSourceSelectionPage = 0, kDataFilePage = 1, kSqlLoginPage = 2 };

    explicit CSourceWizard(QWidget* parent = nullptr);

    // Replaces the connection tests the login page runs at Finish.
    void SetConnectionTester(CConnectionTester tester);
    // What the pages yielded; meaningful after the wizard was accepted.
    CSourceWizardResult GetResult() const;

    CPageDlg1& SourceSelectionPage() const { return *m_pSourceSelection; }
    CPageDlg2& DataFilePage() const { return *m_pDataFile; }
    CDlgSqlServerSelectionPage& SqlLoginPage() const { return *m_pSqlLogin; }

signals:
    // A page's help link asks the main window to show this help topic.
    void helpTopicRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnCurrentIdChanged(int id);
    // Makes the window large enough for the current page's whole texts.
    void FitCurrentPage();

    CPageDlg1* m_pSourceSelection;
    CPageDlg2* m_pDataFile;
    CDlgSqlServerSelectionPage* m_pSqlLogin;
};
