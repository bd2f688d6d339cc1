#include "AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Plivon for SharePoint Server"));
    auto* banner = new QLabel(this);
    banner->setPixmap(QPixmap(QStringLiteral(":/images/about-banner.png")));
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/images/app-icon.png")).scaled(32, 32));
    auto* info = new QLabel(
        QStringLiteral("Plivon for SharePoint Server\n\n"
                       "Reads the sites, lists, folders and documents of a SharePoint content "
                       "database from a SQL Server 2000, 2005 or 2008 primary data file, without "
                       "a server, or from a live SQL Server."),
        this);
    info->setWordWrap(true);
    info->setFixedWidth(354);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner, 0, Qt::AlignHCenter);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(info);
    layout->addWidget(buttons, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
