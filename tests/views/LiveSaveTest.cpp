#include <gtest/gtest.h>

#include "DocumentSaver.h"
#include "LiveSharePointDb.h"
#include "SavedDocuments.h"
#include "SharePointSample.h"
#include "SmallFileSystem.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

std::u16string Quoted(const std::string& text) {
    std::u16string quoted = u"'";
    for (char16_t c : Utf8ToUtf16(text)) {
        quoted += c;
        if (c == u'\'') quoted += c;
    }
    return quoted + u"'";
}

// Answers true once its budget of polls is spent, counting them.
struct StopBudget {
    int budget = -1;  // never stops when negative
    int polls = 0;
    static bool Poll(int, void* context) {
        auto& stop = *static_cast<StopBudget*>(context);
        ++stop.polls;
        return stop.budget >= 0 && stop.polls > stop.budget;
    }
};

constexpr int kDocFlags = 0x144;

class LiveSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        ASSERT_TRUE(m_Db.Open()) << m_Db.Error();
        m_Destination = m_Outer.Path() / "dest";
        fs::create_directory(m_Destination);
    }

    void Run(const std::u16string& sql) { ASSERT_TRUE(m_Db.Run(sql)) << m_Db.Error(); }

    void CreateTables(bool contentInAllDocs = false) {
        Run(u"CREATE TABLE AllDocs (Id VARCHAR(38), DirName NVARCHAR(256), LeafName "
            u"NVARCHAR(128), Type TINYINT, Size INTEGER, DocFlags INTEGER, TimeLastModified "
            u"DATETIME" +
            std::u16string(contentInAllDocs ? u", Content BLOB)" : u")"));
        if (!contentInAllDocs)
            Run(u"CREATE TABLE AllDocStreams (Id VARCHAR(38), InternalVersion INTEGER, Content "
                u"BLOB)");
    }
    void AddDoc(const std::string& id, const std::string& dir, const std::string& leaf,
                const std::string& flags = std::to_string(kDocFlags),
                const std::string& modified = "2009-04-01 17:45:07") {
        Run(u"INSERT INTO AllDocs (Id, DirName, LeafName, Type, DocFlags, TimeLastModified) "
            u"VALUES (" +
            Quoted(id) + u", " + Quoted(dir) + u", " + Quoted(leaf) + u", 0, " +
            Utf8ToUtf16(flags) + u", " + Quoted(modified) + u")");
    }
    void AddStream(const std::string& id, int version, const std::u16string& content) {
        Run(u"INSERT INTO AllDocStreams VALUES (" + Quoted(id) + u", " +
            Utf8ToUtf16(std::to_string(version)) + u", " + content + u")");
    }

    // The sample's content database, row for row where Save reads it: its folder rows and its
    // documents with every version's stream.
    void BuildLiveTwin() {
        CreateTables();
        AddDoc("F1", "", "Shared Documents", "NULL");
        AddDoc("F2", "Shared Documents", "Archive", "0");
        int number = 0;
        for (const SampleDocumentDef& document : SampleDocuments()) {
            const std::string id = "D" + std::to_string(++number);
            AddDoc(id, document.dirName, document.leafName, std::to_string(kDocFlags),
                   "2009-04-01 17:45:" + std::to_string(10 + number));
            // Streams of older versions come before and after the newest.
            for (int v = document.versions; v >= 1; --v) {
                const std::uint64_t size =
                    v == document.versions ? document.size : document.size / 2 + v;
                const mdfw::Bytes bytes = mdfw::SampleContent(
                    document.dirName + "/" + document.leafName + " v" + std::to_string(v), size);
                AddStream(id, v * 512, SqlBlobLiteral(std::string(bytes.begin(), bytes.end())));
            }
        }
    }

    bool Save(StopBudget* stop = nullptr) {
        m_pSaver = std::make_unique<CDocumentSaver>(TextFromPath(m_Destination));
        if (stop) {
            m_pSaver->m_pStopCallback = &StopBudget::Poll;
            m_pSaver->m_pStopContext = stop;
        }
        return m_pSaver->SaveFromLiveDatabase(m_Db.Database().GetConnection());
    }

    TempFolder m_Outer;
    fs::path m_Destination;
    LiveSharePointDb m_Db;
    std::unique_ptr<CDocumentSaver> m_pSaver;
};

}  // namespace

TEST_F(LiveSaveTest, WritesEveryDocumentOfTheLiveTwinWithItsNewestContentAndTime) {
    BuildLiveTwin();
    ASSERT_TRUE(Save());
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    EXPECT_EQ(summary.m_nDocuments, SampleDocuments().size());
    EXPECT_EQ(summary.m_nWritten, SampleDocuments().size());
    EXPECT_TRUE(summary.m_Skipped.empty());
    EXPECT_TRUE(summary.m_Renamed.empty());
    ExpectOnlyWholeSampleDocuments(m_Destination, *m_pSaver);
    EXPECT_EQ(FilesBelow(m_Destination).size(), SampleDocuments().size() + 1);
    const fs::path plan = m_Destination / "projects/Shared Documents/Alpha/Plan.mpp";
    using namespace std::chrono;
    EXPECT_EQ(time_point_cast<seconds>(file_clock::to_sys(fs::last_write_time(plan))),
              SampleModifiedMinute() + seconds(22));
}

TEST_F(LiveSaveTest, HostileNamesAreWrittenInsideTheDestinationAndListed) {
    CreateTables();
    struct Case {
        std::string dir, leaf, written;
    };
    const Case cases[] = {
        {"../..", "outside.txt", "__/__/outside.txt"},
        {"/tmp", "absolute.txt", "tmp/absolute.txt"},
        {"C:\\Windows", "drive.txt", "C_/Windows/drive.txt"},
        {"docs", "../../up.txt", "docs/.._.._up.txt"},
        {"docs", "sub/leaf.txt", "docs/sub_leaf.txt"},
        {"docs", "..", "docs/__"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string id = "H" + std::to_string(++number);
        AddDoc(id, c.dir, c.leaf);
        AddStream(id, 512, SqlBlobLiteral(c.written));
    }
    ASSERT_TRUE(Save());
    // Nothing beside the destination, everything where the safe names lead.
    EXPECT_EQ(FilesBelow(m_Outer.Path()).size(), std::size(cases) + 1);
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    ASSERT_EQ(summary.m_Renamed.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].written);
        EXPECT_EQ(FileContent(m_Destination / cases[i].written), cases[i].written);
        EXPECT_EQ(summary.m_Renamed[i].strWrittenAs, cases[i].written);
        EXPECT_EQ(summary.m_Renamed[i].strPath, Utf8ToUtf16(cases[i].dir + "/" + cases[i].leaf));
        EXPECT_EQ(summary.m_Renamed[i].nChange, ENameChange::UnsafeName);
    }
    const std::string text = FileContent(PathFromText(m_pSaver->GetSummaryFilePath()));
    EXPECT_NE(text.find("../../up.txt -> docs/.._.._up.txt: the name was not safe as a file "
                        "name"),
              std::string::npos)
        << text;
}

TEST_F(LiveSaveTest, DocumentsWithoutContentAreSkippedWithTheReason) {
    CreateTables();
    AddDoc("A", "docs", "kept.txt");
    AddStream("A", 512, u"X'6B657074'");
    AddDoc("B", "docs", "on the web server.aspx");  // no stream at all
    AddDoc("C", "docs", "null.bin");
    AddStream("C", 512, u"NULL");
    AddDoc("D", "docs", "empty.txt");
    AddStream("D", 512, u"X''");
    AddDoc("E", "docs", "folder", "256");  // not a document
    AddDoc("F", "docs", "kept.txt");       // the same name again
    AddStream("F", 1024, u"X'736563'");
    AddStream("F", 512, u"X'6F6C64'");
    ASSERT_TRUE(Save());
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    EXPECT_EQ(summary.m_nDocuments, 5u);
    EXPECT_EQ(summary.m_nWritten, 3u);
    EXPECT_EQ(summary.m_nBytes, 7u);
    EXPECT_EQ(FileContent(m_Destination / "docs/kept.txt"), "kept");
    EXPECT_EQ(FileContent(m_Destination / "docs/kept (2).txt"), "sec");
    EXPECT_TRUE(fs::exists(m_Destination / "docs/empty.txt"));
    ASSERT_EQ(summary.m_Skipped.size(), 2u);
    for (const CSkippedDocument& skipped : summary.m_Skipped)
        EXPECT_EQ(skipped.nReason, ESkipReason::NoContent) << Utf16ToUtf8(skipped.strPath);
    EXPECT_EQ(summary.m_Skipped[0].strPath, u"docs/on the web server.aspx");
    EXPECT_EQ(summary.m_Skipped[1].strPath, u"docs/null.bin");
    ASSERT_EQ(summary.m_Renamed.size(), 1u);
    EXPECT_EQ(summary.m_Renamed[0].nChange, ENameChange::NameTaken);
    EXPECT_NE(summary.CountsText().find("no content in the database: 2"), std::string::npos);
}

TEST_F(LiveSaveTest, AContentColumnOfAllDocsServesWhereThereAreNoStreams) {
    CreateTables(true);
    AddDoc("A", "old", "inline.txt");
    Run(u"UPDATE AllDocs SET Content = X'696E6C696E65' WHERE Id = 'A'");
    AddDoc("B", "old", "ghosted.aspx");
    ASSERT_TRUE(Save());
    EXPECT_EQ(FileContent(m_Destination / "old/inline.txt"), "inline");
    EXPECT_EQ(m_pSaver->GetSummary().m_nWritten, 1u);
    ASSERT_EQ(m_pSaver->GetSummary().m_Skipped.size(), 1u);
    EXPECT_EQ(m_pSaver->GetSummary().m_Skipped[0].strPath, u"old/ghosted.aspx");
}

TEST_F(LiveSaveTest, AStopAtAnyPollLeavesOnlyWholeDocuments) {
    BuildLiveTwin();
    StopBudget count;
    ASSERT_TRUE(Save(&count));
    for (int budget = 0; budget < count.polls; budget += 5) {
        SCOPED_TRACE(budget);
        fs::remove_all(m_Destination);
        fs::create_directory(m_Destination);
        StopBudget stop{budget};
        EXPECT_FALSE(Save(&stop));
        EXPECT_TRUE(m_pSaver->GetSummary().m_bStopped);
        ExpectOnlyWholeSampleDocuments(m_Destination, *m_pSaver);
    }
}

TEST_F(LiveSaveTest, ASourceWithoutAllDocsWritesOnlyTheSummary) {
    ASSERT_TRUE(Save());
    EXPECT_TRUE(m_pSaver->GetSummary().m_bNoDocumentTable);
    EXPECT_EQ(FilesBelow(m_Destination), std::vector<std::string>{"Save summary.txt"});
}

TEST_F(LiveSaveTest, OnlyTheTickedFoldersDocumentsAreWrittenEachOnce) {
    CreateTables();
    Run(u"ALTER TABLE AllDocs ADD COLUMN ParentId VARCHAR(38)");
    for (const auto& [id, dir, leaf] :
         {std::tuple{"A", "docs", "a.txt"}, std::tuple{"B", "docs/sub", "b.txt"},
          std::tuple{"C", "other", "c.txt"}}) {
        AddDoc(id, dir, leaf);
        AddStream(id, 512, SqlBlobLiteral(leaf));
    }
    Run(u"UPDATE AllDocs SET ParentId = 'P1' WHERE Id IN ('A', 'C')");
    CDocumentSelection selection;
    selection.dirNames = {u"docs"};
    selection.parentIds = {u"P1"};
    m_pSaver = std::make_unique<CDocumentSaver>(TextFromPath(m_Destination));
    m_pSaver->SaveOnly(selection);
    ASSERT_TRUE(m_pSaver->SaveFromLiveDatabase(m_Db.Database().GetConnection()));
    // "a.txt" is in both a ticked folder and a ticked list, and is written once.
    EXPECT_EQ(FilesBelow(m_Destination),
              (std::vector<std::string>{"Save summary.txt", "docs/a.txt", "other/c.txt"}));
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    EXPECT_EQ(summary.m_nDocuments, 2u);
    EXPECT_EQ(summary.CountsText().rfind("The ticked folders were saved: 2 documents.\n", 0), 0u);
}

// A live "AllDocs" without a column Save needs stops Save before anything is written, naming
// the column: no success.
TEST_F(LiveSaveTest, AMissingColumnStopsSaveNamingIt) {
    for (const char16_t* column : {u"Id", u"DirName", u"LeafName", u"DocFlags"}) {
        SCOPED_TRACE(Utf16ToUtf8(column));
        Run(u"DROP TABLE IF EXISTS AllDocs");
        std::u16string columns;
        for (const char16_t* name : {u"Id", u"DirName", u"LeafName", u"DocFlags"})
            if (std::u16string(name) != column)
                columns += (columns.empty() ? u"" : u", ") + std::u16string(name) + u" TEXT";
        Run(u"CREATE TABLE AllDocs (" + columns + u")");
        fs::remove_all(m_Destination);
        fs::create_directory(m_Destination);
        EXPECT_FALSE(Save());
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        ASSERT_EQ(summary.m_MissingColumns.size(), 1u);
        EXPECT_EQ(summary.m_MissingColumns[0].strColumn, column);
        EXPECT_EQ(FilesBelow(m_Destination),
                  std::vector<std::string>{CDocumentSaver::kSummaryFileName});
        EXPECT_EQ(summary.CountsText().find("The source's \"AllDocs\" table has no \"" +
                                            Utf16ToUtf8(column) + "\" column"),
                  0u);
    }
}

// The live road ends at a full disk as the data-file road does: the cause named, the documents
// after it not tried.
TEST_F(LiveSaveTest, AFullDiskEndsTheSaveAndSaysHowManyDocumentsWereNotTried) {
    BuildLiveTwin();
    SmallFileSystem disk(1 << 20);
    REQUIRE_SMALL_FILE_SYSTEM(disk);
    m_Destination = disk.Path();
    EXPECT_FALSE(Save());
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    ASSERT_TRUE(summary.m_DiskFull);
    EXPECT_EQ(summary.m_DiskFull->strReason, "No space left on device");
    EXPECT_FALSE(summary.m_bStopped);
    const std::uint64_t tried = summary.m_nWritten + summary.m_Skipped.size();
    ASSERT_LT(tried, SampleDocuments().size());
    EXPECT_NE(summary.CountsText().find("Save stopped trying there: " +
                                        std::to_string(SampleDocuments().size() - tried) +
                                        " documents were not tried.\n"),
              std::string::npos)
        << summary.CountsText();
}
