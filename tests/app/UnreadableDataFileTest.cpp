#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "LoadedWindow.h"
#include "QtTreeCtrl.h"
#include "ScriptedDesktop.h"

namespace {

struct Unreadable {
    const char* name;
    QByteArray content;  // null: no file at all
    const char* message;
};

QByteArray NoiseBytes(int size) {
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

class UnreadableDataFileTest : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableDataFileTest, SaysSoShowsWhatWasReadAndStaysReadyForTheNextOpen) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    QTemporaryDir folder;
    const QString path = folder.filePath("content.mdf");
    if (!GetParam().content.isNull()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    window.LoadDataFile(path, true);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QString::fromLatin1(GetParam().message).arg(path));
    // What the catalog reading produced: the "Tables" node, and nothing of SharePoint.
    EXPECT_EQ(window.ChildTexts(TVI_ROOT), std::vector<std::u16string>{u"Tables"});
    EXPECT_FALSE(window.Frame().IsBusy());

    window.LoadDataFile(SamplePath("sharepoint-sample-2005.mdf"), true);
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(window.TopLevel(u"SharePoint Actual"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableDataFileTest,
    ::testing::Values(
        Unreadable{"Missing", QByteArray(), "The data file \"%1\" could not be read."},
        Unreadable{"Empty", QByteArray(""), "The data file \"%1\" could not be read."},
        Unreadable{"Noise", NoiseBytes(16 * 8192),
                   "The data file \"%1\" could not be read whole; the window shows what could "
                   "be read."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
