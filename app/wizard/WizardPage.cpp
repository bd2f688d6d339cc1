#include "WizardPage.h"

#include <QFontMetrics>
#include <QVBoxLayout>
#include <QWizard>

#include "AppTitle.h"
#include "Desktop.h"

namespace {

// The instruction and the help link are blue on the white page.
void MakeBlue(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label.setPalette(palette);
}

}  // namespace

QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

CWizardPage::CWizardPage(const QString& caption, const QString& instruction, int helpTopic,
                         QWidget* parent)
    : QWizardPage(parent), m_strCaption(caption) {
    // The page is white in every look, so its texts are dark whatever the look's own are.
    setPalette(QPalette(QColor(240, 240, 240), Qt::white));
    setAutoFillBackground(true);

    m_pInstruction = new QLabel(instruction, this);
    m_pInstruction->setObjectName(QStringLiteral("instruction"));
    m_pInstruction->setFont(BoldFont(font()));
    MakeBlue(*m_pInstruction);

    m_pHelpLink = new CMYBCGPURLLinkButton(
        QStringLiteral("To know more about this step, please click here."), this);
    m_pHelpLink->setObjectName(QStringLiteral("helpLink"));
    MakeBlue(*m_pHelpLink);
    connect(m_pHelpLink, &CMYBCGPURLLinkButton::clicked, this,
            [this, helpTopic] { emit helpTopicRequested(helpTopic); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pInstruction);
    // Only the link's own text answers a click.
    layout->addWidget(m_pHelpLink, 0, Qt::AlignLeft);
    layout->addSpacing(2 * fontMetrics().height());
    m_pContent = new QVBoxLayout;
    layout->addLayout(m_pContent);
    layout->addStretch(1);
}

void CWizardPage::OnSetActive() {
    if (wizard()) wizard()->setWindowTitle(m_strCaption);
}

QLabel* CWizardPage::MakeLabel(const QString& text, bool bold) {
    auto* label = new QLabel(text, this);
    if (bold) label->setFont(BoldFont(font()));
    return label;
}

int CWizardPage::FieldWidth(int characters) const {
    return characters * fontMetrics().averageCharWidth();
}

int CWizardPage::Indent() const {
    return 3 * fontMetrics().height();
}

void CWizardPage::ShowMessage(const QString& text) {
    CDesktop::Get().MessageBox(this, text, ApplicationTitle(), CDesktop::OkOnly, CDesktop::NoIcon);
}
