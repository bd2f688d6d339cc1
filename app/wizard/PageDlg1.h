#pragma once

#include <QString>

#include "WizardPage.h"

class QLabel;
class QRadioButton;

// First page of the source wizard: a data file or a live SQL Server instance.
class CPageDlg1 : public CWizardPage {
    Q_OBJECT
public:
    enum ESourceKind { kDataFile = 1, kLiveSqlInstance = 2 };

    // The page the wizard shows after this one for each choice.
    CPageDlg1(int dataFilePageId, int sqlLoginPageId, QWidget* parent = nullptr);

    // 1 data file, 2 live SQL Server instance; set by Next, 0 before.
    int GetSourceKind() const { return m_nSourceKind; }

    int nextId() const override;
    bool validatePage() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* m_pDataFileOption;
    QRadioButton* m_pLiveSqlOption;
    QLabel* m_pDataFileLabel;
    QLabel* m_pLiveSqlLabel;
    int m_nDataFilePageId;
    int m_nSqlLoginPageId;
    int m_nSourceKind = 0;
};
