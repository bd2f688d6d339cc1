#include "PageDlg2.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Desktop.h"
#include "FileManager.h"
#include "WorkFolder.h"

CPageDlg2::CPageDlg2(QWidget* parent)
    : CWizardPage(378, 161, QStringLiteral("Select Database Location"),
                  QStringLiteral("Please select the database location and press Finish button"),
                  561, parent) {
    Place(m_pInstruction, 7, 11, 364, 8);
    Place(m_pHelpLink, 7, 26, 364, 8);

    AddLabel(QStringLiteral("Select Database File"), 7, 62, 66, 8, true);
    m_pFilePath = new QLineEdit(this);
    m_pFilePath->setObjectName(QStringLiteral("filePath"));
    Place(m_pFilePath, 81, 58, 223, 14);
    auto* browseFile = new QPushButton(QStringLiteral("Browse"), this);
    browseFile->setObjectName(QStringLiteral("browseFile"));
    Place(browseFile, 306, 58, 50, 14);

    AddLabel(QStringLiteral("Select Temp File"), 8, 83, 52, 8, true);
    m_pTempFolder =
        new QLineEdit(WithTrailingSeparator(QDir::toNativeSeparators(QDir::tempPath())), this);
    m_pTempFolder->setObjectName(QStringLiteral("tempFolder"));
    Place(m_pTempFolder, 82, 79, 223, 14);
    auto* browseFolder = new QPushButton(QStringLiteral("Browse"), this);
    browseFolder->setObjectName(QStringLiteral("browseFolder"));
    Place(browseFolder, 306, 79, 50, 14);

    auto* group = new QGroupBox(QStringLiteral("Select the SQL file Version"), this);
    Place(group, 7, 105, 364, 48);
    m_pSql2005Option = new QRadioButton(QStringLiteral("SQL 2005/2008 file"), this);
    m_pSql2005Option->setObjectName(QStringLiteral("sql2005Option"));
    m_pSql2005Option->setFont(BoldFont(font()));
    Place(m_pSql2005Option, 19, 118, 142, 10);
    m_pSql2000Option = new QRadioButton(QStringLiteral("SQL 2000 file"), this);
    m_pSql2000Option->setObjectName(QStringLiteral("sql2000Option"));
    m_pSql2000Option->setFont(BoldFont(font()));
    Place(m_pSql2000Option, 19, 136, 122, 10);
    m_pSql2005Option->setChecked(true);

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
