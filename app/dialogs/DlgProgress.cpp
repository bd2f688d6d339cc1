#include "DlgProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppTitle.h"
#include "Desktop.h"

CDlgProgress::CDlgProgress(QWidget* parent)
    : CStopDialog(parent),
      m_pText(new QLabel(QStringLiteral("Static"), this)),
      m_pProgress(new QProgressBar(this)),
      m_pProgress2(new QProgressBar(this)),
      m_pStop(new QPushButton(QStringLiteral("Stop"), this)) {
    setWindowTitle(QStringLiteral(" Please wait while the current process finishes\u2026."));
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pProgress->setTextVisible(false);
    m_pProgress->setMaximumHeight(14);
    // The second bar is handed to the engine like the first but never shown.
    m_pProgress2->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pProgress);
    layout->addWidget(m_pStop, 0, Qt::AlignHCenter);
    layout->addWidget(m_pProgress2);
    // The dialog's drawn size, or more where its texts need it (the text's minimum is the
    // whole text, so the dialog grows with the counts).
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(QSize(474, 230).expandedTo(sizeHint()));
    connect(m_pStop, &QPushButton::clicked, this, &CStopDialog::OnStop);
}

void CDlgProgress::SetText(const QString& text) {
    m_pText->setText(text);
}

QString CDlgProgress::GetText() const {
    return m_pText->text();
}

bool CDlgProgress::GrantStop() {
    return CDesktop::Get().MessageBox(
               this, QStringLiteral("Do you really want to stop current process?"),
               ApplicationTitle(), CDesktop::YesNo, CDesktop::NoIcon) == CDesktop::Yes;
}
