#include "DlgListFillProgress.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "BusyAnimation.h"

CDlgListFillProgress::CDlgListFillProgress(QWidget* parent)
    : CStopDialog(parent), m_pCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Please Wait.."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new CBusyAnimation(this), 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(m_pCancel, 0, Qt::AlignHCenter);
    // The dialog's drawn size, or more where its button's text needs it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(QSize(348, 132).expandedTo(sizeHint()));
    connect(m_pCancel, &QPushButton::clicked, this, &CStopDialog::OnStop);
}
