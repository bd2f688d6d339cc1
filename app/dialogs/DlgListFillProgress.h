#pragma once

#include <QDialog>

class QPushButton;

// The window shown while the list is filled for a tree item: an animation and Cancel, which
// stops the filling at once and keeps the rows listed so far.
class CDlgListFillProgress : public QDialog {
    Q_OBJECT

public:
    explicit CDlgListFillProgress(QWidget* parent = nullptr);

    QPushButton& GetCancelButton() { return *m_pCancel; }
    void OnCancel();

signals:
    void stopRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* m_pCancel;
};
