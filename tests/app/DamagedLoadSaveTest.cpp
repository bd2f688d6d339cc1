// What the window and Save say after a load that was not whole: the status line, the load's
// message on a screen of 768 pixels, and Save's closing message and summary file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "BannerToolBar.h"
#include "CatalogColumnDamage.h"
#include "Desktop.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "ParseRun.h"
#include "SavedDocuments.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SharePointTwin.h"
#include "SqliteOdbc.h"
#include "TdsLive.h"

namespace {

// Blanks the first page that holds the text, as UTF-16.
std::function<void(QByteArray&)> BlankPageHolding(const QString& text) {
    return [text](QByteArray& bytes) {
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        const qsizetype at = bytes.indexOf(utf16);
        ASSERT_GE(at, 0);
        bytes.replace(at / 8192 * 8192, 8192, QByteArray(8192, '\0'));
    };
}

class DamagedLoadSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.Frame().resize(1000, 700);
        window.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Frame()));
    }
    // A copy of a sample (the 2008 one unless told) with the change made, loaded.
    void LoadDamagedSample(const std::function<void(QByteArray&)>& change,
                           const char* name = "sharepoint-sample-2008.mdf",
                           bool version2005 = true) {
        QFile sample(SamplePath(name));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        QByteArray bytes = sample.readAll();
        change(bytes);
        const QString path = folder.filePath("damaged.mdf");
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
        copy.close();
        window.LoadDataFile(path, version2005);
    }
    // Save, as the user starts it, into a new folder, answering Yes to its question.
    QString ClickSave(const QString& name) {
        const QString saved = folder.filePath(name);
        QDir().mkpath(saved);
        desktop.folders = {saved};
        desktop.answers = {CDesktop::Yes};
        window.ClickSave();
        return saved;
    }
    // What the save into saved wrote in "Save summary.txt"; empty, and a failure, without it.
    static QString SummaryIn(const QString& saved) {
        QFile summary(saved + "/Save summary.txt");
        EXPECT_TRUE(summary.open(QIODevice::ReadOnly)) << saved.toStdString();
        return QString::fromUtf8(summary.readAll());
    }
    // The closing message (after the question) and the summary file of the save into saved
    // both hold every one of words, and neither says neverSaid or a count of no documents.
    void ExpectClosingAndSummaryHold(const QString& saved, const std::vector<QString>& words,
                                     const QString& neverSaid) {
        const QString closing = desktop.messages[2].text;
        const QString kept = SummaryIn(saved);
        for (const QString& word : words) {
            EXPECT_TRUE(closing.contains(word)) << closing.toStdString();
            EXPECT_TRUE(kept.contains(word)) << kept.toStdString();
        }
        for (const QString& text : {closing, kept}) {
            EXPECT_FALSE(text.contains(neverSaid)) << text.toStdString();
            EXPECT_FALSE(text.contains("Documents in the source: 0")) << text.toStdString();
        }
    }

    QTemporaryDir folder;
    CScriptedDesktop desktop;
    LoadedWindow window;
};

}  // namespace

// After a load that lost "AllDocs" rows, found no "AllDocs" in a damaged catalog or read nothing
// at all, the status line and Save never say that the database has no SharePoint tables or that
// everything was saved: they say what could not be read, and the summary file keeps the words.
TEST_F(DamagedLoadSaveTest, SaveAfterADamagedLoadSaysWhatCouldNotBeReadNeverThatThereIsNone) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
        const char* status;
        std::vector<QString> words;  // of the closing message, and of the summary file
    };
    const QString notCounted =
        QStringLiteral("Documents in the source: not known, \"AllDocs\" could not be read whole\n");
    const Case cases[] = {
        {"AllDocs-page-blank",
         BlankPageHolding(QStringLiteral("Design.pdf")),
         "Ready",
         {QStringLiteral("The save is incomplete: these tables could not be read whole:\n  "
                         "AllDocs: some of its pages are damaged; page "),
          QStringLiteral("\n    The documents in its unread rows could not be saved; the catalog "
                         "states "),
          notCounted}},
        {"catalog-page-blank",
         BlankPageHolding(QStringLiteral("AllDocStreams")),
         "No SharePoint tables were found, but this file could not be read whole: they may be "
         "among the unnamed \"RecTab##\" tables under \"Tables\", or could not be read.",
         {QStringLiteral("No \"AllDocs\" table was found, but the data file could not be read "
                         "whole (its catalog is damaged: tables, their names or their columns "
                         "may be missing): the SharePoint tables may be among the unnamed "
                         "\"RecTab##\" tables under \"Tables\", or could not be read. No document "
                         "could be saved.\n"),
          notCounted}},
        {"nothing-readable",
         [](QByteArray& bytes) { bytes.fill('\x5A'); },
         "Nothing could be read from this file.",
         {QStringLiteral("No \"AllDocs\" table was found, but the data file could not be read "
                         "whole (the list of tables could not be read)"),
          notCounted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        LoadDamagedSample(c.change);
        ASSERT_EQ(desktop.messages.size(), 1u);  // what the load could not read
        EXPECT_EQ(window.Frame().GetStatusText().toStdString(), c.status);

        const QString saved = ClickSave(c.name);
        ASSERT_EQ(desktop.messages.size(), 3u);  // the question, then the closing message
        EXPECT_EQ(desktop.messages[1].buttons, CDesktop::YesNo);
        ExpectClosingAndSummaryHold(saved, c.words, "has no \"AllDocs\"");
        EXPECT_TRUE(SaveScreenshot(window.Frame(), QStringLiteral("damaged-load-%1").arg(c.name)));
    }
}

// The load's message after a damaged catalog names many unnamed tables: the box the desktop
// shows still fits a screen 768 pixels high, its whole text there to be scrolled.
TEST_F(DamagedLoadSaveTest, TheLoadsMessageNamingManyTablesFitsAScreenOf768Pixels) {
    LoadDamagedSample(BlankPageHolding(QStringLiteral("AllDocStreams")));
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString text = desktop.messages[0].text;
    ASSERT_GE(text.count("RecTab##"), 16) << text.toStdString();
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(&window.Frame(), text, desktop.messages[0].caption, CDesktop::OkOnly,
                       CDesktop::NoIcon, 768);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // A caption bar of up to 40 pixels above the box.
    EXPECT_LE(box->height() + 40, 768);
    const auto* scroll = box->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const auto* shown = qobject_cast<const QLabel*>(scroll->widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), text);
    EXPECT_TRUE(SaveScreenshot(*box, "damaged-catalog-load-message"));

    // A short text keeps the plain box.
    const std::unique_ptr<QMessageBox> plain =
        MakeMessageBox(&window.Frame(), QStringLiteral("User aborted the process"),
                       desktop.messages[0].caption, CDesktop::OkOnly, CDesktop::NoIcon, 768);
    EXPECT_EQ(plain->findChild<QScrollArea*>(), nullptr);
}

// A SQL Server that fails while "AllDocs" is read, at its first row or further on: the closing
// message never gives the documents read as all there are, nor 0 as an empty database.
TEST(LiveDamagedSaveTest, TheCountAfterAFailedReadOfAllDocsIsNotKnownOrAtLeastTheNumberRead) {
    REQUIRE_SQLITE_ODBC();
    REQUIRE_TDS_SERVER();
    CScriptedDesktop desktop;
    TempFolder folder;
    const std::filesystem::path database = folder.Path() / "content.db";
    {
        LoadedWindow fromFile;
        fromFile.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
        std::string error;
        ASSERT_TRUE(WriteSharePointTwin(*fromFile.Frame().GetContainer(), database, error))
            << error;
    }
    struct Case {
        const char* failure;  // the --error-after-rows option
        const char* count;    // the line of the count, as a pattern
    };
    const Case cases[] = {
        {"AllDocs:0", "^Documents in the source: not known, \"AllDocs\" could not be read whole$"},
        {"AllDocs:20",
         "^Documents in the source: at least ([1-9]|1[01]); those in the rows of \"AllDocs\" "
         "that could not be read are not counted$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        TdsServer server;
        ASSERT_TRUE(server.Start(database, {"--error-after-rows", c.failure})) << server.Error();
        LoadedWindow window;
        desktop.messages.clear();
        window.LoadLive(TdsAdoString(server) + u";General Timeout=2");
        ASSERT_EQ(desktop.messages.size(), 1u);  // the load names "AllDocs"
        QTemporaryDir saved;
        desktop.folders = {saved.path()};
        desktop.answers = {CDesktop::Yes};
        window.Frame().OnFileSave();
        ASSERT_EQ(desktop.messages.size(), 3u);
        const QString closing = desktop.messages[2].text;
        EXPECT_TRUE(
            closing.startsWith("The save is incomplete: these tables could not be read "
                               "whole:\n  AllDocs: "))
            << closing.toStdString();
        EXPECT_TRUE(
            closing.contains(QRegularExpression(c.count, QRegularExpression::MultilineOption)))
            << closing.toStdString();
    }
}

// A save that skips a few documents names them in its closing message with their reasons, as
// the summary file does.
TEST_F(DamagedLoadSaveTest, TheClosingMessageNamesTheSkippedDocumentsWithTheirReasons) {
    // Cut short, the sample keeps its rows but loses the large values at its end.
    LoadDamagedSample([](QByteArray& bytes) { bytes.truncate(bytes.size() / 2 / 8192 * 8192); });
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString saved = ClickSave("cut");
    ASSERT_EQ(desktop.messages.size(), 3u);
    const QString closing = desktop.messages[2].text;
    const QString kept = SummaryIn(saved);
    const QString reason = QStringLiteral("its content was not read: its table was not read whole");
    const qsizetype counted = closing.indexOf("  " + reason + ": 8\n");
    ASSERT_GE(counted, 0) << closing.toStdString();
    // Under the count, each document and its detail, all of them kept in the file.
    const QStringList named = closing.mid(counted).split('\n').mid(1, 8);
    for (const QString& line : named) {
        ASSERT_TRUE(line.startsWith("    ") && line.endsWith(" (\"AllDocStreams\")"))
            << closing.toStdString();
        const QString path = line.mid(4).chopped(QStringLiteral(" (\"AllDocStreams\")").size());
        EXPECT_TRUE(kept.contains(path + ": " + reason + " (\"AllDocStreams\")\n"))
            << path.toStdString();
    }
    EXPECT_TRUE(named.contains(
        "    projects/Shared Documents/Alpha/Specifications/Design.pdf (\"AllDocStreams\")"));
}

namespace {

// Breaks the catalog record of the "LeafName" column of "AllDocs" in a copy of the 2000 sample.
std::function<void(QByteArray&)> LeafNameRecordBroken() {
    ParseRun sound(SamplePath("sharepoint-sample-2000.mdf").toStdString(), false);
    EXPECT_TRUE(sound.Run());
    const std::int32_t allDocs = sound.Container().FindTable(u"AllDocs")->GetObjId();
    return [allDocs](QByteArray& bytes) {
        std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
        constexpr std::uint32_t kSysColumns = 3;
        ASSERT_TRUE(BreakColumnRecordSlot(file, kSysColumns, allDocs, u"LeafName"));
        bytes = QByteArray(reinterpret_cast<const char*>(file.data()),
                           static_cast<qsizetype>(file.size()));
    };
}

// Flips a byte in the middle of the content of "Design.pdf", on a large-value page of
// "AllDocStreams": the page fails its checksum, every row is kept.
void DesignContentChanged(QByteArray& bytes) {
    for (const SampleDocumentDef& document : SampleDocuments()) {
        if (document.leafName != "Design.pdf") continue;
        const std::string content = SampleDocumentContent(document);
        const qsizetype at =
            bytes.indexOf(QByteArray::fromStdString(content.substr(content.size() / 2, 64)));
        ASSERT_GE(at, 0);
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    }
}

}  // namespace

// Save's question and closing message agree with what the load found: a table whose rows were
// all kept, some from a page failing its checks, is read whole; after damage to the catalog
// that lost a column Save needs, no table is called whole, the column is named as one the
// damage may have lost, and the documents are not counted as none.
TEST_F(DamagedLoadSaveTest, SavesQuestionAndSummaryAgreeWithTheLoad) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
        const char* sample;
        bool version2005;
        std::vector<QString> question;     // words the question holds
        std::vector<QString> notQuestion;  // words it never holds
        std::vector<QString> closing;      // of the closing message and of the summary file
    };
    const Case cases[] = {
        {"large-value-page-fails-its-checksum",
         DesignContentChanged,
         "sharepoint-sample-2008.mdf",
         true,
         {QStringLiteral("The tables Save reads (\"AllDocs\", \"AllDocStreams\") were read "
                         "whole.")},
         {QStringLiteral("not read whole: ")},
         {QStringLiteral("Documents written whose content may be damaged (read from pages that "
                         "fail their checks): 1\n"),
          QStringLiteral("Documents skipped: 0\n")}},
        {"column-record-of-the-catalog-broken",
         LeafNameRecordBroken(),
         "sharepoint-sample-2000.mdf",
         false,
         {QStringLiteral("What the catalog says of the tables Save reads (\"AllDocs\", "
                         "\"AllDocStreams\") and of their columns may be incomplete (its catalog "
                         "is damaged")},
         {QStringLiteral("were read whole")},
         {QStringLiteral("No \"LeafName\" column of the source's \"AllDocs\" table was found, "
                         "but the data file could not be read whole (its catalog is damaged: "
                         "tables, their names or their columns may be missing): the column may "
                         "have been lost with the part of the catalog that could not be read."),
          QStringLiteral("Documents in the source: not known, the catalog could not be read "
                         "whole\n")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        LoadDamagedSample(c.change, c.sample, c.version2005);
        ASSERT_EQ(desktop.messages.size(), 1u);  // what the load found
        const QString saved = ClickSave(c.name);
        ASSERT_EQ(desktop.messages.size(), 3u);
        const QString question = desktop.messages[1].text;
        for (const QString& words : c.question)
            EXPECT_TRUE(question.contains(words)) << question.toStdString();
        for (const QString& words : c.notQuestion)
            EXPECT_FALSE(question.contains(words)) << question.toStdString();
        ExpectClosingAndSummaryHold(saved, c.closing, "table has no");
    }
}
