#include "DlgSqlServerSelectionPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ConnectionStrings.h"
#include "Desktop.h"
#include "HistoryCombo.h"
#include "UdlFile.h"

CDlgSqlServerSelectionPage::CDlgSqlServerSelectionPage(QWidget* parent)
    : CWizardPage(QStringLiteral("Select Database Location"),
                  QStringLiteral(
                      "Please Select source type of SharePoint database and press Finish button"),
                  563, parent) {
    m_pServerCombo = new CHistoryCombo(this);
    m_pServerCombo->setObjectName(QStringLiteral("serverCombo"));
    m_pAuthentication = new QComboBox(this);
    m_pAuthentication->setObjectName(QStringLiteral("authentication"));
    // The index is the connection kind.
    m_pAuthentication->addItem(QStringLiteral("Windows Authentication"));
    m_pAuthentication->addItem(QStringLiteral("SQL Server Authentication"));
    m_pLoginCombo = new CHistoryCombo(this);
    m_pLoginCombo->setObjectName(QStringLiteral("loginCombo"));
    m_pPassword = new QLineEdit(this);
    m_pPassword->setObjectName(QStringLiteral("password"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pDatabase = new QLineEdit(this);
    m_pDatabase->setObjectName(QStringLiteral("database"));
    for (QWidget* field :
         {static_cast<QWidget*>(m_pServerCombo), static_cast<QWidget*>(m_pAuthentication),
          static_cast<QWidget*>(m_pLoginCombo), static_cast<QWidget*>(m_pPassword),
          static_cast<QWidget*>(m_pDatabase)})
        field->setMinimumWidth(FieldWidth(30));

    // Login and password belong to SQL Server authentication: their labels stand indented.
    QLabel* login = MakeLabel(QStringLiteral("Login:"), true);
    login->setIndent(Indent());
    QLabel* password = MakeLabel(QStringLiteral("Password:"), true);
    password->setIndent(Indent());
    auto* fields = new QGridLayout;
    fields->addWidget(MakeLabel(QStringLiteral("Server Name:"), true), 0, 0);
    fields->addWidget(m_pServerCombo, 0, 1);
    fields->addWidget(MakeLabel(QStringLiteral("Authentication:"), true), 1, 0);
    fields->addWidget(m_pAuthentication, 1, 1);
    fields->addWidget(login, 2, 0);
    fields->addWidget(m_pLoginCombo, 2, 1);
    fields->addWidget(password, 3, 0);
    fields->addWidget(m_pPassword, 3, 1);
    fields->addWidget(MakeLabel(QStringLiteral("Database Name:"), true), 4, 0);
    fields->addWidget(m_pDatabase, 4, 1);
    fields->addWidget(
        MakeLabel(
            QStringLiteral(
                "(Enter the name of Live SQL database from which items need to be recovered)"),
            false),
        5, 1, 1, 2);
    fields->setColumnStretch(2, 1);
    Content().addLayout(fields);

    m_pUseUdl = new QCheckBox(
        QStringLiteral("Use UDL file for connection information (Please see help file for "
                       "detailed information)"),
        this);
    m_pUseUdl->setObjectName(QStringLiteral("useUdl"));
    m_pUdlPath = new QLineEdit(this);
    m_pUdlPath->setObjectName(QStringLiteral("udlPath"));
    m_pUdlPath->setMinimumWidth(FieldWidth(40));
    m_pBrowseUdl = new QPushButton(QStringLiteral("Browse"), this);
    m_pBrowseUdl->setObjectName(QStringLiteral("browseUdl"));
    auto* udlFile = new QHBoxLayout;
    udlFile->addSpacing(Indent());
    udlFile->addWidget(m_pUdlPath);
    udlFile->addWidget(m_pBrowseUdl);
    udlFile->addStretch(1);
    Content().addSpacing(fontMetrics().height() / 2);
    Content().addWidget(m_pUseUdl);
    Content().addLayout(udlFile);

    m_pLoginCombo->setEnabled(false);
    m_pPassword->setEnabled(false);
    m_pUdlPath->setEnabled(false);
    m_pBrowseUdl->setEnabled(false);

    connect(m_pAuthentication, &QComboBox::currentIndexChanged, this,
            &CDlgSqlServerSelectionPage::OnSelChangeAuthentication);
    connect(m_pUseUdl, &QCheckBox::toggled, this, &CDlgSqlServerSelectionPage::OnClickUseUdl);
    connect(m_pBrowseUdl, &QPushButton::clicked, this, &CDlgSqlServerSelectionPage::OnBrowseUdl);
}

void CDlgSqlServerSelectionPage::OnSetActive() {
    CWizardPage::OnSetActive();
    // What was typed before leaving the page gives way to the stored history.
    m_pServerCombo->LoadHistory(kServerHistorySection, kServerHistoryKey);
    m_pLoginCombo->LoadHistory(kLoginHistorySection, kLoginHistoryKey);
}

bool CDlgSqlServerSelectionPage::validatePage() {
    return m_pUseUdl->isChecked() ? FinishWithUdlFile() : FinishWithFields();
}

bool CDlgSqlServerSelectionPage::FinishWithUdlFile() {
    const QString path = m_pUdlPath->text();
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("Please select UDL file using Browse button"));
        return false;
    }
    if (!QFileInfo::exists(path)) {
        ShowMessage(QStringLiteral("Select file doesnot exist, Please select valid file"));
        return false;
    }
    const QString connectionString = ReadUdlConnectionString(path);
    if (connectionString.isEmpty()) {
        ShowMessage(QStringLiteral("The selected file doesnot contain any connection information"));
        return false;
    }
    if (!TestConnectionString(connectionString)) return false;
    // The histories are kept for the fields only.
    m_strConnectionString = connectionString;
    m_nConnectionKind = kConnectionUdlFile;
    return true;
}

bool CDlgSqlServerSelectionPage::FinishWithFields() {
    const std::int32_t kind = m_pAuthentication->currentIndex();
    if (m_pServerCombo->currentText().isEmpty()) {
        ShowMessage(QStringLiteral("Please fill server name"));
        return false;
    }
    if (m_pDatabase->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please fill database name"));
        return false;
    }
    if (kind == kConnectionSqlServerAuthentication) {
        if (m_pLoginCombo->currentText().isEmpty()) {
            ShowMessage(QStringLiteral("Please fill user name"));
            return false;
        }
        if (m_pPassword->text().isEmpty()) {
            ShowMessage(QStringLiteral("Please fill password"));
            return false;
        }
    }
    if (!TestConnection(kind)) return false;
    m_strServer = m_pServerCombo->currentText();
    m_strLogin = m_pLoginCombo->currentText();
    m_strPassword = m_pPassword->text();
    m_strDatabase = m_pDatabase->text();
    m_nConnectionKind = kind;
    m_pServerCombo->SaveHistory();
    m_pLoginCombo->SaveHistory();
    return true;
}

void CDlgSqlServerSelectionPage::OnSelChangeAuthentication(int index) {
    const bool sqlServerAuthentication = index != kConnectionWindowsAuthentication;
    m_pLoginCombo->setEnabled(sqlServerAuthentication);
    m_pPassword->setEnabled(sqlServerAuthentication);
}

void CDlgSqlServerSelectionPage::OnClickUseUdl(bool checked) {
    // Leaving the file road enables login and password whatever the authentication.
    for (QWidget* field :
         {static_cast<QWidget*>(m_pServerCombo), static_cast<QWidget*>(m_pAuthentication),
          static_cast<QWidget*>(m_pLoginCombo), static_cast<QWidget*>(m_pPassword),
          static_cast<QWidget*>(m_pDatabase)})
        field->setEnabled(!checked);
    m_pUdlPath->setEnabled(checked);
    m_pBrowseUdl->setEnabled(checked);
}

void CDlgSqlServerSelectionPage::OnBrowseUdl() {
    const QString path =
        CDesktop::Get().ChooseOpenFile(this, QStringLiteral("Select udl file"), QString(),
                                       QStringLiteral("Microsoft Data Link Files (*.udl)"));
    if (!path.isEmpty()) m_pUdlPath->setText(path);
}

bool CDlgSqlServerSelectionPage::TestConnectionString(const QString& connectionString) {
    std::u16string description;
    if (m_Tester.testConnectionString(connectionString.toStdU16String(), description)) return true;
    ShowMessage(QString::fromStdU16String(description));
    return false;
}

bool CDlgSqlServerSelectionPage::TestConnection(std::int32_t kind) {
    std::u16string description;
    if (m_Tester.testConnection(m_pServerCombo->currentText().toStdU16String(),
                                m_pLoginCombo->currentText().toStdU16String(),
                                m_pPassword->text().toStdU16String(),
                                m_pDatabase->text().toStdU16String(), kind, description))
        return true;
    ShowMessage(QString::fromStdU16String(description));
    return false;
}
