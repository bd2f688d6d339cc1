#include "WizardPage.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QWizard>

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

CWizardPage::CWizardPage(int widthDlu, int heightDlu, const QString& caption,
                         const QString& instruction, int helpTopic, QWidget* parent)
    : QWizardPage(parent), m_strCaption(caption) {
    // Dialog base units as Windows derives them from the dialog font, taken from its bold form:
    // the pages' labels are bold, and this font is wider than the one the dialogs were drawn
    // for.
    const QFontMetrics metrics(BoldFont(font()));
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m_nBaseUnitX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    m_nBaseUnitY = metrics.height();

    // The page is white in every look, so its texts are dark whatever the look's own are.
    setPalette(QPalette(QColor(240, 240, 240), Qt::white));
    setAutoFillBackground(true);
    setMinimumSize(DluToPixelsX(widthDlu), DluToPixelsY(heightDlu));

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
}

void CWizardPage::OnSetActive() {
    if (wizard()) wizard()->setWindowTitle(m_strCaption);
}

void CWizardPage::Place(QWidget* control, int x, int y, int width, int height) const {
    control->setGeometry(DluToPixelsX(x), DluToPixelsY(y), DluToPixelsX(width),
                         DluToPixelsY(height));
}

QLabel* CWizardPage::AddLabel(const QString& text, int x, int y, int width, int height, bool bold) {
    auto* label = new QLabel(text, this);
    if (bold) label->setFont(BoldFont(font()));
    Place(label, x, y, width, height);
    // The dialog was drawn for a narrower font: a label grows to show its whole text.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    return label;
}

void CWizardPage::ShowMessage(const QString& text) {
    CDesktop::Get().MessageBox(this, text, QCoreApplication::applicationName(), CDesktop::OkOnly,
                               CDesktop::NoIcon);
}

int CWizardPage::DluToPixelsX(int dlu) const {
    return dlu * m_nBaseUnitX / 4;
}

int CWizardPage::DluToPixelsY(int dlu) const {
    return dlu * m_nBaseUnitY / 8;
}
