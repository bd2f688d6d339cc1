#pragma once

#include <QString>
#include <cstdint>

#include "ConnectionTester.h"
#include "WizardPage.h"

class CHistoryCombo;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// SQL Server login page of the source wizard: server, authentication, login, password and
// database, or a Data Link (.udl) file. Finish tests the connection before it lets the wizard
// end, and only then saves the server and login histories (never the password).
class CDlgSqlServerSelectionPage : public CWizardPage {
    Q_OBJECT
public:
    static inline const QString kServerHistorySection = QStringLiteral("Tormesh SharePoint Info 1");
    static inline const QString kServerHistoryKey = QStringLiteral("Server Name");
    static inline const QString kLoginHistorySection = QStringLiteral("Tormesh SharePoint Info 2");
    static inline const QString kLoginHistoryKey = QStringLiteral("Db Name");

    explicit CDlgSqlServerSelectionPage(QWidget* parent = nullptr);

    // The tests Finish runs; the live database layer's unless replaced.
    void SetConnectionTester(CConnectionTester tester) { m_Tester = std::move(tester); }

    // The results of the last accepted Finish; the fields for kinds 0 and 1, the connection
    // string for kind 3.
    QString GetServer() const { return m_strServer; }
    QString GetLogin() const { return m_strLogin; }
    QString GetPassword() const { return m_strPassword; }
    QString GetDatabase() const { return m_strDatabase; }
    QString GetConnectionString() const { return m_strConnectionString; }
    std::int32_t GetConnectionKind() const { return m_nConnectionKind; }

    void OnSetActive() override;
    bool validatePage() override;

private:
    bool FinishWithUdlFile();
    bool FinishWithFields();
    void OnSelChangeAuthentication(int index);
    void OnClickUseUdl(bool checked);
    void OnBrowseUdl();
    // Each shows the provider's description when the test fails.
    bool TestConnectionString(const QString& connectionString);
    bool TestConnection(std::int32_t kind);

    CHistoryCombo* m_pServerCombo;
    QComboBox* m_pAuthentication;
    CHistoryCombo* m_pLoginCombo;
    QLineEdit* m_pPassword;
    QLineEdit* m_pDatabase;
    QCheckBox* m_pUseUdl;
    QLineEdit* m_pUdlPath;
    QPushButton* m_pBrowseUdl;

    CConnectionTester m_Tester;
    QString m_strServer;
    QString m_strLogin;
    QString m_strPassword;
    QString m_strDatabase;
    QString m_strConnectionString;
    std::int32_t m_nConnectionKind = 0;
};
