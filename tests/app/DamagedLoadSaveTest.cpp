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

#include "AppTitle.h"
#include "BannerToolBar.h"
#include "CatalogColumnDamage.h"
#include "Desktop.h"
#include "DocumentGridModel.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "ParseReportMessage.h"
#include "ParseRun.h"
#include "QtTreeCtrl.h"
#include "SavedDocuments.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SharePointTwin.h"
#include "SqliteOdbc.h"
#include "TdsLive.h"
#include "TextUtil.h"
#include "WembaDockView.h"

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
// everything was saved: they say what could not be read. Where some documents can be saved, Save
// asks first and the summary file keeps its words; where none can, it says so and why at once,
// with no question and no folder chooser.
TEST_F(DamagedLoadSaveTest, SaveAfterADamagedLoadSaysWhatCouldNotBeReadNeverThatThereIsNone) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
        const char* status;
        // Of the closing message and of the summary file; where nothing can be saved, of the
        // one message Save shows.
        std::vector<QString> words;
        bool asks;  // some documents can be saved: Save asks first
    };
    const Case cases[] = {
        {"AllDocs-page-blank",
         BlankPageHolding(QStringLiteral("Design.pdf")),
         "Ready",
         {QStringLiteral("The save is incomplete: these tables could not be read whole:\n  "
                         "AllDocs: some of its pages are damaged; page "),
          QStringLiteral("\n    The documents in its unread rows could not be saved; the catalog "
                         "states "),
          QStringLiteral(
              "Documents in the source: not known, \"AllDocs\" could not be read whole\n")},
         true},
        {"catalog-page-blank",
         BlankPageHolding(QStringLiteral("AllDocStreams")),
         "No SharePoint tables were found, but this file could not be read whole: they may be "
         "among the unnamed \"RecTab##\" tables under \"Tables\", or could not be read.",
         {QStringLiteral("No document can be saved.\nNo \"AllDocs\" table was found, but the data "
                         "file could not be read whole (its catalog is damaged: tables, their "
                         "names or their columns may be missing): the SharePoint tables may be "
                         "among the unnamed \"RecTab##\" tables under \"Tables\", or could not "
                         "be read.")},
         false},
        {"nothing-readable",
         [](QByteArray& bytes) { bytes.fill('\x5A'); },
         "Nothing could be read from this file.",
         {QStringLiteral("No document can be saved.\nNo \"AllDocs\" table was found, but the data "
                         "file could not be read whole (the list of tables could not be read)")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        LoadDamagedSample(c.change);
        ASSERT_EQ(desktop.messages.size(), 1u);  // what the load could not read
        EXPECT_EQ(window.Frame().GetStatusText().toStdString(), c.status);

        const QString saved = ClickSave(c.name);
        if (c.asks) {
            ASSERT_EQ(desktop.messages.size(), 3u);  // the question, then the closing message
            EXPECT_EQ(desktop.messages[1].buttons, CDesktop::YesNo);
            ExpectClosingAndSummaryHold(saved, c.words, "has no \"AllDocs\"");
        } else {
            ASSERT_EQ(desktop.messages.size(), 2u);
            EXPECT_EQ(desktop.messages[1].buttons, CDesktop::OkOnly);
            EXPECT_EQ(desktop.folders.size(), 1u);  // no folder was asked for
            EXPECT_TRUE(QDir(saved).isEmpty());
            for (const QString& word : c.words)
                EXPECT_TRUE(desktop.messages[1].text.startsWith(word))
                    << desktop.messages[1].text.toStdString();
        }
        EXPECT_TRUE(SaveScreenshot(window.Frame(), QStringLiteral("damaged-load-%1").arg(c.name)));
    }
}

// The load's message after a damaged catalog that names many tables: the box the desktop shows
// still fits a screen 768 pixels high, its whole text there to be scrolled.
TEST_F(DamagedLoadSaveTest, TheLoadsMessageNamingManyTablesFitsAScreenOf768Pixels) {
    CParseReport report;
    report.SetFileReason(parse_reason::kCatalogUnreadable);
    for (int table = 0; table < 30; ++table)
        report.AddTable(u"Table" + DecimalText(table), table_damage::kRowsNotRead);
    const QString text = ParseReportMessage(QStringLiteral("damaged.mdf"), report);
    ASSERT_GE(text.count(": none of its rows were read"), 20) << text.toStdString();
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(
        &window.Frame(), text, ApplicationTitle(), CDesktop::OkOnly, CDesktop::NoIcon, 768);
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
                       ApplicationTitle(), CDesktop::OkOnly, CDesktop::NoIcon, 768);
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

// Breaks the catalog record of a column of a table in a copy of the 2000 sample.
std::function<void(QByteArray&)> ColumnRecordBroken(const std::u16string& table,
                                                    const std::u16string& column) {
    ParseRun sound(SamplePath("sharepoint-sample-2000.mdf").toStdString(), false);
    EXPECT_TRUE(sound.Run());
    const std::int32_t owner = sound.Container().FindTable(table)->GetObjId();
    return [owner, column](QByteArray& bytes) {
        std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
        constexpr std::uint32_t kSysColumns = 3;
        ASSERT_TRUE(BreakColumnRecordSlot(file, kSysColumns, owner, column));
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

// Save's question, closing message and summary file agree with what the load found, and give
// each table not read whole one reason, said once in each: a table whose rows were all kept,
// some from a page failing its checks, is read whole; a table that lost rows is named in the
// question with the reason the closing message and the summary give it.
TEST_F(DamagedLoadSaveTest, SavesQuestionAndSummaryAgreeWithTheLoad) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
        const char* sample;
        std::vector<QString> question;     // words the question holds
        std::vector<QString> notQuestion;  // words it never holds
        std::vector<QString> closing;      // of the closing message and of the summary file
    };
    const Case cases[] = {
        {"large-value-page-fails-its-checksum",
         DesignContentChanged,
         "sharepoint-sample-2008.mdf",
         {QStringLiteral("The tables Save reads (\"AllDocs\", \"AllDocStreams\") were read "
                         "whole.")},
         {QStringLiteral("not read whole: ")},
         {QStringLiteral("Documents written whose content may be damaged (read from pages that "
                         "fail their checks): 1\n"),
          QStringLiteral("Documents skipped: 0\n")}},
        {"AllDocs-page-blank",
         BlankPageHolding(QStringLiteral("Design.pdf")),
         "sharepoint-sample-2008.mdf",
         {QStringLiteral("These tables Save reads could not be read whole:\n  AllDocs: some of "
                         "its pages are damaged; page ")},
         {QStringLiteral("were read whole")},
         {QStringLiteral("Documents in the source: not known, \"AllDocs\" could not be read "
                         "whole\n")}},
        // Damage to the catalog that spared the tables Save reads: none is called whole.
        {"column-record-of-Webs-broken",
         ColumnRecordBroken(u"Webs", u"Title"),
         "sharepoint-sample-2000.mdf",
         {QStringLiteral("What the catalog says of the tables Save reads (\"AllDocs\", "
                         "\"AllDocStreams\") and of their columns may be incomplete (its catalog "
                         "is damaged")},
         {QStringLiteral("were read whole")},
         {QStringLiteral("Documents in the source: 12\n")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        LoadDamagedSample(c.change, c.sample,
                          std::string(c.sample).find("2008") != std::string::npos);
        ASSERT_EQ(desktop.messages.size(), 1u);  // what the load found
        const QString saved = ClickSave(c.name);
        ASSERT_EQ(desktop.messages.size(), 3u);
        const QString question = desktop.messages[1].text;
        for (const QString& words : c.question)
            EXPECT_TRUE(question.contains(words)) << question.toStdString();
        for (const QString& words : c.notQuestion)
            EXPECT_FALSE(question.contains(words)) << question.toStdString();
        ExpectClosingAndSummaryHold(saved, c.closing, "table has no");
        // Each table the question names, with its reason, stands once in the closing message
        // and once in the summary file.
        const QString closing = desktop.messages[2].text;
        const QString kept = SummaryIn(saved);
        for (const QString& line : question.split('\n'))
            if (line.startsWith("  ")) {
                EXPECT_EQ(closing.count(line + "\n"), 1) << closing.toStdString();
                EXPECT_EQ(kept.count(line + "\n"), 1) << kept.toStdString();
            }
    }
}

namespace {

// Sets one byte of a copy of a sample, which must hold what the sample has there.
std::function<void(QByteArray&)> ByteChanged(qsizetype at, char from, char to) {
    return [=](QByteArray& bytes) {
        ASSERT_GT(bytes.size(), at);
        ASSERT_EQ(bytes[at], from);
        bytes[at] = to;
    };
}

void PageBlank(QByteArray& bytes, qsizetype page) {
    ASSERT_GE(bytes.size(), (page + 1) * 8192);
    bytes.replace(page * 8192, 8192, QByteArray(8192, '\0'));
}

}  // namespace

// Copies the load could not read whole, each showing nothing as known that is not: tables whose
// rows were not read are named in the load's message and marked under "Tables", and the status
// line says why the SharePoint trees are empty; a folder that is not known is said to be so
// rather than shown as "SharePoint\"; SQL Server's own tables, known by their fixed ids, are no
// placeholders. Save, which can save nothing from any of them, says so and why at once.
TEST_F(DamagedLoadSaveTest, WhatALoadCouldNotReadIsNeverShownAsKnown) {
    struct Case {
        const char* name;
        const char* sample;
        bool version2005;
        std::function<void(QByteArray&)> change;
        std::vector<QString> load;      // lines of the load's message ("%1": the file)
        std::vector<QString> loadOnce;  // words the load's message holds exactly once
        QString status;
        std::vector<std::u16string> tables;  // the items under "Tables"
        int documents;                       // rows of the "Document List"
        QString folderCell;  // every row's "SharePoint Folder Location", where it is checked
        QString save;        // the one message of Save
    };
    const QString rowsNotRead = QStringLiteral(
        ": none of its rows were read: the load ended "
        "before them.");
    const QString catalogDamaged = QStringLiteral(
        "its catalog is damaged: tables, their names or their columns may be missing");
    const Case cases[] = {
        {"sysindexes-page-id",
         "sharepoint-sample-2000.mdf",
         false,
         ByteChanged(196640, '\x18', '\x00'),
         {QStringLiteral("The data file \"%1\" could not be read: the list of tables could not "
                         "be read."),
          "Webs" + rowsNotRead, "AllLists" + rowsNotRead, "AllDocs" + rowsNotRead,
          "AllDocStreams" + rowsNotRead},
         {},
         QStringLiteral("No table's rows were read, as the list of tables could not be read: "
                        "the SharePoint trees are empty, and the tables are marked \"(not "
                        "read)\"."),
         {u"Webs (not read)", u"AllLists (not read)", u"AllDocs (not read)",
          u"AllDocStreams (not read)"},
         0,
         {},
         QStringLiteral("No document can be saved.\nAllDocs: none of its rows were read: the load "
                        "ended before them (the list of tables could not be read).")},
        {"DirName-cut-short",
         "sharepoint-sample-2000.mdf",
         false,
         ByteChanged(213583, '\x45', '\x44'),
         {QStringLiteral("syscolumns: a table of the catalog, whose damage can hide or misname "
                         "other tables; some of its pages are damaged; page 26 holds a record "
                         "whose column name cannot be one (slot 6): its 13 bytes are no UTF-16 "
                         "text; a column of \"AllDocs\", read as \"DirNam\".")},
         {},
         QStringLiteral("The documents' folders are not known: no \"DirName\" column of "
                        "\"AllDocs\" was found, so the \"SharePoint\" tree is empty."),
         {u"Webs", u"AllLists", u"AllDocs", u"AllDocStreams"},
         12,
         QStringLiteral("Not known (no \"DirName\" column)"),
         "No document can be saved.\nNo \"DirName\" column of the source's \"AllDocs\" table "
         "was found, but the data file could not be read whole (" +
             catalogDamaged +
             "): the catalog names a column of \"AllDocs\" \"DirNam\" (page 26, slot 6), a name "
             "SQL Server cannot have written, which may be it. Save needs the \"DirName\" "
             "column to find and name the documents."},
        {"object-page-blank",
         "sharepoint-sample-2008.mdf",
         true,
         [](QByteArray& bytes) { PageBlank(bytes, 25); },
         {QStringLiteral("sysschobjs: a table of the catalog, whose damage can hide or misname "
                         "other tables; some of its pages are damaged; page 25 is blank."),
          QStringLiteral("RecTab##3: its catalog entry is damaged; a table whose name could not "
                         "be read (object id 1929057908): its rows are under RecTab##3.")},
         {QStringLiteral("sysschobjs"), QStringLiteral("RecTab##0:")},
         QStringLiteral("No SharePoint tables were found, but this file could not be read "
                        "whole: they may be among the unnamed \"RecTab##\" tables under "
                        "\"Tables\", or could not be read."),
         {u"RecTab##0", u"RecTab##1", u"RecTab##2", u"RecTab##3"},
         0,
         {},
         "No document can be saved.\nNo \"AllDocs\" table was found, but the data file could "
         "not be read whole (" +
             catalogDamaged +
             "): the SharePoint tables may be among the unnamed \"RecTab##\" tables under "
             "\"Tables\", or could not be read."},
        {"LeafName-record-broken",
         "sharepoint-sample-2000.mdf",
         false,
         ColumnRecordBroken(u"AllDocs", u"LeafName"),
         {},
         {},
         QStringLiteral("Ready"),
         {u"Webs", u"AllLists", u"AllDocs", u"AllDocStreams"},
         12,
         {},
         "No document can be saved.\nNo \"LeafName\" column of the source's \"AllDocs\" table "
         "was found, but the data file could not be read whole (" +
             catalogDamaged +
             "): the column may have been lost with the part of the catalog that could not be "
             "read. Save needs it to find and name the documents."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        LoadDamagedSample(c.change, c.sample, c.version2005);
        ASSERT_EQ(desktop.messages.size(), 1u);  // what the load could not read
        const QString load = desktop.messages[0].text;
        const QStringList lines = load.split('\n');
        for (const QString& line : c.load)
            EXPECT_TRUE(lines.contains(
                line.contains("%1") ? line.arg(folder.filePath("damaged.mdf")) : line))
                << line.toStdString() << "\n"
                << load.toStdString();
        for (const QString& words : c.loadOnce)
            EXPECT_EQ(load.count(words), 1) << load.toStdString();
        EXPECT_EQ(window.Frame().GetStatusText(), c.status);
        EXPECT_EQ(window.ChildTexts(window.TopLevel(u"Tables")), c.tables);
        const CDocumentGridModel& grid = window.Frame().GetDocumentListPane().Grid();
        EXPECT_EQ(grid.rowCount(), c.documents);
        for (int row = 0; row < grid.rowCount() && !c.folderCell.isEmpty(); ++row) {
            const QModelIndex folder = grid.index(row, 1);
            EXPECT_EQ(grid.data(folder, Qt::DisplayRole).toString(), c.folderCell);
            EXPECT_FALSE(grid.IsLink(folder));
        }
        window.Frame().GetTreeCtrl().Expand(window.TopLevel(u"Tables"));
        EXPECT_TRUE(SaveScreenshot(window.Frame(), QStringLiteral("damaged-copy-%1").arg(c.name)));

        const QString saved = ClickSave(c.name);
        ASSERT_EQ(desktop.messages.size(), 2u);  // no question: the reason, at once
        EXPECT_EQ(desktop.messages[1].text.toStdString(), c.save.toStdString());
        EXPECT_EQ(desktop.folders.size(), 1u);  // no folder was asked for
        EXPECT_TRUE(QDir(saved).isEmpty());
    }
}
