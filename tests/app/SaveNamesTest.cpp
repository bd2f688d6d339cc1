#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ADORecordset.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "ScriptedDesktop.h"
#include "SharePointSample.h"
#include "SqliteOdbc.h"
#include "TextUtil.h"

namespace {

// Every file below a folder, relative to it, with its content.
std::map<QString, QByteArray> FilesBelow(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << file.fileName().toStdString();
        files[QDir(folder).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

std::string Join(const std::string& dir, const std::string& leaf) {
    return dir.empty() ? leaf : dir + "/" + leaf;
}

// A sample whose names a save must handle, written as a data file by the test writer and as
// its SQLite twin, row for row where Save reads them; each is saved through the window.
class SaveNamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pFolder = new QTemporaryDir;
        s_Summary =
            mdfw::WriteAwkwardNamesSample(mdfw::MdfFormat::Sql2008, DataFile().toStdString());
    }
    static void TearDownTestSuite() { delete s_pFolder; }
    static QString DataFile() { return s_pFolder->filePath("names.mdf"); }

    void SetUp() override {
        window.Frame().resize(1000, 700);
        window.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Frame()));
    }

    // The twin: names go in as the bytes of their text, so that a NUL stays inside.
    std::u16string WriteLiveTwin() {
        const std::u16string connection =
            SqliteConnectionString((m_Twin.Path() / "content.db").string());
        CADODatabase database;
        EXPECT_TRUE(database.Open(connection));
        std::vector<std::u16string> sql = {
            u"CREATE TABLE AllDocs (Id TEXT, DirName TEXT, LeafName TEXT, ParentId TEXT, "
            u"DocFlags INTEGER, TimeLastModified DATETIME)",
            u"CREATE TABLE AllDocStreams (Id TEXT, InternalVersion INTEGER, Content BLOB)"};
        int number = 0;
        for (const mdfw::SampleDocument& document : s_Summary.documents) {
            const std::u16string id = u"'D" + Utf8ToUtf16(std::to_string(++number)) + u"'";
            sql.push_back(u"INSERT INTO AllDocs VALUES (" + id + u", CAST(" +
                          SqlBlobLiteral(document.dirName) + u" AS TEXT), CAST(" +
                          SqlBlobLiteral(document.leafName) +
                          u" AS TEXT), 'P', 324, '2009-04-01 17:45:00')");
            const mdfw::Bytes content = mdfw::SampleContent(
                Join(document.dirName, document.leafName) + " v1", document.size);
            sql.push_back(u"INSERT INTO AllDocStreams VALUES (" + id + u", 512, " +
                          SqlBlobLiteral(std::string(content.begin(), content.end())) + u")");
        }
        for (const std::u16string& statement : sql) {
            CADORecordset run(database);
            EXPECT_TRUE(run.Open(statement, database.GetConnection(), CADORecordset::openQuery))
                << Utf16ToUtf8(run.GetLastErrorString());
        }
        return connection;
    }

    std::map<QString, QByteArray> Save(const QString& name) {
        const QString folder = m_Destination.filePath(name);
        QDir().mkpath(folder);
        desktop.folders = {folder};
        desktop.messages.clear();
        window.Frame().GetSaveAction().trigger();
        EXPECT_EQ(desktop.messages.size(), 1u);
        return FilesBelow(folder);
    }

    static inline QTemporaryDir* s_pFolder = nullptr;
    static inline mdfw::SampleSummary s_Summary;
    CScriptedDesktop desktop;
    LoadedWindow window;
    QTemporaryDir m_Destination;
    TempFolder m_Twin;
};

}  // namespace

TEST_F(SaveNamesTest, BothRoadsPutTheRowsInTheSamePlacesUnderTheStoredNames) {
    window.LoadDataFile(DataFile(), true);
    ASSERT_TRUE(desktop.messages.empty());
    const std::map<QString, QByteArray> fromDataFile = Save("data file");
    const QString dataFileSummary = desktop.messages[0].text;

    REQUIRE_SQLITE_ODBC();
    desktop.messages.clear();
    window.LoadLive(WriteLiveTwin());
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
    const std::map<QString, QByteArray> live = Save("live");
    const QString liveSummary = desktop.messages[0].text;

    // Where each sample document goes: the site's root is the destination itself, a missing
    // name is made up, a NUL is replaced, and a name taken by a folder or a file is numbered.
    const std::map<std::string, QString> placed = {
        {"root.txt", "root.txt"},
        {"Shared Documents/", "Shared Documents/Unnamed document"},
        {std::string("Shared Documents/nul\0name.txt", 29), "Shared Documents/nul_name.txt"},
        {"Shared Documents/Clash", "Shared Documents/Clash"},
        {"Shared Documents/Clash/inside.txt", "Shared Documents/Clash (2)/inside.txt"},
        {"Shared Documents/Taken/first.txt", "Shared Documents/Taken/first.txt"},
        {"Shared Documents/Taken", "Shared Documents/Taken (2)"},
    };
    std::map<QString, QByteArray> expected;
    for (const mdfw::SampleDocument& document : s_Summary.documents) {
        const std::string name = document.dirName + "/" + document.leafName;
        const auto place = placed.find(document.dirName.empty() ? document.leafName : name);
        ASSERT_NE(place, placed.end()) << name;
        const mdfw::Bytes content =
            mdfw::SampleContent(Join(document.dirName, document.leafName) + " v1", document.size);
        expected[place->second] =
            QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
    }
    ASSERT_EQ(expected.size(), placed.size());
    // The SQLite driver ends a text at its first NUL, so the twin cannot hold that name: the
    // live road gets "nul" for it and saves it as such.
    const QString nulName = "Shared Documents/nul_name.txt";
    for (const auto* saved : {&fromDataFile, &live}) {
        SCOPED_TRACE(saved == &live ? "live" : "data file");
        std::map<QString, QByteArray> documents = *saved;
        ASSERT_EQ(documents.erase("Save summary.txt"), 1u);
        if (saved == &live) ASSERT_EQ(documents.erase("Shared Documents/nul"), 1u);
        for (const auto& [path, content] : expected) {
            if (saved == &live && path == nulName) continue;
            ASSERT_TRUE(documents.contains(path)) << path.toStdString();
            EXPECT_TRUE(documents[path] == content) << path.toStdString();
        }
        EXPECT_EQ(documents.size(), expected.size() - (saved == &live ? 1 : 0));
        // Every changed name is listed with its reason.
        const QString summary = QString::fromUtf8(saved->at("Save summary.txt"));
        if (saved == &fromDataFile)
            EXPECT_TRUE(
                summary.contains("Shared Documents/nul?name.txt -> Shared "
                                 "Documents/nul_name.txt: the name was not safe as a "
                                 "file name\n"))
                << summary.toStdString();
        for (const char* line :
             {"Shared Documents/ -> Shared Documents/Unnamed document: the database gives it "
              "no name\n",
              "Shared Documents/Clash/inside.txt -> Shared Documents/Clash (2)/inside.txt: a "
              "file or folder of that name was there already\n",
              "Shared Documents/Taken -> Shared Documents/Taken (2): a file or folder of that "
              "name was there already\n"})
            EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << line << summary.toStdString();
        EXPECT_TRUE(summary.contains(saved == &live ? "changed name: 3\n" : "changed name: 4\n"));
        EXPECT_FALSE(summary.contains("NULL"));
    }
    EXPECT_TRUE(dataFileSummary.contains("Documents written: 7 ("))
        << dataFileSummary.toStdString();
    EXPECT_TRUE(liveSummary.contains("Documents written: 7 (")) << liveSummary.toStdString();
}
