#pragma once

#include "StopDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The please-wait window of a load: the running counts, the progress bar the engine and the
// live builders drive, and Stop, which asks before it stops the load.
class CDlgProgress : public CStopDialog {
    Q_OBJECT

public:
    explicit CDlgProgress(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString GetText() const;
    QProgressBar& GetProgressBar() { return *m_pProgress; }
    QProgressBar& GetSecondProgressBar() { return *m_pProgress2; }
    QPushButton& GetStopButton() { return *m_pStop; }

protected:
    // Asks "Do you really want to stop current process?": granted on Yes.
    bool GrantStop() override;

private:
    QLabel* m_pText;
    QProgressBar* m_pProgress;
    QProgressBar* m_pProgress2;
    QPushButton* m_pStop;
};
