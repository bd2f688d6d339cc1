#include "StopDialog.h"

#include <QCloseEvent>

CStopDialog::CStopDialog(QWidget* parent) : QDialog(parent) {
    setModal(false);
}

void CStopDialog::OnStop() {
    if (!GrantStop()) return;
    emit stopRequested();
    hide();
}

void CStopDialog::reject() {
    OnStop();
}

void CStopDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnStop();
}
