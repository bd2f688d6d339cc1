#include "Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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

}  // namespace

CDesktop& CDesktop::Get() {
    static CRealDesktop real;
    return g_pInstalled ? *g_pInstalled : real;
}

void CDesktop::Install(CDesktop* desktop) {
    g_pInstalled = desktop;
}

CDesktop::Answer CRealDesktop::MessageBox(QWidget* parent, const QString& text,
                                          const QString& caption, Buttons buttons, Icon icon) {
    QMessageBox box(IconOf(icon), caption, text, ButtonsOf(buttons), parent);
    switch (box.exec()) {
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
