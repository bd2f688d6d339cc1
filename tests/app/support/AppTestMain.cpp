// The user interface tests' entry: one QApplication for every test, offscreen unless the
// caller chose a platform, and the application profile in a temporary folder so that no test
// reads or writes the user's settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir profile;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("plivon for SharePoint Server1"));
    QApplication::setApplicationName(QStringLiteral("Plivon for SharePoint Server"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
