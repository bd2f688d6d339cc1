#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <random>

#include "LoadedWindow.h"
#include "ParseReportMessage.h"
#include "QtTreeCtrl.h"
#include "Screenshot.h"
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
    EXPECT_TRUE(window.ChildTexts(window.TopLevel(u"Tables")).empty());
    // Not that the file has no SharePoint tables: nothing of it was read.
    EXPECT_EQ(window.Frame().GetStatusText(), "Nothing could be read from this file.");
    EXPECT_FALSE(window.Frame().IsBusy());
    EXPECT_TRUE(
        SaveScreenshot(window.Frame(), QStringLiteral("unreadable-%1").arg(GetParam().name)));

    window.LoadDataFile(SamplePath("sharepoint-sample-2005.mdf"), true);
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(window.TopLevel(u"SharePoint Actual"), nullptr);
    EXPECT_EQ(window.Frame().GetStatusText(), "Ready");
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

// A sample with the last data page of its user tables zeroed: the window names the table, the
// page and what was found on it, and the rows read against the catalog's count.
TEST(DamagedDataFileTest, NamesTheTableThePageAndTheRowsLost) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    QTemporaryDir folder;
    const QString path = folder.filePath("damaged.mdf");
    QFile sample(SamplePath("sharepoint-sample-2008.mdf"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    // User tables' pages carry index ids from 256 on.
    int last = -1;
    for (int p = 0; p < bytes.size() / 8192; ++p) {
        const auto* header = reinterpret_cast<const unsigned char*>(bytes.constData() + p * 8192);
        const unsigned pageId = header[32] | header[33] << 8 | header[34] << 16 | header[35] << 24;
        if (header[1] == 1 && (header[6] | header[7] << 8) >= 256 && pageId == unsigned(p))
            last = p;
    }
    ASSERT_GE(last, 0);
    bytes.replace(last * 8192, 8192, QByteArray(8192, '\0'));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();

    window.LoadDataFile(path, true);
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QStringList lines = desktop.messages[0].text.split('\n');
    ASSERT_EQ(lines.size(), 3) << desktop.messages[0].text.toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral("These tables of \"%1\" could not be read whole:").arg(path));
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\w+: some of its pages are damaged; page %1 is blank; read "
                                   "\\d+ rows; the catalog states \\d+\\.$")
                        .arg(last))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("The window shows what could be read."));
    EXPECT_NE(window.TopLevel(u"SharePoint Actual"), nullptr);
    EXPECT_TRUE(SaveScreenshot(window.Frame(), QStringLiteral("damaged-table-loaded")));
}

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
