#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ConnectionStrings.h"
#include "DlgSqlServerSelectionPage.h"
#include "MYBCGPURLLinkButton.h"
#include "OdbcDriverLocator.h"
#include "PageDlg1.h"
#include "PageDlg2.h"
#include "QtPrinters.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SourceWizard.h"

namespace {

// Every field of a page, so that a test sees that a refusal left them as they were.
QStringList FieldStates(const QWidget& page) {
    QStringList states;
    for (const QLineEdit* edit : page.findChildren<QLineEdit*>())
        states << edit->objectName() + '=' + edit->text();
    for (const QComboBox* combo : page.findChildren<QComboBox*>())
        states << combo->objectName() + '=' + combo->currentText();
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
        states << button->objectName() + (button->isChecked() ? "+" : "-");
    return states;
}

void WriteUtf16(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    file.write(bytes);
}

class SourceWizardTest : public ::testing::Test {
protected:
    struct FieldsTestCall {
        std::u16string server, login, password, database;
        std::int32_t kind;
    };

    void SetUp() override {
        ClearHistories();
        m_Wizard.SetConnectionTester(RecordingTester());
        m_Wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Wizard));
        // A new window gets at most two thirds of the small offscreen screen; give it its size.
        m_Wizard.resize(m_Wizard.sizeHint());
    }
    void TearDown() override { ClearHistories(); }

    static void ClearHistories() {
        QSettings settings;
        settings.remove(CDlgSqlServerSelectionPage::kServerHistorySection);
        settings.remove(CDlgSqlServerSelectionPage::kLoginHistorySection);
    }

    CConnectionTester RecordingTester() {
        CConnectionTester tester;
        tester.testConnectionString = [this](const std::u16string& connectionString,
                                             std::u16string& description) {
            m_StringTests.push_back(connectionString);
            if (!m_bConnects) description = m_strFailure;
            return m_bConnects;
        };
        tester.testConnection = [this](const std::u16string& server, const std::u16string& login,
                                       const std::u16string& password,
                                       const std::u16string& database, std::int32_t kind,
                                       std::u16string& description) {
            m_FieldsTests.push_back({server, login, password, database, kind});
            if (!m_bConnects) description = m_strFailure;
            return m_bConnects;
        };
        return tester;
    }

    void Click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // A radio button or check box reacts to its indicator and text, not to the whole width.
    void ClickOption(QAbstractButton* option) {
        ASSERT_NE(option, nullptr);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
    }
    void ClickNext() { Click(m_Wizard.button(QWizard::NextButton)); }
    void ClickBack() { Click(m_Wizard.button(QWizard::BackButton)); }
    void ClickFinish() { Click(m_Wizard.button(QWizard::FinishButton)); }

    template <typename T>
    T* Find(const QWidget& page, const char* name) {
        T* widget = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Type(QWidget* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        if (auto* combo = qobject_cast<QComboBox*>(field)) field = combo->lineEdit();
        static_cast<QLineEdit*>(field)->clear();
        QTest::keyClicks(field, text);
    }

    void GoToDataFilePage() {
        ClickNext();
        ASSERT_EQ(m_Wizard.currentId(), CSourceWizard::kDataFilePage);
    }
    void GoToSqlLoginPage() {
        Click(Find<QLabel>(m_Wizard.SourceSelectionPage(), "liveSqlLabel"));
        ClickNext();
        ASSERT_EQ(m_Wizard.currentId(), CSourceWizard::kSqlLoginPage);
    }
    QStringList Messages() const {
        QStringList texts;
        for (const auto& message : m_Desktop.messages)
            texts << message.text;
        return texts;
    }

    CScriptedDesktop m_Desktop;
    CSourceWizard m_Wizard;
    QTemporaryDir m_Folder;
    bool m_bConnects = true;
    std::u16string m_strFailure = u"Login failed for user 'sa'.";
    std::vector<std::u16string> m_StringTests;
    std::vector<FieldsTestCall> m_FieldsTests;
};

TEST_F(SourceWizardTest, RawFileLeadsToTheDataFilePageAndBack) {
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kSourceSelectionPage);
    EXPECT_EQ(m_Wizard.windowTitle(), "Select the Database Source");
    EXPECT_TRUE(Find<QRadioButton>(m_Wizard.SourceSelectionPage(), "dataFileOption")->isChecked());
    EXPECT_FALSE(m_Wizard.button(QWizard::FinishButton)->isVisible());
    SaveScreenshot(m_Wizard, "source_wizard_selection");

    ClickNext();
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kDataFilePage);
    EXPECT_EQ(m_Wizard.windowTitle(), "Select Database Location");
    EXPECT_TRUE(m_Wizard.button(QWizard::FinishButton)->isVisible());
    const CPageDlg2& page = m_Wizard.DataFilePage();
    EXPECT_EQ(Find<QLineEdit>(page, "tempFolder")->text(),
              QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator());
    EXPECT_TRUE(Find<QRadioButton>(page, "sql2005Option")->isChecked());
    SaveScreenshot(m_Wizard, "source_wizard_data_file");

    ClickBack();
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kSourceSelectionPage);
    EXPECT_EQ(m_Wizard.windowTitle(), "Select the Database Source");
}

TEST_F(SourceWizardTest, LiveSqlInstanceLeadsToTheLoginPageAndBackToTheSourceSelection) {
    const CPageDlg1& selection = m_Wizard.SourceSelectionPage();
    Click(Find<QLabel>(selection, "liveSqlLabel"));
    EXPECT_TRUE(Find<QRadioButton>(selection, "liveSqlOption")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(selection, "dataFileOption")->isChecked());

    ClickNext();
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kSqlLoginPage);
    EXPECT_EQ(m_Wizard.windowTitle(), "Select Database Location");
    EXPECT_EQ(selection.GetSourceKind(), CPageDlg1::kLiveSqlInstance);
    SaveScreenshot(m_Wizard, "source_wizard_sql_login");

    ClickBack();
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kSourceSelectionPage);
    Click(Find<QLabel>(selection, "dataFileLabel"));
    EXPECT_FALSE(Find<QRadioButton>(selection, "liveSqlOption")->isChecked());
    ClickNext();
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kDataFilePage);
    EXPECT_EQ(selection.GetSourceKind(), CPageDlg1::kDataFile);
}

TEST_F(SourceWizardTest, EachHelpLinkAsksForItsTopic) {
    QSignalSpy spy(&m_Wizard, &CSourceWizard::helpTopicRequested);
    const auto clickHelp = [&] {
        Click(m_Wizard.currentPage()->findChild<CMYBCGPURLLinkButton*>());
        EXPECT_EQ(spy.size(), 1);
        const int topic = spy.isEmpty() ? 0 : spy.takeFirst().at(0).toInt();
        return topic;
    };
    EXPECT_EQ(clickHelp(), 560);
    ClickNext();
    EXPECT_EQ(clickHelp(), 561);
    ClickBack();
    GoToSqlLoginPage();
    EXPECT_EQ(clickHelp(), 563);
}

struct DataFileRefusal {
    const char* name;
    // Typed into the data file field: none, an existing file or a missing one.
    enum { NoFile, ExistingFile, MissingFile } dataFile;
    enum { TempFolder, Emptied, UnderAFile } folder;
    const char* message;
};

class DataFilePageRefusalTest : public SourceWizardTest,
                                public ::testing::WithParamInterface<DataFileRefusal> {};

TEST_P(DataFilePageRefusalTest, RefusesFinishAndKeepsEveryField) {
    const DataFileRefusal& c = GetParam();
    GoToDataFilePage();
    const CPageDlg2& page = m_Wizard.DataFilePage();
    const QString dataFile =
        m_Folder.filePath(c.dataFile == DataFileRefusal::ExistingFile ? "data.mdf" : "missing.mdf");
    if (c.dataFile == DataFileRefusal::ExistingFile) QFile(dataFile).open(QIODevice::WriteOnly);
    QString folder = m_Folder.path();
    if (c.folder == DataFileRefusal::Emptied) folder.clear();
    if (c.folder == DataFileRefusal::UnderAFile) {
        QFile(m_Folder.filePath("plain")).open(QIODevice::WriteOnly);
        folder = m_Folder.filePath("plain/below");
    }
    if (c.dataFile != DataFileRefusal::NoFile) Type(Find<QLineEdit>(page, "filePath"), dataFile);
    Type(Find<QLineEdit>(page, "tempFolder"), folder);
    const QStringList before = FieldStates(page);

    ClickFinish();
    EXPECT_EQ(Messages(), QStringList{c.message});
    EXPECT_EQ(m_Desktop.messages.front().buttons, CDesktop::OkOnly);
    EXPECT_EQ(m_Desktop.messages.front().icon, CDesktop::NoIcon);
    EXPECT_TRUE(m_Wizard.isVisible());
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kDataFilePage);
    EXPECT_EQ(FieldStates(page), before);
    // The working folder is made before the data file is checked.
    EXPECT_EQ(QFileInfo(m_Folder.filePath("TorTempData")).isDir(),
              c.folder == DataFileRefusal::TempFolder && c.dataFile != DataFileRefusal::NoFile);
}

INSTANTIATE_TEST_SUITE_P(
    Finish, DataFilePageRefusalTest,
    ::testing::Values(
        DataFileRefusal{"EmptyDataFile", DataFileRefusal::NoFile, DataFileRefusal::TempFolder,
                        "Please provide valid file path"},
        DataFileRefusal{"EmptyWorkFolder", DataFileRefusal::ExistingFile, DataFileRefusal::Emptied,
                        "Please provide valid file path"},
        DataFileRefusal{"MissingDataFile", DataFileRefusal::MissingFile,
                        DataFileRefusal::TempFolder, "Please provide valid file path"},
        DataFileRefusal{"WorkFolderCannotBeMade", DataFileRefusal::ExistingFile,
                        DataFileRefusal::UnderAFile, "Please provide valid temp path"}),
    [](const ::testing::TestParamInfo<DataFileRefusal>& info) {
        return std::string(info.param.name);
    });

TEST_F(SourceWizardTest, FinishOnTheDataFilePageCreatesTheWorkingFolder) {
    GoToDataFilePage();
    const CPageDlg2& page = m_Wizard.DataFilePage();
    const QString dataFile = m_Folder.filePath("WSS_Content.mdf");
    ASSERT_TRUE(QFile(dataFile).open(QIODevice::WriteOnly));
    m_Desktop.files = {dataFile};
    Click(Find<QPushButton>(page, "browseFile"));
    EXPECT_EQ(Find<QLineEdit>(page, "filePath")->text(), dataFile);
    // Typed without a trailing separator.
    Type(Find<QLineEdit>(page, "tempFolder"), m_Folder.filePath("work"));
    ClickOption(Find<QRadioButton>(page, "sql2000Option"));

    ClickFinish();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_FALSE(m_Wizard.isVisible());
    EXPECT_EQ(m_Wizard.result(), QDialog::Accepted);
    const CSourceWizardResult result = m_Wizard.GetResult();
    EXPECT_EQ(result.sourceKind, CPageDlg1::kDataFile);
    EXPECT_EQ(result.dataFilePath, dataFile);
    EXPECT_EQ(result.workFolderPath, m_Folder.filePath("work/TorTempData/"));
    EXPECT_TRUE(QFileInfo(result.workFolderPath).isDir());
    EXPECT_FALSE(result.sql2005Format);
}

TEST_F(SourceWizardTest, TheFolderChooserRefusesAnOpticalMedium) {
    GoToDataFilePage();
    const CPageDlg2& page = m_Wizard.DataFilePage();
    QLineEdit* folder = Find<QLineEdit>(page, "tempFolder");
    QPushButton* browse = Find<QPushButton>(page, "browseFolder");
    const QString start = folder->text();

    Click(browse);  // cancelled
    EXPECT_EQ(folder->text(), start);

    m_Desktop.folders = {"/media/cdrom/backup"};
    m_Desktop.opticalFolders = {"/media/cdrom"};
    Click(browse);
    EXPECT_EQ(Messages(), QStringList{"Please appropriate path for saving repaired file(s)"});
    EXPECT_EQ(folder->text(), QString());

    m_Desktop.folders = {m_Folder.path()};
    Click(browse);
    EXPECT_EQ(folder->text(), m_Folder.path());
    EXPECT_EQ(m_Desktop.messages.size(), 1u);
}

struct LoginRefusal {
    const char* name;
    const char* server;
    int authentication;
    const char* login;
    const char* password;
    const char* database;
    bool useUdl;
    const char* udlFile;  // written into the test folder: empty for none, "missing" for no file
    const char* udlContent;
    bool udlUtf16;  // as the Data Link dialog writes it, or 8-bit text
    const char* message;
};

class SqlLoginPageRefusalTest : public SourceWizardTest,
                                public ::testing::WithParamInterface<LoginRefusal> {};

TEST_P(SqlLoginPageRefusalTest, RefusesFinishAndKeepsEveryField) {
    const LoginRefusal& c = GetParam();
    GoToSqlLoginPage();
    const CDlgSqlServerSelectionPage& page = m_Wizard.SqlLoginPage();
    Type(Find<QComboBox>(page, "serverCombo"), c.server);
    Find<QComboBox>(page, "authentication")->setCurrentIndex(c.authentication);
    Type(Find<QComboBox>(page, "loginCombo"), c.login);
    Type(Find<QLineEdit>(page, "password"), c.password);
    Type(Find<QLineEdit>(page, "database"), c.database);
    if (c.useUdl) {
        ClickOption(Find<QCheckBox>(page, "useUdl"));
        if (*c.udlFile) {
            const QString path = m_Folder.filePath(c.udlFile);
            if (std::string(c.udlFile) != "missing") {
                if (c.udlUtf16) {
                    WriteUtf16(path, QString::fromLatin1(c.udlContent));
                } else {
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(c.udlContent);
                }
            }
            m_Desktop.files = {path};
            Click(Find<QPushButton>(page, "browseUdl"));
        }
    }
    const QStringList before = FieldStates(page);

    ClickFinish();
    EXPECT_EQ(Messages(), QStringList{c.message});
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kSqlLoginPage);
    EXPECT_TRUE(m_Wizard.isVisible());
    EXPECT_EQ(FieldStates(page), before);
    EXPECT_TRUE(m_FieldsTests.empty());
    EXPECT_TRUE(m_StringTests.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Finish, SqlLoginPageRefusalTest,
    ::testing::Values(
        LoginRefusal{"NoServerAndNoDatabase", "", 0, "", "", "", false, "", "", true,
                     "Please fill server name"},
        LoginRefusal{"NoDatabase", "srv", 0, "", "", "", false, "", "", true,
                     "Please fill database name"},
        LoginRefusal{"NoLogin", "srv", 1, "", "pw", "WSS_Content", false, "", "", true,
                     "Please fill user name"},
        LoginRefusal{"NoPassword", "srv", 1, "sa", "", "WSS_Content", false, "", "", true,
                     "Please fill password"},
        LoginRefusal{"NoUdlFile", "", 0, "", "", "", true, "", "", true,
                     "Please select UDL file using Browse button"},
        LoginRefusal{"MissingUdlFile", "", 0, "", "", "", true, "missing", "", true,
                     "Select file doesnot exist, Please select valid file"},
        LoginRefusal{"EightBitUdlFile", "", 0, "", "", "", true, "ansi.udl",
                     "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                     "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=srv\r\n",
                     false, "The selected file doesnot contain any connection information"},
        LoginRefusal{"UdlFileOfAnotherProvider", "", 0, "", "", "", true, "other.udl",
                     "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                     "Provider=MSDASQL.1;Persist Security Info=False;Data Source=srv\r\n",
                     true, "The selected file doesnot contain any connection information"}),
    [](const ::testing::TestParamInfo<LoginRefusal>& info) {
        return std::string(info.param.name);
    });

TEST_F(SourceWizardTest, WindowsAuthenticationTestsTheConnectionAndSavesTheHistories) {
    GoToSqlLoginPage();
    const CDlgSqlServerSelectionPage& page = m_Wizard.SqlLoginPage();
    EXPECT_FALSE(Find<QComboBox>(page, "loginCombo")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(page, "password")->isEnabled());
    Type(Find<QComboBox>(page, "serverCombo"), "SRV01\\SHAREPOINT");
    Type(Find<QLineEdit>(page, "database"), "WSS_Content");

    ClickFinish();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    ASSERT_EQ(m_FieldsTests.size(), 1u);
    EXPECT_EQ(m_FieldsTests[0].server, u"SRV01\\SHAREPOINT");
    EXPECT_EQ(m_FieldsTests[0].login, u"");
    EXPECT_EQ(m_FieldsTests[0].password, u"");
    EXPECT_EQ(m_FieldsTests[0].kind, kConnectionWindowsAuthentication);
    EXPECT_EQ(m_Wizard.result(), QDialog::Accepted);
    const CSourceWizardResult result = m_Wizard.GetResult();
    EXPECT_EQ(result.sourceKind, CPageDlg1::kLiveSqlInstance);
    EXPECT_EQ(result.server, "SRV01\\SHAREPOINT");
    EXPECT_EQ(result.database, "WSS_Content");
    EXPECT_EQ(result.connectionKind, kConnectionWindowsAuthentication);
    QSettings settings;
    EXPECT_EQ(settings.value("Tormesh SharePoint Info 1/Server Name0").toString(),
              "SRV01\\SHAREPOINT");
    EXPECT_EQ(settings.value("Tormesh SharePoint Info 1/Server Name").toString(),
              "SRV01\\SHAREPOINT");
}

TEST_F(SourceWizardTest, SqlServerAuthenticationKeepsThePasswordOutOfTheSettings) {
    GoToSqlLoginPage();
    const CDlgSqlServerSelectionPage& page = m_Wizard.SqlLoginPage();
    Find<QComboBox>(page, "authentication")->setCurrentIndex(kConnectionSqlServerAuthentication);
    EXPECT_TRUE(Find<QComboBox>(page, "loginCombo")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(page, "password")->isEnabled());
    Type(Find<QComboBox>(page, "serverCombo"), "srv");
    Type(Find<QComboBox>(page, "loginCombo"), "sa");
    Type(Find<QLineEdit>(page, "password"), "S3cret;pw");
    Type(Find<QLineEdit>(page, "database"), "WSS_Content");

    ClickFinish();
    ASSERT_EQ(m_FieldsTests.size(), 1u);
    EXPECT_EQ(m_FieldsTests[0].password, u"S3cret;pw");
    EXPECT_EQ(m_FieldsTests[0].kind, kConnectionSqlServerAuthentication);
    const CSourceWizardResult result = m_Wizard.GetResult();
    EXPECT_EQ(result.login, "sa");
    EXPECT_EQ(result.password, "S3cret;pw");
    QSettings settings;
    EXPECT_EQ(settings.value("Tormesh SharePoint Info 2/Db Name0").toString(), "sa");
    EXPECT_EQ(settings.value("Tormesh SharePoint Info 2/Db Name").toString(), "sa");
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(settings.value(key).toString().contains("S3cret")) << key.toStdString();
}

TEST_F(SourceWizardTest, AFailedTestShowsTheProvidersDescriptionOnceAndSavesNothing) {
    m_bConnects = false;
    GoToSqlLoginPage();
    const CDlgSqlServerSelectionPage& page = m_Wizard.SqlLoginPage();
    Type(Find<QComboBox>(page, "serverCombo"), "srv");
    Type(Find<QLineEdit>(page, "database"), "WSS_Content");
    const QStringList before = FieldStates(page);

    ClickFinish();
    EXPECT_EQ(Messages(), QStringList{"Login failed for user 'sa'."});
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kSqlLoginPage);
    EXPECT_EQ(FieldStates(page), before);
    EXPECT_FALSE(QSettings().contains("Tormesh SharePoint Info 1/Server Name0"));
}

TEST_F(SourceWizardTest, TheAuthenticationAndTheUdlOptionSwitchTheFields) {
    GoToSqlLoginPage();
    const CDlgSqlServerSelectionPage& page = m_Wizard.SqlLoginPage();
    const auto enabled = [&] {
        QString states;
        for (const char* name : {"serverCombo", "authentication", "loginCombo", "password",
                                 "database", "udlPath", "browseUdl"})
            states += Find<QWidget>(page, name)->isEnabled() ? '1' : '0';
        return states;
    };
    EXPECT_EQ(enabled(), "1100100");
    auto* authentication = Find<QComboBox>(page, "authentication");
    authentication->setCurrentIndex(kConnectionSqlServerAuthentication);
    EXPECT_EQ(enabled(), "1111100");
    authentication->setCurrentIndex(kConnectionWindowsAuthentication);
    EXPECT_EQ(enabled(), "1100100");
    auto* useUdl = Find<QCheckBox>(page, "useUdl");
    ClickOption(useUdl);
    EXPECT_EQ(enabled(), "0000011");
    // Leaving the file road opens login and password whatever the authentication.
    ClickOption(useUdl);
    EXPECT_EQ(enabled(), "1111100");
}

TEST_F(SourceWizardTest, AUdlFileGivesItsConnectionStringWithoutTouchingTheHistories) {
    const QString udl = m_Folder.filePath("sharepoint.udl");
    const QString line = QStringLiteral(
        "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
        "Initial Catalog=WSS_Content;Data Source=SRV01");
    WriteUtf16(
        udl, "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + line + "\r\n");
    GoToSqlLoginPage();
    const CDlgSqlServerSelectionPage& page = m_Wizard.SqlLoginPage();
    ClickOption(Find<QCheckBox>(page, "useUdl"));
    for (const char* disabled : {"serverCombo", "authentication", "loginCombo", "database"})
        EXPECT_FALSE(Find<QWidget>(page, disabled)->isEnabled()) << disabled;
    EXPECT_FALSE(Find<QLineEdit>(page, "password")->isEnabled());
    m_Desktop.files = {udl};
    Click(Find<QPushButton>(page, "browseUdl"));

    ClickFinish();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    ASSERT_EQ(m_StringTests.size(), 1u);
    EXPECT_EQ(m_StringTests[0], line.toStdU16String());
    EXPECT_TRUE(m_FieldsTests.empty());
    const CSourceWizardResult result = m_Wizard.GetResult();
    EXPECT_EQ(result.connectionKind, kConnectionUdlFile);
    EXPECT_EQ(result.udlConnectionString, line);
    EXPECT_TRUE(QSettings().allKeys().filter("Tormesh").isEmpty());
}

TEST_F(SourceWizardTest, ComingBackToTheLoginPageRestoresTheStoredHistory) {
    {
        QSettings settings;
        settings.setValue("Tormesh SharePoint Info 1/Server Name0", "alpha");
        settings.setValue("Tormesh SharePoint Info 1/Server Name1", "beta");
        settings.setValue("Tormesh SharePoint Info 1/Server Name", "beta");
    }
    GoToSqlLoginPage();
    auto* server = Find<QComboBox>(m_Wizard.SqlLoginPage(), "serverCombo");
    EXPECT_EQ(server->currentText(), "beta");
    EXPECT_EQ(server->count(), 2);
    Type(server, "typed");
    ClickBack();
    ClickNext();
    EXPECT_EQ(server->currentText(), "beta");
}

// The live database layer's own test: nothing listens on port 1 of the loopback address.
TEST_F(SourceWizardTest, TheLiveLayersFailureIsShownOnceWithoutThePassword) {
    if (FindFreeTdsDriver().empty()) GTEST_SKIP() << "FreeTDS ODBC driver not found";
    m_Wizard.SetConnectionTester(CConnectionTester());
    GoToSqlLoginPage();
    const CDlgSqlServerSelectionPage& page = m_Wizard.SqlLoginPage();
    Find<QComboBox>(page, "authentication")->setCurrentIndex(kConnectionSqlServerAuthentication);
    Type(Find<QComboBox>(page, "serverCombo"), "127.0.0.1,1");
    Type(Find<QComboBox>(page, "loginCombo"), "sa");
    Type(Find<QLineEdit>(page, "password"), "Pw;Secret=1");
    Type(Find<QLineEdit>(page, "database"), "WSS_Content");

    ClickFinish();
    ASSERT_EQ(m_Desktop.messages.size(), 1u);
    const QString shown = m_Desktop.messages[0].text;
    EXPECT_TRUE(shown.contains("FreeTDS")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Secret")) << shown.toStdString();
    EXPECT_EQ(m_Wizard.currentId(), CSourceWizard::kSqlLoginPage);
}

}  // namespace
