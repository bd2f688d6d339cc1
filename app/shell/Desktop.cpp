#include "Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStorageInfo>
#include <QUrl>

#include "AppTitle.h"

namespace {

CDesktop* g_pInstalled = nullptr;

QMessageBox::StandardButtons ButtonsOf(CDesktop::Buttons buttons) {
    switch (buttons) {
        case CDesktop::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case CDesktop::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case CDesktop::OkOnly:
            break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(CDesktop::Icon icon) {
    switch (icon) {
        case CDesktop::Information:
            return QMessageBox::Information;
        case CDesktop::Warning:
            return QMessageBox::Warning;
        case CDesktop::Error:
            return QMessageBox::Critical;
        case CDesktop::Question:
            return QMessageBox::Question;
        case CDesktop::NoIcon:
            break;
    }
    return QMessageBox::NoIcon;
}

// A message box wraps its text no narrower than this on a screen 780 pixels wide or wider.
constexpr int kNarrowestWrap = 300;
// The width of a text that scrolls.
constexpr int kScrollingTextWidth = 500;
// What a message box takes besides its text: the caption bar, the buttons and the margins.
constexpr int kBesidesText = 200;

int TextHeight(const QLabel& label, const QString& text, int width) {
    return label.fontMetrics()
        .boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text)
        .height();
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            const QString& caption, CDesktop::Buttons buttons,
                                            CDesktop::Icon icon, int screenHeight) {
    auto box =
        std::make_unique<QMessageBox>(IconOf(icon), caption, text, ButtonsOf(buttons), parent);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const int room = screenHeight - kBesidesText;
    if (!label || TextHeight(*label, text, kNarrowestWrap) <= room) return box;
    // The box grows with its text: past the screen's height the text scrolls in a box of a
    // known width.
    auto* shown = new QLabel(text);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(label->textInteractionFlags());
    auto* scroll = new QScrollArea(box.get());
    scroll->setWidget(shown);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(kScrollingTextWidth + scroll->verticalScrollBar()->sizeHint().width(),
                         std::min(room, TextHeight(*label, text, kScrollingTextWidth)));
    delete box->layout()->replaceWidget(label, scroll);
    label->hide();
    return box;
}

CDesktop& CDesktop::Get() {
    static CRealDesktop real;
    return g_pInstalled ? *g_pInstalled : real;
}

void CDesktop::Install(CDesktop* desktop) {
    g_pInstalled = desktop;
}

CDesktop::Answer CRealDesktop::MessageBox(QWidget* parent, const QString& text,
                                          const QString& caption, Buttons buttons, Icon icon) {
    const QScreen* screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(parent, text, caption, buttons, icon, screen->availableGeometry().height());
    switch (box->exec()) {
        case QMessageBox::Yes:
            return Yes;
        case QMessageBox::No:
            return No;
        case QMessageBox::Cancel:
            return Cancel;
        default:
            return Ok;
    }
}

bool OpenOrReport(QWidget* parent, const QString& target) {
    CDesktop& desktop = CDesktop::Get();
    if (desktop.Open(target)) return true;
    const QUrl url = QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile);
    const QString shown =
        url.isLocalFile()
            ? QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absoluteFilePath())
            : target;
    desktop.MessageBox(parent,
                       QStringLiteral("The desktop has no application to open \"%1\".").arg(shown),
                       ApplicationTitle(), CDesktop::OkOnly, CDesktop::Warning);
    return false;
}

bool CRealDesktop::Open(const QString& target) {
    const QUrl url = QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile);
    return QDesktopServices::openUrl(url);
}

QString CRealDesktop::ChooseFolder(QWidget* parent, const QString& caption,
                                   const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, caption, startFolder);
}

QString CRealDesktop::ChooseOpenFile(QWidget* parent, const QString& caption,
                                     const QString& startFolder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, startFolder, filter);
}

bool CRealDesktop::IsReadOnlyOpticalMedium(const QString& folder) {
    const QStorageInfo storage(QFileInfo(folder).absoluteFilePath());
    if (!storage.isValid()) return false;
    const QByteArray type = storage.fileSystemType().toLower();
    return type == "iso9660" || type == "udf";
}
