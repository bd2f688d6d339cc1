#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ADODatabase.h"
#include "DocumentSaver.h"
#include "LiveSharePointDb.h"
#include "SavedDocuments.h"
#include "TdsLive.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr char kIdA[] = "0A0B0C0D-0000-4000-8000-0000000000A1";
constexpr char kIdB[] = "0A0B0C0D-0000-4000-8000-0000000000B2";
constexpr int kDocFlags = 0x144;

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Save from a content database that the TDS server serves as SQL Server, read through FreeTDS's
// ODBC driver; its tables declare SharePoint's column types.
class LiveSaveTdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_SQLITE_ODBC();
        REQUIRE_TDS_SERVER();
    }

    // A new database with empty tables; the streams' contents of the type given.
    void CreateTables(const std::string& contentType = "[varbinary(max)]") {
        m_pDb = std::make_unique<LiveSharePointDb>();
        ASSERT_TRUE(m_pDb->Open()) << m_pDb->Error();
        Run(u"CREATE TABLE AllDocs (Id uniqueidentifier, DirName nvarchar(256), LeafName "
            u"nvarchar(128), DocFlags int, Size int, TimeLastModified datetime)");
        Run("CREATE TABLE AllDocStreams (Id uniqueidentifier, InternalVersion int, Content " +
            contentType + ")");
    }
    void Run(const std::string& sql) {
        ASSERT_TRUE(m_pDb->Run(Utf8ToUtf16(sql))) << m_pDb->Error();
    }
    void Run(const std::u16string& sql) { ASSERT_TRUE(m_pDb->Run(sql)) << m_pDb->Error(); }
    void AddDoc(const std::string& id, const std::string& leaf, const std::string& size) {
        Run("INSERT INTO AllDocs VALUES ('" + id + "', 'docs', '" + leaf + "', " +
            std::to_string(kDocFlags) + ", " + size + ", '2009-04-01 17:45:07')");
    }
    void AddStream(const std::string& id, int version, const std::string& content) {
        Run("INSERT INTO AllDocStreams VALUES ('" + id + "', " + std::to_string(version) + ", " +
            content + ")");
    }

    // Saves from the server, started with the options, into a new destination; stopped, where
    // asked, as soon as a transaction is open.
    bool Save(const std::vector<std::string>& options = {}, bool stopInTransaction = false) {
        m_pDestination = std::make_unique<TempFolder>();
        TdsServer server;
        EXPECT_TRUE(server.Start(m_pDb->Path(), options)) << server.Error();
        CADODatabase database;
        EXPECT_TRUE(database.Open(TdsAdoString(server)))
            << Utf16ToUtf8(database.GetLastErrorString());
        m_pSaver = std::make_unique<CDocumentSaver>(TextFromPath(m_pDestination->Path()));
        const std::shared_ptr<COdbcConnection> connection = database.GetConnection();
        if (stopInTransaction) {
            m_pSaver->m_pStopCallback = [](int, void* open) {
                return static_cast<COdbcConnection*>(open)->InTransaction();
            };
            m_pSaver->m_pStopContext = connection.get();
        }
        const bool saved = m_pSaver->SaveFromLiveDatabase(connection);
        m_bLeftInTransaction = connection->InTransaction();
        m_strBatches = server.ReceivedBatches();
        return saved;
    }
    fs::path Saved(const std::string& leaf) const { return m_pDestination->Path() / "docs" / leaf; }

    std::unique_ptr<LiveSharePointDb> m_pDb;
    std::unique_ptr<TempFolder> m_pDestination;
    std::unique_ptr<CDocumentSaver> m_pSaver;
    std::string m_strBatches;           // what the server received in the last save, a batch a line
    bool m_bLeftInTransaction = false;  // a transaction still open when the last save returned
};

}  // namespace

// A document checked in on the server between Save's reading of the streams' keys and of their
// contents is read again by its key and written as it is now; one whose stream is gone by then
// is listed as changed or removed during the save, and the save is incomplete. None is taken as
// a document without content. Ids stored in lower case are found all the same.
TEST_F(LiveSaveTdsTest, ADocumentChangedBetweenTheTwoReadingsIsReadAgainOrListedAsChanged) {
    // The queries on the streams: their keys, their contents, then a document's keys and its
    // content when it is read again.
    const std::string replace =
        "AllDocStreams:1:UPDATE AllDocStreams SET InternalVersion = 1024, Content = X'6E6577' "
        "WHERE Id = '{A}' AND InternalVersion = 512";
    struct Case {
        const char* name;
        bool lowerCaseIds;
        std::vector<std::string> changes;  // --change-after options, {A} the stored id of a.txt
        const char* written;               // a.txt's content; none: listed as changed
    };
    const Case cases[] = {
        {"unchanged", false, {}, "old"},
        {"its newest version replaced", false, {replace}, "new"},
        {"a new version added and the older ones deleted",
         false,
         {"AllDocStreams:1:INSERT INTO AllDocStreams VALUES ('{A}', 1024, X'6E6577'); DELETE FROM "
          "AllDocStreams WHERE Id = '{A}' AND InternalVersion < 1024"},
         "new"},
        {"its streams deleted",
         false,
         {"AllDocStreams:1:DELETE FROM AllDocStreams WHERE Id = '{A}'"},
         nullptr},
        {"its version replaced, then its streams deleted as it is read again",
         false,
         {replace, "AllDocStreams:3:DELETE FROM AllDocStreams WHERE Id = '{A}'"},
         nullptr},
        {"ids stored in lower case, its newest version replaced", true, {replace}, "new"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CreateTables();
        const std::string a = test.lowerCaseIds ? Lower(kIdA) : kIdA;
        const std::string b = test.lowerCaseIds ? Lower(kIdB) : kIdB;
        AddDoc(a, "a.txt", "NULL");
        AddStream(a, 256, "X'6F6C646572'");
        AddStream(a, 512, "X'6F6C64'");
        AddDoc(b, "b.txt", "1");
        AddStream(b, 512, "X'62'");
        std::vector<std::string> options;
        for (const std::string& change : test.changes)
            options.insert(options.end(), {"--change-after", ReplaceAll(change, "{A}", a)});

        EXPECT_EQ(Save(options), test.written != nullptr);
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        EXPECT_EQ(FileContent(Saved("b.txt")), "b");
        const std::string text = summary.CountsText();
        EXPECT_EQ(text.find("no content"), std::string::npos) << text;
        if (test.written) {
            EXPECT_EQ(FileContent(Saved("a.txt")), test.written);
            EXPECT_TRUE(summary.m_Skipped.empty()) << text;
            continue;
        }
        EXPECT_FALSE(fs::exists(Saved("a.txt")));
        ASSERT_EQ(summary.m_Skipped.size(), 1u) << text;
        EXPECT_EQ(summary.m_Skipped[0].strPath, u"docs/a.txt");
        EXPECT_EQ(summary.m_Skipped[0].nReason, ESkipReason::ChangedDuringSave);
        EXPECT_EQ(text.rfind("The save is incomplete: documents changed or were removed on the "
                             "server during the save: 1\n",
                             0),
                  0u)
            << text;
    }
}

// A content whose length is not its document's "Size" is skipped and listed with both, as on
// the data-file road, a large one (written in pieces) leaving nothing behind, and with no second
// reading of its content where nothing changed; a document without a "Size" is written as it
// is.
TEST_F(LiveSaveTdsTest, AContentWhoseLengthIsNotItsSizeIsSkippedAndListed) {
    struct Case {
        const char* size;
        std::uint64_t length;
        bool written;
    };
    const Case cases[] = {
        {"3", 3, true},
        {"NULL", 3, true},
        {"4", 3, false},
        {"2", 3, false},
        {"0", 0, true},
        {"5", 0, false},
        {"1500000", 1500000, true},
        {"1500001", 1500000, false},
    };
    CreateTables();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string id =
            "0A0B0C0D-0000-4000-8000-" + std::string(11, '0') + std::to_string(i);
        AddDoc(id, std::to_string(i) + ".bin", cases[i].size);
        AddStream(id, 512, "zeroblob(" + std::to_string(cases[i].length) + ")");
    }
    EXPECT_TRUE(Save());
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& test = cases[i];
        SCOPED_TRACE(std::string("Size ") + test.size + ", " + std::to_string(test.length) +
                     " bytes");
        const fs::path path = Saved(std::to_string(i) + ".bin");
        if (test.written) {
            ASSERT_TRUE(fs::exists(path));
            EXPECT_EQ(fs::file_size(path), test.length);
            continue;
        }
        EXPECT_FALSE(fs::exists(path));
        ASSERT_LT(skipped, summary.m_Skipped.size());
        const CSkippedDocument& listed = summary.m_Skipped[skipped++];
        EXPECT_EQ(listed.strPath, Utf8ToUtf16("docs/" + std::to_string(i) + ".bin"));
        EXPECT_EQ(listed.nReason, ESkipReason::SizeDiffers);
        EXPECT_EQ(listed.strDetail,
                  std::to_string(test.length) + " bytes; its \"Size\" says " + test.size);
    }
    EXPECT_EQ(summary.m_Skipped.size(), skipped);
    // Nothing changed on the server: "AllDocs", the streams' keys and their contents are read
    // once, then the rows and streams' keys of the four skipped in one query each; no content
    // is read again.
    std::size_t batches = 0;
    for (std::size_t at = 0; (at = m_strBatches.find("batch: ", at)) != std::string::npos; ++at)
        ++batches;
    EXPECT_EQ(batches, 5u) << m_strBatches;
    for (const std::string& file : FilesBelow(m_pDestination->Path()))
        EXPECT_EQ(file.find(".partial"), std::string::npos) << file;
}

// A document checked in on the server while Save runs changes its "Size" with its newest stream:
// a content whose length is not the "Size" read at the start is read again with the row's
// "Size" as it is now, and written where they agree. One whose row went, or whose row or stream
// changed again, is listed as changed during the save; one where nothing changed is a content
// that is not its document.
TEST_F(LiveSaveTdsTest, ADocumentCheckedInWithItsSizeIsReadAgainOrListedAsChanged) {
    // The queries: "AllDocs" read whole; the streams' keys, their contents; then, for a.txt,
    // its row, its streams' keys and its content.
    const std::string checkedIn =
        "AllDocs:1:UPDATE AllDocStreams SET Content = X'6E65776572' WHERE Id = '{A}'; "
        "UPDATE AllDocs SET Size = 5 WHERE Id = '{A}'";
    const std::string contentOnly =
        "AllDocs:1:UPDATE AllDocStreams SET Content = X'6E65776572' WHERE Id = '{A}'";
    struct Case {
        const char* name;
        std::vector<std::string> changes;    // --change-after options, {A} the stored id of a.txt
        std::optional<std::string> written;  // a.txt's content; none: listed as below
        ESkipReason reason{};
        const char* detail = nullptr;
    };
    const Case cases[] = {
        {"checked in before the streams' keys are read", {checkedIn}, "newer"},
        {"a version added with its Size and the older ones deleted between the two readings",
         {"AllDocStreams:1:INSERT INTO AllDocStreams VALUES ('{A}', 1024, X'6E65776572'); "
          "DELETE FROM AllDocStreams WHERE Id = '{A}' AND InternalVersion < 1024; "
          "UPDATE AllDocs SET Size = 5 WHERE Id = '{A}'"},
         "newer"},
        {"a large content checked in with its Size",
         {"AllDocs:1:UPDATE AllDocStreams SET Content = zeroblob(1500000) WHERE Id = '{A}'; "
          "UPDATE AllDocs SET Size = 1500000 WHERE Id = '{A}'"},
         std::string(1500000, '\0')},
        {"its Size changed again once its content was read",
         {checkedIn, "AllDocStreams:2:UPDATE AllDocs SET Size = 7 WHERE Id = '{A}'"},
         std::nullopt,
         ESkipReason::ChangedDuringSave,
         "5 bytes; its \"Size\" says 7"},
        {"its content changed again once it was read",
         {contentOnly,
          "AllDocStreams:2:UPDATE AllDocStreams SET Content = X'6E6577657374' WHERE Id = '{A}'"},
         std::nullopt,
         ESkipReason::ChangedDuringSave,
         "6 bytes; its \"Size\" says 3"},
        {"its row deleted once its content was read",
         {contentOnly, "AllDocStreams:2:DELETE FROM AllDocs WHERE Id = '{A}'"},
         std::nullopt,
         ESkipReason::ChangedDuringSave,
         "its row was not there any more"},
        {"its content changed, its Size not",
         {contentOnly},
         std::nullopt,
         ESkipReason::SizeDiffers,
         "5 bytes; its \"Size\" says 3"},
        {"moved to another folder and checked in",
         {checkedIn, "AllDocStreams:2:UPDATE AllDocs SET DirName = 'archive' WHERE Id = '{A}'"},
         std::nullopt,
         ESkipReason::ChangedDuringSave,
         "it was moved to \"archive/a.txt\""},
        {"renamed once its content was read",
         {contentOnly, "AllDocStreams:2:UPDATE AllDocs SET LeafName = 'b2.txt' WHERE Id = '{A}'"},
         std::nullopt,
         ESkipReason::ChangedDuringSave,
         "it was moved to \"docs/b2.txt\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CreateTables();
        AddDoc(kIdA, "a.txt", "3");
        AddStream(kIdA, 512, "X'6F6C64'");
        AddDoc(kIdB, "b.txt", "1");
        AddStream(kIdB, 512, "X'62'");
        std::vector<std::string> options;
        for (const std::string& change : test.changes)
            options.insert(options.end(), {"--change-after", ReplaceAll(change, "{A}", kIdA)});

        EXPECT_EQ(Save(options), test.reason != ESkipReason::ChangedDuringSave);
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        const std::string text = summary.CountsText();
        EXPECT_EQ(FileContent(Saved("b.txt")), "b");
        if (test.written) {
            EXPECT_EQ(FileContent(Saved("a.txt")), *test.written);
            EXPECT_TRUE(summary.m_Skipped.empty()) << text;
            continue;
        }
        EXPECT_FALSE(fs::exists(Saved("a.txt")));
        ASSERT_EQ(summary.m_Skipped.size(), 1u) << text;
        EXPECT_EQ(summary.m_Skipped[0].strPath, u"docs/a.txt");
        EXPECT_EQ(summary.m_Skipped[0].nReason, test.reason);
        EXPECT_EQ(summary.m_Skipped[0].strDetail, test.detail);
        EXPECT_EQ(summary.m_nWritten, 1u);
    }
}

// A document left without content is looked up again before it is listed as one: its row gone
// while Save ran, it changed or was removed during the save; a stream added meanwhile is read and
// written. One that has no stream (its file lives on the web server) has no content.
TEST_F(LiveSaveTdsTest, ADocumentLeftWithoutContentIsLookedUpAgain) {
    // a.txt has a stream, c.txt none. The queries: "AllDocs" read whole; the streams' keys,
    // their contents.
    struct Case {
        const char* name;
        std::string change;  // a --change-after option; {A} and {C} the ids of a.txt and c.txt
        const char* a;       // a.txt's content; none: listed as below
        ESkipReason aReason;
        const char* c;
        ESkipReason cReason;
    };
    const Case cases[] = {
        {"unchanged", "", "old", {}, nullptr, ESkipReason::NoContent},
        {"its streams purged with its row before the streams' keys are read",
         "AllDocs:1:DELETE FROM AllDocStreams WHERE Id = '{A}'; DELETE FROM AllDocs WHERE Id = "
         "'{A}'",
         nullptr, ESkipReason::ChangedDuringSave, nullptr, ESkipReason::NoContent},
        {"its streams deleted, its row kept",
         "AllDocs:1:DELETE FROM AllDocStreams WHERE Id = '{A}'", nullptr, ESkipReason::NoContent,
         nullptr, ESkipReason::NoContent},
        {"a stream added after the streams' keys are read",
         "AllDocStreams:1:INSERT INTO AllDocStreams VALUES ('{C}', 512, X'63')",
         "old",
         {},
         "c",
         {}},
        {"its row deleted after the streams' keys are read",
         "AllDocStreams:1:DELETE FROM AllDocs WHERE Id = '{C}'",
         "old",
         {},
         nullptr,
         ESkipReason::ChangedDuringSave},
    };
    constexpr char kIdC[] = "0A0B0C0D-0000-4000-8000-0000000000C3";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CreateTables();
        AddDoc(kIdA, "a.txt", "NULL");
        AddStream(kIdA, 512, "X'6F6C64'");
        AddDoc(kIdB, "b.txt", "1");
        AddStream(kIdB, 512, "X'62'");
        AddDoc(kIdC, "c.txt", "NULL");
        std::vector<std::string> options;
        if (!test.change.empty())
            options = {"--change-after",
                       ReplaceAll(ReplaceAll(test.change, "{A}", kIdA), "{C}", kIdC)};

        const bool changed = (!test.a && test.aReason == ESkipReason::ChangedDuringSave) ||
                             (!test.c && test.cReason == ESkipReason::ChangedDuringSave);
        EXPECT_EQ(Save(options), !changed);
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        const std::string text = summary.CountsText();
        EXPECT_EQ(FileContent(Saved("b.txt")), "b");
        std::vector<std::pair<std::u16string, ESkipReason>> skipped, listed;
        for (const auto& [leaf, content, reason] : {std::tuple{"a.txt", test.a, test.aReason},
                                                    std::tuple{"c.txt", test.c, test.cReason}}) {
            if (content)
                EXPECT_EQ(FileContent(Saved(leaf)), content);
            else
                skipped.emplace_back(u"docs/" + Utf8ToUtf16(leaf), reason);
        }
        for (const CSkippedDocument& document : summary.m_Skipped)
            listed.emplace_back(document.strPath, document.nReason);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, skipped) << text;
    }
}

// Many documents without content are looked up again a batch of ids to a query, each batch
// whole: the row of the last one, gone while Save ran, is found gone.
TEST_F(LiveSaveTdsTest, ManyDocumentsWithoutContentAreLookedUpInBatches) {
    constexpr int kDocuments = 401;
    CreateTables();
    std::string last;
    for (int i = 0; i < kDocuments; ++i) {
        const std::string number = std::to_string(i);
        last = "0A0B0C0D-0000-4000-8000-" + std::string(12 - number.size(), '0') + number;
        AddDoc(last, number + ".txt", "NULL");
    }
    EXPECT_FALSE(
        Save({"--change-after", "AllDocStreams:1:DELETE FROM AllDocs WHERE Id = '" + last + "'"}));
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    EXPECT_EQ(summary.CountSkipped(ESkipReason::NoContent), kDocuments - 1u);
    ASSERT_EQ(summary.CountSkipped(ESkipReason::ChangedDuringSave), 1u);
    const auto changed = std::find_if(summary.m_Skipped.begin(), summary.m_Skipped.end(),
                                      [](const CSkippedDocument& document) {
                                          return document.nReason == ESkipReason::ChangedDuringSave;
                                      });
    EXPECT_EQ(changed->strPath, Utf8ToUtf16("docs/" + std::to_string(kDocuments - 1) + ".txt"));
    // Three batches, one query on each table for each.
    std::size_t lookups = 0;
    for (std::size_t at = 0; (at = m_strBatches.find(" IN (", at)) != std::string::npos; ++at)
        ++lookups;
    EXPECT_EQ(lookups, 6u) << m_strBatches.substr(0, 2000);
}

// A document above 16 MiB is read in pieces of 8 MiB, a statement each: its value rewritten in
// place between two pieces, with or without a new "Size", is read again whole and written as it
// is now, never as a mix of two contents. One that changes again as it is read again is listed
// as changed during the save and nothing of it is written. A version replaced between its
// pieces is read again the same way.
TEST_F(LiveSaveTdsTest, ALargeDocumentRewrittenBetweenItsPiecesIsWrittenFromOneMoment) {
    constexpr std::uint64_t kLength = 17825792;  // three pieces
    constexpr std::uint64_t kLonger = 20971520;  // three pieces too
    // The queries on the streams: their keys, the small contents, the document's keys, then its
    // pieces (4 to 6) and their checksums read again (7); read again: its keys, then its pieces
    // (9 to 11).
    const std::string zeros = "AllDocStreams:4:UPDATE AllDocStreams SET Content = zeroblob(" +
                              std::to_string(kLength) + ") WHERE InternalVersion = 512";
    struct Case {
        const char* name;
        std::vector<std::string> changes;  // --change-after options
        char byte;                         // every byte written; 0 with none: listed as changed
        std::uint64_t length;              // its length; 0: listed as changed
    };
    const Case cases[] = {
        {"unchanged", {}, 'A', kLength},
        {"rewritten in place with the same length after its first piece", {zeros}, '\0', kLength},
        {"rewritten in place with the same length before its last piece",
         {"AllDocStreams:5:UPDATE AllDocStreams SET Content = zeroblob(" + std::to_string(kLength) +
          ") WHERE InternalVersion = 512"},
         '\0',
         kLength},
        {"rewritten longer with its Size after its first piece",
         {"AllDocStreams:4:UPDATE AllDocStreams SET Content = zeroblob(" + std::to_string(kLonger) +
          ") WHERE InternalVersion = 512; UPDATE AllDocs SET Size = " + std::to_string(kLonger)},
         '\0',
         kLonger},
        {"a new version in place of its own after its first piece",
         {"AllDocStreams:4:UPDATE AllDocStreams SET InternalVersion = 1024, Content = zeroblob(" +
          std::to_string(kLength) + ") WHERE InternalVersion = 512"},
         '\0',
         kLength},
        {"rewritten again as it is read again",
         {zeros, "AllDocStreams:9:UPDATE AllDocStreams SET Content = CAST(printf('%.*c', " +
                     std::to_string(kLength) + ", 'B') AS BLOB) WHERE InternalVersion = 512"},
         0,
         0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CreateTables();
        AddDoc(kIdA, "a.bin", std::to_string(kLength));
        AddStream(kIdA, 512, "CAST(printf('%.*c', " + std::to_string(kLength) + ", 'A') AS BLOB)");
        AddDoc(kIdB, "b.txt", "1");
        AddStream(kIdB, 512, "X'62'");
        std::vector<std::string> options;
        for (const std::string& change : test.changes)
            options.insert(options.end(), {"--change-after", change});

        EXPECT_EQ(Save(options), test.length != 0);
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        const std::string text = summary.CountsText();
        EXPECT_EQ(FileContent(Saved("b.txt")), "b");
        for (const std::string& file : FilesBelow(m_pDestination->Path()))
            EXPECT_EQ(file.find(".partial"), std::string::npos) << file;
        if (test.length == 0) {
            EXPECT_FALSE(fs::exists(Saved("a.bin")));
            ASSERT_EQ(summary.m_Skipped.size(), 1u) << text;
            EXPECT_EQ(summary.m_Skipped[0].nReason, ESkipReason::ChangedDuringSave);
            EXPECT_EQ(summary.m_Skipped[0].strDetail, "its content changed while it was read");
            continue;
        }
        EXPECT_TRUE(summary.m_Skipped.empty()) << text;
        ASSERT_TRUE(fs::exists(Saved("a.bin")));
        const std::string content = FileContent(Saved("a.bin"));
        EXPECT_EQ(content.size(), test.length);
        const std::size_t other = content.find_first_not_of(test.byte);
        EXPECT_EQ(other, std::string::npos) << "a byte of another content at " << other;
    }
}

// A server without varbinary(max) (SQL Server 2000, its "Content" an image) has a document above
// 16 MiB read in one transaction at REPEATABLE READ, each piece through the value's text pointer
// (READTEXT): written byte for byte, and a rewrite
// between its pieces waits for the transaction's end, so the file is the content before it,
// never a mix. A piece that fails, or a stop, ends the transaction at once: the save's next
// query is answered, the writer it held goes on, and the document is listed. A later server
// reads with checksums, in no transaction.
TEST_F(LiveSaveTdsTest, ALargeDocumentOnAServerWithoutVarbinaryMaxIsReadInOneTransaction) {
    constexpr std::uint64_t kLength = 17825792;  // three pieces
    constexpr char kSql2000[] = "8.00.2039";
    // The queries on the streams: their keys, the small contents, the document's keys, then its
    // pieces (4 to 6).
    const std::string zeros = "AllDocStreams:4:UPDATE AllDocStreams SET Content = zeroblob(" +
                              std::to_string(kLength) + ") WHERE InternalVersion = 512";
    struct Case {
        const char* name;
        const char* version;
        std::vector<std::string> options;
        bool transaction;   // the document read in a transaction
        char byte;          // every byte written; 0: its reading failed, nothing written
        bool stop = false;  // stopped as soon as the transaction is open
    };
    const Case cases[] = {
        {"unchanged", kSql2000, {}, true, 'A'},
        {"rewritten in place after its first piece",
         kSql2000,
         {"--change-after", zeros},
         true,
         'A'},
        {"rewritten longer with its Size after its first piece",
         kSql2000,
         {"--change-after",
          "AllDocStreams:4:UPDATE AllDocStreams SET Content = zeroblob(20971520) WHERE "
          "InternalVersion = 512; UPDATE AllDocs SET Size = 20971520"},
         true,
         'A'},
        {"its second piece fails",
         kSql2000,
         {"--error-in-value", "Content:1000:2", "--change-after", zeros},
         true,
         0},
        {"stopped as it is read", kSql2000, {}, true, 0, true},
        {"unchanged, on SQL Server 2005", "9.00.1399", {}, false, 'A'},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CreateTables("image");
        AddDoc(kIdA, "a.bin", std::to_string(kLength));
        AddStream(kIdA, 512, "CAST(printf('%.*c', " + std::to_string(kLength) + ", 'A') AS BLOB)");
        AddDoc(kIdB, "b.txt", "1");
        AddStream(kIdB, 512, "X'62'");
        // Looked up again after the large document: a query that must be answered.
        AddDoc("0A0B0C0D-0000-4000-8000-0000000000C3", "c.txt", "NULL");
        std::vector<std::string> options{"--product-version", test.version};
        options.insert(options.end(), test.options.begin(), test.options.end());

        EXPECT_EQ(Save(options, test.stop), test.byte != 0);
        EXPECT_FALSE(m_bLeftInTransaction);
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        const std::string text = summary.CountsText();
        EXPECT_EQ(summary.m_bStopped, test.stop);
        if (test.stop) {
            EXPECT_FALSE(fs::exists(Saved("a.bin")));
            continue;
        }
        EXPECT_EQ(FileContent(Saved("b.txt")), "b");
        EXPECT_TRUE(summary.m_FailedSteps.empty()) << text;
        std::vector<std::pair<std::u16string, ESkipReason>> listed;
        for (const CSkippedDocument& document : summary.m_Skipped)
            listed.emplace_back(document.strPath, document.nReason);
        std::sort(listed.begin(), listed.end());
        std::vector<std::pair<std::u16string, ESkipReason>> expected{
            {u"docs/c.txt", ESkipReason::NoContent}};
        if (!test.byte)
            expected.insert(expected.begin(), {u"docs/a.bin", ESkipReason::UnreadableValue});
        EXPECT_EQ(listed, expected) << text;

        const std::size_t begun = m_strBatches.find("transaction begun");
        EXPECT_EQ(begun != std::string::npos, test.transaction) << m_strBatches;
        EXPECT_EQ(m_strBatches.find("varbinary(max)") == std::string::npos, test.transaction);
        if (test.transaction) {
            // Every piece read in the one transaction, which ended after the last piece read,
            // before any other query.
            const std::size_t lastPiece = m_strBatches.rfind("READTEXT");
            const std::size_t ended = m_strBatches.find("transaction ended", begun);
            const std::size_t next = m_strBatches.find("batch: SELECT", lastPiece);
            EXPECT_LT(lastPiece, ended) << m_strBatches;
            EXPECT_LT(ended, next) << m_strBatches;
        }
        if (!test.byte) {
            EXPECT_FALSE(fs::exists(Saved("a.bin")));
            continue;
        }
        ASSERT_TRUE(fs::exists(Saved("a.bin"))) << text;
        const std::string content = FileContent(Saved("a.bin"));
        EXPECT_EQ(content.size(), kLength);
        const std::size_t other = content.find_first_not_of(test.byte);
        EXPECT_EQ(other, std::string::npos) << "a byte of another content at " << other;
    }
}

// Once "AllDocs" was read whole, a query of a later step that fails (an error, or the connection
// closed in place of its answer or in a content before it) names that step with the server's
// words, skips the documents it was to read, and keeps the count of the documents: "AllDocs"
// is never called a table not read whole.
TEST_F(LiveSaveTdsTest, AFailureAfterAllDocsWasReadWholeNamesTheStepThatFailed) {
    // a.txt's content is not its "Size", c.txt has none. The queries: "AllDocs" read whole, the
    // streams' keys, their contents; c.txt looked up again ("AllDocs" 2, "AllDocStreams" 3);
    // a.txt's row and keys read again ("AllDocs" 3, "AllDocStreams" 4).
    const std::string lookUp = "looking up again the documents left without content: ";
    const std::string sizes =
        "reading again the documents whose content's length was not their \"Size\": ";
    const std::string answered = "the server answered: ";
    const std::string ended = "the connection to the server ended: ";
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> steps;  // each step named, with the start of its words
        const char* unreadTable;         // the table named as not read whole, if any
        std::vector<std::pair<std::u16string, ESkipReason>> listed;  // by path
        // The contents in a "Content" column of "AllDocs", read with its second query: no
        // streams table.
        bool contentInAllDocs = false;
    };
    const Case cases[] = {
        {{"--error-at-query", "AllDocs:2"},
         {lookUp + answered},
         nullptr,
         {{u"docs/a.txt", ESkipReason::SizeDiffers}, {u"docs/c.txt", ESkipReason::StepFailed}}},
        {{"--error-at-query", "AllDocStreams:3"},
         {lookUp + answered},
         nullptr,
         {{u"docs/a.txt", ESkipReason::SizeDiffers}, {u"docs/c.txt", ESkipReason::StepFailed}}},
        {{"--drop-at-query", "AllDocs:2"},
         {lookUp + ended, sizes + ended},
         nullptr,
         {{u"docs/a.txt", ESkipReason::StepFailed}, {u"docs/c.txt", ESkipReason::StepFailed}}},
        {{"--error-at-query", "AllDocs:3"},
         {sizes + answered},
         nullptr,
         {{u"docs/a.txt", ESkipReason::StepFailed}, {u"docs/c.txt", ESkipReason::NoContent}}},
        {{"--drop-at-query", "AllDocs:3"},
         {sizes + ended},
         nullptr,
         {{u"docs/a.txt", ESkipReason::StepFailed}, {u"docs/c.txt", ESkipReason::NoContent}}},
        {{"--error-at-query", "AllDocStreams:4"},
         {sizes + answered},
         nullptr,
         {{u"docs/a.txt", ESkipReason::StepFailed}, {u"docs/c.txt", ESkipReason::NoContent}}},
        {{"--drop-in-value", "Content:1"},
         {lookUp + ended},
         "AllDocStreams",
         {{u"docs/a.txt", ESkipReason::TableNotReadWhole},
          {u"docs/b.txt", ESkipReason::TableNotReadWhole},
          {u"docs/c.txt", ESkipReason::StepFailed}}},
        {{"--error-at-query", "AllDocs:2"},
         {"reading the contents of the \"Content\" column of \"AllDocs\": " + answered},
         nullptr,
         {{u"docs/a.txt", ESkipReason::StepFailed},
          {u"docs/b.txt", ESkipReason::StepFailed},
          {u"docs/c.txt", ESkipReason::StepFailed}},
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.options[0] + " " + test.options[1]);
        CreateTables();
        AddDoc(kIdA, "a.txt", "4");
        AddStream(kIdA, 512, "X'6F6C64'");
        AddDoc(kIdB, "b.txt", "1");
        AddStream(kIdB, 512, "X'62'");
        AddDoc("0A0B0C0D-0000-4000-8000-0000000000C3", "c.txt", "NULL");
        if (test.contentInAllDocs) {
            Run(u"ALTER TABLE AllDocs ADD COLUMN Content [varbinary(max)]");
            Run(u"UPDATE AllDocs SET Content = (SELECT s.Content FROM AllDocStreams s WHERE s.Id = "
                u"AllDocs.Id)");
            Run(u"DROP TABLE AllDocStreams");
        }

        EXPECT_FALSE(Save(test.options));
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        const std::string text = summary.CountsText();
        EXPECT_NE(text.find("\nDocuments in the source: 3\n"), std::string::npos) << text;
        ASSERT_EQ(summary.m_TablesNotReadWhole.size(), test.unreadTable ? 1u : 0u) << text;
        if (test.unreadTable)
            EXPECT_EQ(summary.m_TablesNotReadWhole[0].strTable, Utf8ToUtf16(test.unreadTable));
        EXPECT_NE(text.find("The save is incomplete: these steps of the save failed:\n"),
                  std::string::npos)
            << text;
        ASSERT_EQ(summary.m_FailedSteps.size(), test.steps.size()) << text;
        for (const std::string& step : test.steps)
            EXPECT_NE(text.find("\n  " + step), std::string::npos) << step << "\n" << text;
        std::vector<std::pair<std::u16string, ESkipReason>> listed;
        for (const CSkippedDocument& document : summary.m_Skipped)
            listed.emplace_back(document.strPath, document.nReason);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, test.listed) << text;
    }
}

// Ids stored in lower case or in braces are found by value in the look-ups of many ids at once,
// as SQL Server finds them: documents without content are listed as such, and contents that are
// not their "Size" as those, never as changed.
TEST_F(LiveSaveTdsTest, IdsStoredInAnyFormAreFoundInListsOfIds) {
    const struct {
        const char* name;
        std::string (*form)(const std::string&);
    } cases[] = {
        {"upper case", [](const std::string& id) { return id; }},
        {"lower case", [](const std::string& id) { return Lower(id); }},
        {"lower case in braces", [](const std::string& id) { return "{" + Lower(id) + "}"; }},
        {"upper case in braces", [](const std::string& id) { return "{" + id + "}"; }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CreateTables();
        AddDoc(test.form(kIdA), "a.txt", "NULL");
        AddDoc(test.form(kIdB), "b.txt", "NULL");
        const char* withContent[][3] = {
            {"C3", "c.txt", "1"}, {"D4", "d.txt", "5"}, {"E5", "e.txt", "5"}};
        for (const auto& [number, leaf, size] : withContent) {
            const std::string id =
                test.form("0A0B0C0D-0000-4000-8000-0000000000" + std::string(number));
            AddDoc(id, leaf, size);
            AddStream(id, 512, "X'" + std::string(2, number[0]) + "'");
        }

        EXPECT_TRUE(Save());
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        const std::string text = summary.CountsText();
        EXPECT_EQ(summary.CountSkipped(ESkipReason::NoContent), 2u) << text;
        EXPECT_EQ(summary.CountSkipped(ESkipReason::SizeDiffers), 2u) << text;
        EXPECT_EQ(summary.m_Skipped.size(), 4u) << text;
        EXPECT_EQ(FileContent(Saved("c.txt")), "\xCC");
    }
}

namespace {

constexpr char kSql2000[] = "8.00.2039";
constexpr char kSql2005[] = "9.00.1399";
constexpr char kSql2008[] = "10.0.1600";

// A content of that length in runs of 1,000,003 bytes of one letter each, the letters in turn
// from the first given: a length prime to the pieces', so that a piece out of place, lost or
// shifted by a byte shows. As SQLite's expression, and as the bytes.
std::string RunsSql(std::uint64_t length, char first) {
    std::string sql = "CAST(substr(";
    for (std::uint64_t at = 0, run = 0; at < length; at += 1000003, ++run)
        sql += (run ? " || " : "") + std::string("printf('%.*c', 1000003, '") +
               static_cast<char>('A' + (first - 'A' + run) % 26) + "')";
    return sql + ", 1, " + std::to_string(length) + ") AS BLOB)";
}
std::string Runs(std::uint64_t length, char first) {
    std::string bytes(length, '\0');
    for (std::uint64_t at = 0; at < length; ++at)
        bytes[at] = static_cast<char>('A' + (first - 'A' + at / 1000003) % 26);
    return bytes;
}

}  // namespace

// Documents of 100 KB, 17 MB and 40 MB are saved whole from a server playing SQL Server 2000
// (TDS 7.1, SUBSTRING of an image at most 8,000 bytes), 2005 and 2008, their "Content" an image
// or a varbinary(max): the large ones in pieces read the way the server documents for the type,
// so none is taken for a document that changed.
TEST_F(LiveSaveTdsTest, LargeDocumentsAreSavedWholeFromEveryServerVersion) {
    const struct {
        const char* version;
        const char* contentType;
        const char* pieceRead;  // what the server receives for each piece
    } cases[] = {
        {kSql2000, "image", "READTEXT [AllDocStreams].[Content] @p"},
        {kSql2005, "image", "SUBSTRING(CAST(s.[Content] AS varbinary(max))"},
        {kSql2005, "[varbinary(max)]", "SUBSTRING(s.[Content],"},
        {kSql2008, "image", "SUBSTRING(CAST(s.[Content] AS varbinary(max))"},
        {kSql2008, "[varbinary(max)]", "SUBSTRING(s.[Content],"},
    };
    const struct {
        const char* leaf;
        std::uint64_t length;
    } documents[] = {{"small.bin", 100000}, {"17MB.bin", 17000000}, {"40MB.bin", 40000000}};
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.version) + " " + test.contentType);
        CreateTables(test.contentType);
        for (std::size_t i = 0; i < std::size(documents); ++i) {
            const std::string id = "0A0B0C0D-0000-4000-8000-00000000000" + std::to_string(i);
            AddDoc(id, documents[i].leaf, std::to_string(documents[i].length));
            AddStream(id, 512, RunsSql(documents[i].length, static_cast<char>('A' + i)));
        }

        EXPECT_TRUE(Save({"--product-version", test.version}));
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        EXPECT_TRUE(summary.m_Skipped.empty()) << summary.CountsText();
        for (std::size_t i = 0; i < std::size(documents); ++i) {
            SCOPED_TRACE(documents[i].leaf);
            const std::string content = FileContent(Saved(documents[i].leaf));
            ASSERT_EQ(content.size(), documents[i].length);
            const std::string expected = Runs(documents[i].length, static_cast<char>('A' + i));
            EXPECT_TRUE(content == expected)
                << "first byte that differs: "
                << std::mismatch(content.begin(), content.end(), expected.begin()).first -
                       content.begin();
        }
        // The two large documents' pieces: 3 and 5, each read by the way of its type.
        std::size_t pieces = 0;
        std::istringstream batches(m_strBatches);
        for (std::string batch; std::getline(batches, batch);)
            if (batch.find(test.pieceRead) != std::string::npos &&
                (batch.find("READTEXT") != std::string::npos ||
                 batch.find(" AS [ContentCheck]") != std::string::npos))
                ++pieces;
        EXPECT_EQ(pieces, 8u) << m_strBatches.substr(0, 3000);
    }
}

// A 40 MB document rewritten after its second piece and written back to its old content after
// its third (pieces A A B A A) is never written as that mix with success: SQL Server 2000 holds
// the writes until its transaction ends; later servers find the third piece's checksum changed
// when the pieces' checksums are read again after the last, and read the document again.
TEST_F(LiveSaveTdsTest, ADocumentRewrittenAndBackBetweenItsPiecesIsNeverWrittenAsAMix) {
    constexpr std::uint64_t kLength = 40000000;  // five pieces
    const struct {
        const char* version;
        const char* contentType;
        int readings;  // the document's readings in pieces
    } cases[] = {
        {kSql2000, "image", 1},
        {kSql2005, "image", 2},
        {kSql2008, "[varbinary(max)]", 2},
    };
    // The queries on the streams: their keys, the small contents, the document's keys, then its
    // pieces (4 to 8).
    const std::string rewrite = "UPDATE AllDocStreams SET Content = ";
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.version) + " " + test.contentType);
        CreateTables(test.contentType);
        AddDoc(kIdA, "a.bin", std::to_string(kLength));
        AddStream(kIdA, 512, RunsSql(kLength, 'A'));
        AddDoc(kIdB, "b.txt", "1");
        AddStream(kIdB, 512, "X'62'");

        EXPECT_TRUE(Save({"--product-version", test.version, "--change-after",
                          "AllDocStreams:5:" + rewrite + RunsSql(kLength, 'K'), "--change-after",
                          "AllDocStreams:6:" + rewrite + RunsSql(kLength, 'A')}));
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        EXPECT_TRUE(summary.m_Skipped.empty()) << summary.CountsText();
        const std::string content = FileContent(Saved("a.bin"));
        EXPECT_TRUE(content == Runs(kLength, 'A')) << content.size() << " bytes";
        // Each reading's first piece: through the text pointer, or with its range's checksum.
        std::size_t firstPieces = 0;
        for (const char* piece : {"@p 0 8388608", " 1, 8388608)) AS [ContentCheck]"})
            for (std::size_t at = 0; (at = m_strBatches.find(piece, at)) != std::string::npos; ++at)
                ++firstPieces;
        EXPECT_EQ(firstPieces, static_cast<std::size_t>(test.readings))
            << m_strBatches.substr(0, 3000);
    }
}
