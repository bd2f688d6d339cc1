#include <gtest/gtest.h>

#include <functional>

#include "ConnectionStrings.h"
#include "FolderContentsColumns.h"
#include "LiveDataViewer.h"
#include "LiveSharePointDb.h"
#include "MemoryViews.h"
#include "OdbcDriverLocator.h"
#include "TdsServer.h"
#include "TextUtil.h"

namespace {

constexpr int kDocuments = 10;

// A content database of kDocuments documents in one folder, served by the TDS server with the
// given misbehaviour and read through FreeTDS's ODBC driver.
class LiveWalkerFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindFreeTdsDriver().empty() || !TdsServer::IsAvailable())
            GTEST_SKIP() << "no FreeTDS ODBC driver or no Python 3 for the TDS server "
                            "(scripts/install-deps.sh)";
        InstallTestIcons();
        ASSERT_TRUE(m_Db.Open()) << m_Db.Error();
        for (const std::u16string& sql : {
                 u"CREATE TABLE Webs (Id uniqueidentifier, ParentWebId uniqueidentifier, Title "
                 u"nvarchar(255))",
                 u"INSERT INTO Webs VALUES ('00000000-0000-4000-8000-000000000001', NULL, "
                 u"'Portal')",
                 u"CREATE TABLE AllDocs (Id uniqueidentifier, DirName nvarchar(256), LeafName "
                 u"nvarchar(128), ListId uniqueidentifier, Type tinyint, DocFlags int, ParentId "
                 u"uniqueidentifier, Version int, TimeLastModified datetime, TimeCreated "
                 u"datetime, SetupPathUser nvarchar(64))",
                 u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                 u"INSERT INTO AllDocs SELECT printf('00000000-0000-4000-8000-%012d', 100 + i), "
                 u"'docs', printf('d%02d.txt', i), NULL, 0, 324, NULL, 1, '2009-04-01 "
                 u"17:45:07', '2009-04-01 17:45:07', NULL FROM n",
             })
            ASSERT_TRUE(m_Db.Run(sql)) << m_Db.Error();
    }

    // A new connection to the server.
    bool Connect() {
        return m_Database.Open(
            BuildSqlServerConnectionString(
                Utf8ToUtf16(m_Server.DataSource()), Utf8ToUtf16(TdsServer::kLogin),
                Utf8ToUtf16(TdsServer::kPassword), Utf8ToUtf16(TdsServer::kDatabaseName)) +
            u";General Timeout=2");
    }

    LiveSharePointDb m_Db;
    TdsServer m_Server;
    CADODatabase m_Database;
};

}  // namespace

// Every walker of the live road tells rows that ended in a failure from the end of the table:
// it keeps what it read and names "AllDocs" with the server's words, or with what happened on
// the client's side (a time-out, the end of the connection), never as the server's answer; a
// whole read names nothing; a table the database lacks ("AllLists" here) is never named.
TEST_F(LiveWalkerFailureTest, EveryWalkerNamesATableWhoseRowsEndedInAFailure) {
    struct Walker {
        const char* name;
        // Runs the walker on the viewer; the count of documents it kept, and whether it said
        // it read its rows whole where it says so itself.
        std::function<int(CLiveDataViewer&, CADORecordset&, bool&)> run;
    };
    const Walker walkers[] = {
        {"the folder tree",
         [](CLiveDataViewer& viewer, CADORecordset& recordset, bool& whole) {
             CMemoryTree tree;
             EXPECT_TRUE(
                 recordset.Open(u"AllDocs", recordset.GetConnection(), CADORecordset::openTable));
             viewer.BuildDirNameTree(&recordset, tree);
             whole = viewer.m_TablesNotReadWhole.empty();
             return static_cast<int>(viewer.m_PathList.GetCount());
         }},
        {"the site tree",
         [](CLiveDataViewer& viewer, CADORecordset& recordset, bool& whole) {
             CMemoryTree tree;
             viewer.BuildSiteTree(&recordset, tree);
             whole = viewer.m_TablesNotReadWhole.empty();
             return -1;
         }},
        {"the Document List",
         [](CLiveDataViewer& viewer, CADORecordset& recordset, bool& whole) {
             CMemoryTree tree;
             CMemoryGrid grid;
             viewer.FillDocumentGrid(&recordset, tree, grid);
             whole = viewer.m_TablesNotReadWhole.empty();
             return static_cast<int>(grid.m_Rows.size());
         }},
        {"the folder contents",
         [](CLiveDataViewer& viewer, CADORecordset& recordset, bool& whole) {
             CMemoryList list;
             InsertFolderContentsColumns(list);
             EXPECT_TRUE(
                 recordset.Open(u"AllDocs", recordset.GetConnection(), CADORecordset::openTable));
             whole = viewer.ShowFolderContents(list, recordset, u"docs", u"DirName");
             if (!whole) viewer.NoteFailure(recordset);
             return static_cast<int>(list.m_Rows.size());
         }},
        {"the column reader",
         [](CLiveDataViewer& viewer, CADORecordset& recordset, bool& whole) {
             StringArray output;
             EXPECT_TRUE(
                 recordset.Open(u"AllDocs", recordset.GetConnection(), CADORecordset::openTable));
             whole = viewer.ReadRecordsetColumns(recordset, {u"LeafName"}, output);
             if (!whole) viewer.NoteFailure(recordset);
             return static_cast<int>(output.size());
         }},
    };
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char16_t* words;   // none: read whole
        const char16_t* driver;  // the driver's words that follow
        int documents;
        bool lost;
    };
    const Case cases[] = {
        {"read whole", {}, nullptr, nullptr, kDocuments, false},
        {"a deadlock after 4 rows",
         {"--error-after-rows", "AllDocs:4"},
         u"AllDocs: the server answered: ",
         u"deadlocked",
         4,
         false},
        {"rows that stop after 4 rows",
         {"--stall-after-rows", "AllDocs:4"},
         u"AllDocs: the wait for the server's answer timed out: ",
         u"HYT00",
         4,
         false},
        {"the connection closed after 4 rows",
         {"--drop-after-rows", "AllDocs:4"},
         u"AllDocs: the connection to the server ended: ",
         u"Unexpected EOF",
         4,
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(m_Server.Start(m_Db.Path(), test.options)) << m_Server.Error();
        for (const Walker& walker : walkers) {
            SCOPED_TRACE(walker.name);
            ASSERT_TRUE(Connect());
            CLiveDataViewer viewer;
            CADORecordset recordset(m_Database);
            bool whole = false;
            const int kept = walker.run(viewer, recordset, whole);
            if (kept >= 0) EXPECT_EQ(kept, test.documents);
            EXPECT_EQ(whole, test.words == nullptr);
            if (!test.words) {
                EXPECT_TRUE(viewer.m_TablesNotReadWhole.empty());
                continue;
            }
            ASSERT_EQ(viewer.m_TablesNotReadWhole.size(), 1u);
            const CTableFailure& failure = viewer.m_TablesNotReadWhole[0];
            EXPECT_EQ(failure.strTable, u"AllDocs");
            const std::u16string text = failure.strTable + u": " + failure.strReason;
            EXPECT_EQ(text.find(test.words), 0u) << Utf16ToUtf8(text);
            EXPECT_NE(text.find(test.driver), std::u16string::npos) << Utf16ToUtf8(text);
            EXPECT_EQ(m_Database.GetConnection()->IsLost(), test.lost);
        }
        m_Server.Stop();
    }
}
