#pragma once

#include <QDialog>

// A please-wait window whose only way out is a stop of the work it waits for: its button, Escape
// and the close box all ask for the stop the same way, and the window stays until the stop is
// granted.
class CStopDialog : public QDialog {
    Q_OBJECT

public:
    explicit CStopDialog(QWidget* parent);

    // Asks the main window to stop the work, once granted, and hides the window.
    void OnStop();

signals:
    void stopRequested();

protected:
    // Whether the stop is granted; at once unless a window asks first.
    virtual bool GrantStop() { return true; }
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
};
