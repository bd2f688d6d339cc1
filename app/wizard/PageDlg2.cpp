#include "PageDlg2.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Desktop.h"
#include "FileManager.h"
#include "WorkFolder.h"

CPageDlg2::CPageDlg2(QWidget* parent)
    : CWizardPage(QStringLiteral("Select Database Location"),
                  QStringLiteral("Please select the database location and press Finish button"),
                  561, parent) {
    m_pFilePath = new QLineEdit(this);
    m_pFilePath->setObjectName(QStringLiteral("filePath"));
    m_pFilePath->setMinimumWidth(FieldWidth(40));
    auto* browseFile = new QPushButton(QStringLiteral("Browse"), this);
    browseFile->setObjectName(QStringLiteral("browseFile"));

    m_pTempFolder =
        new QLineEdit(WithTrailingSeparator(QDir::toNativeSeparators(QDir::tempPath())), this);
    m_pTempFolder->setObjectName(QStringLiteral("tempFolder"));
    m_pTempFolder->setMinimumWidth(FieldWidth(40));
    auto* browseFolder = new QPushButton(QStringLiteral("Browse"), this);
    browseFolder->setObjectName(QStringLiteral("browseFolder"));

    auto* paths = new QGridLayout;
    paths->addWidget(MakeLabel(QStringLiteral("Select Database File"), true), 0, 0);
    paths->addWidget(m_pFilePath, 0, 1);
    paths->addWidget(browseFile, 0, 2);
    paths->addWidget(MakeLabel(QStringLiteral("Select Temp File"), true), 1, 0);
    paths->addWidget(m_pTempFolder, 1, 1);
    paths->addWidget(browseFolder, 1, 2);
    paths->setColumnStretch(1, 1);
    Content().addLayout(paths);
    Content().addSpacing(fontMetrics().height());

    auto* group = new QGroupBox(QStringLiteral("Select the SQL file Version"), this);
    m_pSql2005Option = new QRadioButton(QStringLiteral("SQL 2005/2008 file"), group);
    m_pSql2005Option->setObjectName(QStringLiteral("sql2005Option"));
    m_pSql2005Option->setFont(BoldFont(font()));
    m_pSql2000Option = new QRadioButton(QStringLiteral("SQL 2000 file"), group);
    m_pSql2000Option->setObjectName(QStringLiteral("sql2000Option"));
    m_pSql2000Option->setFont(BoldFont(font()));
    m_pSql2005Option->setChecked(true);
    auto* versions = new QVBoxLayout(group);
    versions->addWidget(m_pSql2005Option);
    versions->addWidget(m_pSql2000Option);
    Content().addWidget(group);

    connect(browseFile, &QPushButton::clicked, this, &CPageDlg2::OnBrowseDataFile);
    connect(browseFolder, &QPushButton::clicked, this, &CPageDlg2::OnBrowseWorkFolder);
}

bool CPageDlg2::validatePage() {
    const QString filePath = m_pFilePath->text();
    QString folder = m_pTempFolder->text();
    if (filePath.isEmpty() || folder.isEmpty()) {
        ShowMessage(QStringLiteral("Please provide valid file path"));
        return false;
    }
    // The folder is created before the data file is checked, and stays when Finish is refused.
    folder = WithTrailingSeparator(WithTrailingSeparator(folder) + kWorkFolderName);
    CreateFolderPath(QDir::fromNativeSeparators(folder).toStdU16String());
    if (!QFileInfo::exists(filePath)) {
        ShowMessage(QStringLiteral("Please provide valid file path"));
        return false;
    }
    if (!QFileInfo::exists(folder)) {
        ShowMessage(QStringLiteral("Please provide valid temp path"));
        return false;
    }
    m_strFilePath = filePath;
    m_strTempFolderPath = folder;
    m_bSql2005Format = m_pSql2005Option->isChecked();
    return true;
}

void CPageDlg2::OnBrowseDataFile() {
    const QString path = CDesktop::Get().ChooseOpenFile(
        this, QStringLiteral("Select File to Recover"), QString(),
        QStringLiteral("SQL Files (*.mdf);;SQL Files (*.dat);;All Files (*.*)"));
    if (!path.isEmpty()) m_pFilePath->setText(QDir::toNativeSeparators(path));
}

void CPageDlg2::OnBrowseWorkFolder() {
    const QString folder = CDesktop::Get().ChooseFolder(
        this, QStringLiteral("Select location to save repaired file(s)"), m_pTempFolder->text());
    if (folder.isEmpty()) return;
    if (CDesktop::Get().IsReadOnlyOpticalMedium(folder)) {
        ShowMessage(QStringLiteral("Please appropriate path for saving repaired file(s)"));
        m_pTempFolder->clear();
        return;
    }
    m_pTempFolder->setText(QDir::toNativeSeparators(folder));
}
