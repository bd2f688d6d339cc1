#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "LoadedWindow.h"
#include "ParseReportMessage.h"
#include "QtTreeCtrl.h"
#include "ScriptedDesktop.h"

namespace {

struct Unreadable {
    const char* name;
    // The file: these bytes, a sample data file, or (both null) no file at all.
    QByteArray content;
    const char* sample;
    const char* reason;
};

QByteArray NoiseBytes(int size) {
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

class UnreadableDataFileTest : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableDataFileTest, SaysWhyShowsWhatWasReadAndStaysReadyForTheNextOpen) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    QTemporaryDir folder;
    QString path = folder.filePath("content.mdf");
    if (GetParam().sample) {
        path = SamplePath(GetParam().sample);
    } else if (!GetParam().content.isNull()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    // Every file is opened as a SQL Server 2005/2008 one.
    window.LoadDataFile(path, true);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text.toStdString(),
              QStringLiteral("The data file \"%1\" could not be read: %2.")
                  .arg(path, QString::fromLatin1(GetParam().reason))
                  .toStdString());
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
        Unreadable{"Missing", QByteArray(), nullptr, "the list of tables could not be read"},
        Unreadable{"Empty", QByteArray(""), nullptr, "the list of tables could not be read"},
        Unreadable{"Noise", NoiseBytes(16 * 8192), nullptr, "the list of tables could not be read"},
        Unreadable{"OtherFormat", QByteArray(), "sharepoint-sample-2000.mdf",
                   "the file is in the SQL Server 2000 format"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseReportMessageTest, NamesTheFilesReasonAndEachTableNotReadWhole) {
    CParseReport report;
    EXPECT_EQ(ParseReportMessage("a.mdf", report).toStdString(),
              "The data file \"a.mdf\" could not be read whole.");

    report.AddTable(u"AllDocs", table_damage::kPagesDamaged | table_damage::kValuesCutShort);
    report.AddTable(u"Webs", table_damage::kPagesPastEnd);
    report.SetFileReason(parse_reason::kTablesIncomplete);
    EXPECT_EQ(ParseReportMessage("a.mdf", report).toStdString(),
              "These tables of \"a.mdf\" could not be read whole:\n"
              "AllDocs: some of its pages are damaged; some of its large values are damaged and "
              "were cut short.\n"
              "Webs: some of its pages lie past the end of the file.\n"
              "The window shows what could be read.");

    CParseReport many;
    many.SetFileReason(parse_reason::kCatalogCutShort);
    for (int i = 0; i < 23; ++i)
        many.AddTable(u"T" + QString::number(i).toStdU16String(), table_damage::kPageMapBroken);
    const QStringList lines = ParseReportMessage("b.mdf", many).split('\n');
    ASSERT_EQ(lines.size(), 1 + 1 + 20 + 1 + 1);
    EXPECT_EQ(lines[0].toStdString(),
              "The data file \"b.mdf\" could not be read: the list of tables lies partly past "
              "the end of the file; some tables may be missing.");
    EXPECT_EQ(lines[21].toStdString(), "T19: its page map (IAM chain) is damaged.");
    EXPECT_EQ(lines[22].toStdString(), "and 3 more.");
}

}  // namespace
