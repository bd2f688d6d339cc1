#pragma once

#include <QString>

#include "WizardPage.h"

class QLineEdit;
class QRadioButton;

// Data file page of the source wizard: the data file, the folder for the work files and the
// data file's page format. Finish creates the working folder inside the chosen folder.
class CPageDlg2 : public CWizardPage {
    Q_OBJECT
public:
    explicit CPageDlg2(QWidget* parent = nullptr);

    // The results of the last accepted Finish.
    QString GetFilePath() const { return m_strFilePath; }
    // The chosen folder followed by "TorTempData" and a separator.
    QString GetTempFolderPath() const { return m_strTempFolderPath; }
    // True for a SQL Server 2005/2008 file, false for SQL Server 2000.
    bool IsSql2005Format() const { return m_bSql2005Format; }

    // The last page: Finish ends the wizard.
    int nextId() const override { return -1; }
    bool validatePage() override;

private:
    void OnBrowseDataFile();
    void OnBrowseWorkFolder();

    QLineEdit* m_pFilePath;
    QLineEdit* m_pTempFolder;
    QRadioButton* m_pSql2005Option;
    QRadioButton* m_pSql2000Option;

    QString m_strFilePath;
    QString m_strTempFolderPath;
    bool m_bSql2005Format = true;
};
