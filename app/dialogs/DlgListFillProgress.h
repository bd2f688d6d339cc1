#pragma once

#include "StopDialog.h"

class QPushButton;

// The window shown while the list is filled for a tree item: an animation and Cancel, which
// stops the filling at once and keeps the rows listed so far.
class CDlgListFillProgress : public CStopDialog {
    Q_OBJECT

public:
    explicit CDlgListFillProgress(QWidget* parent = nullptr);

    QPushButton& GetCancelButton() { return *m_pCancel; }

private:
    QPushButton* m_pCancel;
};
