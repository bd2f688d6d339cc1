#include <gtest/gtest.h>

#include <fstream>

#include "AllocationFailure.h"

#include "DocumentSaver.h"
#include "ParseReport.h"
#include "RecordFile.h"
#include "RecordTables.h"
#include "SavedDocuments.h"
#include "SqlTypes.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDocFlags = 0x144;

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A datetime as SQL Server stores it: ticks of 1/300 s since midnight, then days since 1900.
Bytes DateTime(std::int32_t days, std::int32_t seconds) {
    Bytes bytes = Int(seconds * 300);
    const Bytes day = Int(days);
    bytes.insert(bytes.end(), day.begin(), day.end());
    return bytes;
}

// Parsed "AllDocs" and "AllDocStreams" tables with record files of the given rows; a value
// may stand in a value file.
class DataFileSaveTest : public ::testing::Test {
protected:
    struct Value {
        Bytes bytes;
        bool inValueFile = false;
    };

    void AddTable(const std::u16string& name, const std::vector<ColumnDef>& columns,
                  const std::vector<std::vector<Value>>& rows) {
        auto table = MakeRecordTable(m_Work, name, columns, {});
        CRecordFileWriter writer;
        ASSERT_TRUE(writer.Open(table->m_strRecordFile));
        for (const auto& row : rows) {
            for (const Value& value : row) {
                if (!value.inValueFile) {
                    writer.AddItem(static_cast<std::uint16_t>(value.bytes.size()), value.bytes);
                    continue;
                }
                const fs::path path = m_Work.Path() / ("value" + std::to_string(++m_nValueFiles));
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(value.bytes.data()),
                           static_cast<std::streamsize>(value.bytes.size()));
                writer.AddValueFilePath(TextFromPath(path));
            }
            ASSERT_TRUE(writer.CommitRow());
        }
        // As the parse leaves it: the rows written.
        table->m_nRecords = rows.size();
        m_Container.m_pObjects->AddNode(table.release());
    }

    bool Save(IProgressBar* progress = nullptr) {
        m_pSaver = std::make_unique<CDocumentSaver>(TextFromPath(m_Destination.Path()));
        m_pSaver->m_pProgress = progress;
        return m_pSaver->SaveFromDataFile(m_Container);
    }

    const std::vector<ColumnDef> m_DocColumns = {{u"Id", sql_type::kInt},
                                                 {u"DirName", sql_type::kNVarChar},
                                                 {u"LeafName", sql_type::kNVarChar},
                                                 {u"Size", sql_type::kInt},
                                                 {u"DocFlags", sql_type::kInt},
                                                 {u"TimeLastModified", sql_type::kDateTime}};
    const std::vector<ColumnDef> m_StreamColumns = {{u"Id", sql_type::kInt},
                                                    {u"InternalVersion", sql_type::kInt},
                                                    {u"Content", sql_type::kImage}};

    std::vector<Value> Doc(int id, const std::u16string& dir, const std::u16string& leaf, int size,
                           int flags = kDocFlags) {
        return {{Int(id)},   {NVarChar(dir)}, {NVarChar(leaf)},
                {Int(size)}, {Int(flags)},    {DateTime(40000, 3723)}};
    }

    // Documents "lib/doc1.txt" on, each of four bytes in a stream.
    void AddSmallDocuments(int count) {
        std::vector<std::vector<Value>> docs, streams;
        for (int id = 1; id <= count; ++id) {
            docs.push_back(Doc(id, u"lib", u"doc" + Utf8ToUtf16(std::to_string(id)) + u".txt", 4));
            streams.push_back({{Int(id)}, {Int(512)}, {Text("text")}});
        }
        AddTable(u"AllDocs", m_DocColumns, docs);
        AddTable(u"AllDocStreams", m_StreamColumns, streams);
    }

    TempFolder m_Work;
    TempFolder m_Destination;
    CSqlDataContainer m_Container;
    std::unique_ptr<CDocumentSaver> m_pSaver;
    int m_nValueFiles = 0;
};

}  // namespace

TEST_F(DataFileSaveTest, EachDocumentGetsItsNewestStreamFromTheRecordOrItsValueFile) {
    AddTable(u"AllDocs", m_DocColumns,
             {Doc(1, u"lib", u"versions.txt", 3), Doc(2, u"lib", u"large.bin", 70000),
              Doc(3, u"lib", u"folder", 0, 0x100), Doc(4, u"lib", u"empty.txt", 0),
              Doc(5, u"lib", u"lost.txt", 500), Doc(6, u"lib", u"gone.txt", 4),
              Doc(7, u"lib", u"web server.aspx", 10), Doc(8, u"../..", u"out.txt", 3)});
    std::string large(70000, 'x');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 26);
    AddTable(u"AllDocStreams", m_StreamColumns,
             {{{Int(1)}, {Int(1024)}, {Text("two")}},
              {{Int(1)}, {Int(1536)}, {Text("new")}},
              {{Int(1)}, {Int(512)}, {Text("one")}},
              {{Int(1)}, {Int(1536)}, {Text("dup")}},  // the first of equal versions stays
              {{Int(2)}, {Int(512)}, {Text(large), true}},
              {{Int(3)}, {Int(512)}, {Text("not a document")}},
              {{Int(4)}, {Int(512)}, {}},
              {{Int(5)}, {Int(512)}, {}},
              {{Int(6)}, {Int(512)}, {Text("gone"), true}},
              {{Int(8)}, {Int(512)}, {Text("out")}}});
    fs::remove(m_Work.Path() / "value2");  // the value file of "gone.txt"

    ASSERT_TRUE(Save());
    EXPECT_EQ(FilesBelow(m_Destination.Path()),
              (std::vector<std::string>{"Save summary.txt", "__/__/out.txt", "lib/empty.txt",
                                        "lib/large.bin", "lib/versions.txt"}));
    EXPECT_EQ(FileContent(m_Destination.Path() / "lib/versions.txt"), "new");
    EXPECT_EQ(FileContent(m_Destination.Path() / "lib/large.bin"), large);
    EXPECT_EQ(FileContent(m_Destination.Path() / "lib/empty.txt"), "");
    // Day 40000 after 1900-01-01 is 2009-07-08; 3723 seconds are 01:02:03.
    using namespace std::chrono;
    EXPECT_EQ(time_point_cast<seconds>(
                  file_clock::to_sys(fs::last_write_time(m_Destination.Path() / "lib/large.bin"))),
              sys_days{2009y / 7 / 8} + 1h + 2min + 3s);

    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    EXPECT_EQ(summary.m_nDocuments, 7u);
    EXPECT_EQ(summary.m_nWritten, 4u);
    EXPECT_EQ(summary.m_nBytes, 3u + 70000u + 3u);
    ASSERT_EQ(summary.m_Skipped.size(), 3u);
    // An empty stored value where the size says there were bytes, a missing value file, no
    // stream at all.
    EXPECT_EQ(summary.m_Skipped[0].strPath, u"lib/lost.txt");
    EXPECT_EQ(summary.m_Skipped[0].nReason, ESkipReason::UnreadableValue);
    EXPECT_EQ(summary.m_Skipped[1].strPath, u"lib/gone.txt");
    EXPECT_EQ(summary.m_Skipped[1].nReason, ESkipReason::UnreadableValue);
    EXPECT_EQ(summary.m_Skipped[2].strPath, u"lib/web server.aspx");
    EXPECT_EQ(summary.m_Skipped[2].nReason, ESkipReason::NoContent);
    ASSERT_EQ(summary.m_Renamed.size(), 1u);
    EXPECT_EQ(summary.m_Renamed[0].strWrittenAs, "__/__/out.txt");

    const std::string text = FileContent(PathFromText(m_pSaver->GetSummaryFilePath()));
    EXPECT_NE(text.find("lib/gone.txt: its content was not read: its value could not be read\n"),
              std::string::npos);
    EXPECT_NE(text.find("lib/web server.aspx: no content in the database\n"), std::string::npos);
}

// Small documents are written side by side, yet every name goes to the documents in their
// order: duplicates of one name, a name like a numbered one, a taken numbered name, and a folder
// whose name a file took just before (a large one, and a small one still being written). The first
// of each contest is a large document, so that a small one after it would finish first if nothing
// kept them in order.
TEST_F(DataFileSaveTest, NamesGoToTheDocumentsInTheirOrderWhileManyAreWrittenAtOnce) {
    const auto content = [](const std::string& tag) {
        return tag.starts_with("large") ? tag + std::string(900 << 10, '.') : tag;
    };
    const std::vector<std::pair<std::u16string, std::string>> contested = {
        {u"lib/a.txt", "large a1"}, {u"lib/a.txt", "a2"},   {u"lib/a (5).txt", "five"},
        {u"lib/a.txt", "large a3"}, {u"lib/a.txt", "a4"},   {u"lib/sub", "large file"},
        {u"lib/sub/x.txt", "x"},    {u"lib/a.txt", "a5"},   {u"lib/A.TXT", "upper"},
        {u"lib/box", "small box"},  {u"lib/box/y.txt", "y"}};
    std::vector<std::vector<Value>> docs, streams;
    std::vector<std::string> others;
    int id = 0;
    const auto add = [&](const std::u16string& path, const std::string& tag) {
        const std::size_t slash = path.rfind(u'/');
        const std::string bytes = content(tag);
        docs.push_back(Doc(++id, path.substr(0, slash), path.substr(slash + 1),
                           static_cast<int>(bytes.size())));
        streams.push_back({{Int(id)}, {Int(512)}, {Text(bytes), bytes.size() > 0x8000}});
    };
    // Documents of other folders first keep the workers busy.
    for (int i = 0; i < 100; ++i) {
        others.push_back("other" + std::to_string(i % 3) + "/doc" + std::to_string(i) + ".txt");
        add(Utf8ToUtf16(others.back()), others.back());
    }
    for (const auto& [path, tag] : contested)
        add(path, tag);
    AddTable(u"AllDocs", m_DocColumns, docs);
    AddTable(u"AllDocStreams", m_StreamColumns, streams);
    fs::create_directories(m_Destination.Path() / "lib");
    std::ofstream(m_Destination.Path() / "lib/a (3).txt") << "theirs";

    ASSERT_TRUE(Save());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"lib/a.txt", "large a1"},     {"lib/a (2).txt", "a2"},    {"lib/a (5).txt", "five"},
        {"lib/a (4).txt", "large a3"}, {"lib/a (6).txt", "a4"},    {"lib/sub", "large file"},
        {"lib/sub (2)/x.txt", "x"},    {"lib/a (7).txt", "a5"},    {"lib/A.TXT", "upper"},
        {"lib/box", "small box"},      {"lib/box (2)/y.txt", "y"}, {"lib/a (3).txt", "theirs"}};
    for (const auto& [path, tag] : expected)
        EXPECT_EQ(FileContent(m_Destination.Path() / path), content(tag)) << path;
    for (const std::string& other : others)
        EXPECT_EQ(FileContent(m_Destination.Path() / other), other);
    EXPECT_EQ(FilesBelow(m_Destination.Path()).size(), others.size() + expected.size() + 1);

    // The summary lists the changed names in the documents' order.
    std::vector<std::string> renamed;
    for (const CRenamedDocument& document : m_pSaver->GetSummary().m_Renamed)
        renamed.push_back(document.strWrittenAs);
    EXPECT_EQ(renamed, (std::vector<std::string>{"lib/a (2).txt", "lib/a (4).txt", "lib/a (6).txt",
                                                 "lib/sub (2)/x.txt", "lib/a (7).txt",
                                                 "lib/box (2)/y.txt"}));
    EXPECT_EQ(m_pSaver->GetSummary().m_nWritten, docs.size());
}

// The progress counts a document once its file is on disk, not once its write is queued.
TEST_F(DataFileSaveTest, TheProgressCountsTheDocumentsWhoseFilesAreOnDisk) {
    constexpr int kDocuments = 200;
    AddSmallDocuments(kDocuments);
    // Counts the documents' files at each step.
    struct DiskCount : IProgressBar {
        fs::path folder;
        int maximum = 0;
        std::vector<std::pair<int, std::size_t>> behind;  // steps ahead of the files on disk
        int last = 0;
        void SetRange(int range) override { maximum = range; }
        void SetPos(int position) override {
            last = position;
            std::size_t files = 0;
            for (const auto& entry : fs::directory_iterator(folder))
                files += entry.path().filename().string().starts_with("doc");
            if (files < static_cast<std::size_t>(position)) behind.emplace_back(position, files);
        }
    } progress;
    progress.folder = m_Destination.Path() / "lib";

    ASSERT_TRUE(Save(&progress));
    EXPECT_EQ(progress.maximum, kDocuments);
    EXPECT_EQ(progress.last, kDocuments);
    EXPECT_TRUE(progress.behind.empty()) << "step " << progress.behind[0].first << " with "
                                         << progress.behind[0].second << " files on disk";
}

// A write that runs out of memory on a worker thread is one document not written, listed with
// the reason; the others are written and the save ends.
TEST_F(DataFileSaveTest, AWriteOutOfMemoryOnAWorkerIsOneDocumentNotWritten) {
    constexpr int kDocuments = 30;
    AddSmallDocuments(kDocuments);

    FailNextAllocationOnAnotherThread();
    const bool saved = Save();
    ASSERT_TRUE(StopFailingAllocations()) << "no worker thread wrote a document";
    ASSERT_TRUE(saved);
    const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
    EXPECT_EQ(summary.m_nWritten, kDocuments - 1u);
    ASSERT_EQ(summary.m_Skipped.size(), 1u);
    EXPECT_EQ(summary.m_Skipped[0].nReason, ESkipReason::WriteFailed);
    EXPECT_EQ(summary.m_Skipped[0].strDetail, "not enough memory");
    EXPECT_EQ(FilesBelow(m_Destination.Path()).size(), kDocuments - 1u + 1u);  // and the summary
    const std::string text = FileContent(PathFromText(m_pSaver->GetSummaryFilePath()));
    EXPECT_NE(text.find(Utf16ToUtf8(summary.m_Skipped[0].strPath) +
                        ": its file could not be written (not enough memory)"),
              std::string::npos)
        << text;
}

// "DocFlags", "Size" and "InternalVersion" are the numbers their stored values hold, whatever
// the integer's width: a version of nineteen digits is newer than one of one.
TEST_F(DataFileSaveTest, NumbersAreTheStoredValuesOfEveryIntegerWidth) {
    const auto littleEndian = [](std::uint64_t value, std::size_t width) {
        Bytes bytes(width);
        for (std::size_t i = 0; i < width; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    const std::vector<ColumnDef> docColumns = {{u"Id", sql_type::kInt},
                                               {u"DirName", sql_type::kNVarChar},
                                               {u"LeafName", sql_type::kNVarChar},
                                               {u"Size", sql_type::kBigInt},
                                               {u"DocFlags", sql_type::kSmallInt}};
    const auto doc = [&](int id, const std::u16string& leaf, std::uint64_t size) {
        return std::vector<Value>{{Int(id)},
                                  {NVarChar(u"lib")},
                                  {NVarChar(leaf)},
                                  {littleEndian(size, 8)},
                                  {littleEndian(kDocFlags, 2)}};
    };
    AddTable(u"AllDocs", docColumns, {doc(1, u"newest.txt", 3), doc(2, u"empty.txt", 0)});
    AddTable(u"AllDocStreams",
             {{u"Id", sql_type::kInt},
              {u"InternalVersion", sql_type::kBigInt},
              {u"Content", sql_type::kImage}},
             {{{Int(1)}, {littleEndian(5, 8)}, {Text("old")}},
              {{Int(1)}, {littleEndian(1000000000000000001, 8)}, {Text("new")}},
              {{Int(2)}, {littleEndian(5, 8)}, {}}});
    ASSERT_TRUE(Save());
    EXPECT_EQ(FileContent(m_Destination.Path() / "lib/newest.txt"), "new");
    EXPECT_EQ(FileContent(m_Destination.Path() / "lib/empty.txt"), "");
    EXPECT_TRUE(m_pSaver->GetSummary().m_Skipped.empty());
}

TEST_F(DataFileSaveTest, AContentColumnOfAllDocsServesWhereThereAreNoStreams) {
    std::vector<ColumnDef> columns = m_DocColumns;
    columns.push_back({u"Content", sql_type::kImage});
    auto row = [&](int id, const std::u16string& leaf, Value content) {
        std::vector<Value> values = Doc(id, u"old", leaf, 5);
        values.push_back(std::move(content));
        return values;
    };
    AddTable(u"AllDocs", columns,
             {row(1, u"inline.txt", {Text("small")}), row(2, u"file.txt", {Text("large"), true}),
              row(3, u"ghosted.aspx", {})});
    ASSERT_TRUE(Save());
    EXPECT_EQ(FileContent(m_Destination.Path() / "old/inline.txt"), "small");
    EXPECT_EQ(FileContent(m_Destination.Path() / "old/file.txt"), "large");
    ASSERT_EQ(m_pSaver->GetSummary().m_Skipped.size(), 1u);
    EXPECT_EQ(m_pSaver->GetSummary().m_Skipped[0].nReason, ESkipReason::NoContent);
}

TEST_F(DataFileSaveTest, ARecordFileCutShortEndsTheRowsAndNoTableWritesOnlyTheSummary) {
    ASSERT_TRUE(Save());
    EXPECT_TRUE(m_pSaver->GetSummary().m_bNoDocumentTable);
    EXPECT_EQ(FilesBelow(m_Destination.Path()), std::vector<std::string>{"Save summary.txt"});

    AddTable(u"AllDocs", m_DocColumns, {Doc(1, u"a", u"kept.txt", 4), Doc(2, u"a", u"cut.txt", 4)});
    AddTable(u"AllDocStreams", m_StreamColumns,
             {{{Int(1)}, {Int(512)}, {Text("kept")}}, {{Int(2)}, {Int(512)}, {Text("cut!")}}});
    // Cut the streams' record file inside the second row's content.
    const auto* streams =
        dynamic_cast<const CSqlTable*>(m_Container.m_pObjects->SearchNode(u"AllDocStreams"));
    const fs::path streamFile = PathFromText(streams->m_strRecordFile);
    fs::resize_file(streamFile, fs::file_size(streamFile) - 2);
    fs::remove_all(m_Destination.Path());
    fs::create_directory(m_Destination.Path());
    ASSERT_TRUE(Save());
    EXPECT_EQ(FileContent(m_Destination.Path() / "a/kept.txt"), "kept");
    ASSERT_EQ(m_pSaver->GetSummary().m_Skipped.size(), 1u);
    EXPECT_EQ(m_pSaver->GetSummary().m_Skipped[0].strPath, u"a/cut.txt");
}

// A parse that did not read "AllDocStreams" whole: a document without a stream, or with one
// whose length is not its size, had its content in the table but not read; with the table read
// whole, the document without a stream has none in the database, and the one whose stream's
// length is not its size is skipped all the same, for its content is not that document's. The
// names come from the stored values.
TEST_F(DataFileSaveTest, ContentNotReadIsToldApartFromNoContentInTheDatabase) {
    AddTable(u"AllDocs", m_DocColumns,
             {Doc(1, u"a", u"whole.txt", 5), Doc(2, u"a", u"short.txt", 9),
              Doc(3, u"a", u"missing.txt", 4), Doc(4, u"", u"top.txt", 3)});
    AddTable(u"AllDocStreams", m_StreamColumns,
             {{{Int(1)}, {Int(512)}, {Text("whole")}},
              {{Int(2)}, {Int(512)}, {Text("cut")}},
              {{Int(4)}, {Int(512)}, {Text("top")}}});
    struct Case {
        const char* name;
        unsigned damage;  // of "AllDocStreams", as the parse names it; none for no report
        bool readWhole;   // every row of the table kept
        // Nothing Save relies on is in doubt: no row was lost or kept from a damaged page.
        bool succeeds;
        std::vector<std::pair<std::string, ESkipReason>> skipped;
    };
    const std::vector<std::pair<std::string, ESkipReason>> readWhole = {
        {"a/short.txt", ESkipReason::SizeDiffers}, {"a/missing.txt", ESkipReason::NoContent}};
    const Case cases[] = {
        {"values cut short",
         table_damage::kValuesCutShort,
         false,
         false,
         {{"a/short.txt", ESkipReason::TableNotReadWhole},
          {"a/missing.txt", ESkipReason::TableNotReadWhole}}},
        {"read whole", table_damage::kNone, true, true, readWhole},
        // Its rows all kept, some from a page failing its checksum: read whole, yet the content
        // of those rows is in doubt.
        {"a page fails its checks", table_damage::kPagesFailChecks, true, false, readWhole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Container.m_ParseReport.Clear();
        if (c.damage != table_damage::kNone) {
            m_Container.m_ParseReport.SetFileReason(parse_reason::kTablesIncomplete);
            m_Container.m_ParseReport.AddTable(u"AllDocStreams", c.damage);
        }
        fs::remove_all(m_Destination.Path());
        fs::create_directory(m_Destination.Path());
        // Documents lost with a table not read whole, or read from damaged pages, make the save
        // no success.
        EXPECT_EQ(Save(), c.succeeds);
        EXPECT_EQ(FilesBelow(m_Destination.Path()),
                  (std::vector<std::string>{"Save summary.txt", "a/whole.txt", "top.txt"}));
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        std::vector<std::pair<std::string, ESkipReason>> skipped;
        for (const CSkippedDocument& document : summary.m_Skipped)
            skipped.push_back({Utf16ToUtf8(document.strPath), document.nReason});
        EXPECT_EQ(skipped, c.skipped);
        const std::string text = FileContent(PathFromText(m_pSaver->GetSummaryFilePath()));
        const std::string line =
            c.readWhole ? "a/missing.txt: no content in the database\n"
                        : "a/missing.txt: its content was not read: its table was not read whole "
                          "(\"AllDocStreams\")\n";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        // The summary names the table as the question does.
        EXPECT_EQ(summary.m_TablesNotReadWhole.empty(), c.readWhole);
        EXPECT_EQ(SaveTablesNotReadWhole(m_Container).empty(), c.readWhole);
        // A table read whole from damaged pages is named as in doubt.
        EXPECT_EQ(summary.m_InDoubt.size(), c.readWhole && !c.succeeds ? 1u : 0u);
        // A length that is not the size is named in the closing message too.
        if (c.readWhole) {
            EXPECT_NE(summary.CountsText().find("  its content's length is not its \"Size\": 1\n"
                                                "    a/short.txt (3 bytes; its \"Size\" says 9)\n"),
                      std::string::npos)
                << summary.CountsText();
        }
    }
}

TEST_F(DataFileSaveTest, TheTablesNotReadWholeAreThoseTheReportNamesOrAFailedParseLacks) {
    AddTable(u"AllDocs", m_DocColumns, {});
    using Tables = std::vector<std::u16string>;
    EXPECT_EQ(SaveTablesNotReadWhole(m_Container), Tables{});  // a parse that read everything
    m_Container.m_ParseReport.AddTable(u"Webs", table_damage::kPagesDamaged);
    EXPECT_EQ(SaveTablesNotReadWhole(m_Container), Tables{u"AllDocStreams"});
    AddTable(u"AllDocStreams", m_StreamColumns, {});
    EXPECT_EQ(SaveTablesNotReadWhole(m_Container), Tables{});
    m_Container.m_ParseReport.AddTable(u"AllDocs", table_damage::kPagesPastEnd);
    EXPECT_EQ(SaveTablesNotReadWhole(m_Container), Tables{u"AllDocs"});
    // A table whose rows were all kept, some from pages failing their checks, was read whole.
    m_Container.m_ParseReport.AddTable(u"AllDocStreams", table_damage::kPagesFailChecks);
    EXPECT_EQ(SaveTablesNotReadWhole(m_Container), Tables{u"AllDocs"});
}

// A column Save needs that a table lacks stops Save before anything is written, naming the
// table and the column; "ParentId" is needed only to find the documents of ticked sites. The
// save wrote nothing it was asked for: no success, and no count of documents, only the rows.
TEST_F(DataFileSaveTest, AMissingColumnSaveNeedsStopsItNamingTheColumn) {
    struct Case {
        const char16_t* table;
        const char16_t* column;
        bool tickedSite;
    };
    const Case cases[] = {
        {u"AllDocs", u"Id", false},
        {u"AllDocs", u"DirName", false},
        {u"AllDocs", u"LeafName", false},
        {u"AllDocs", u"DocFlags", false},
        {u"AllDocs", u"Size", false},
        {u"AllDocs", u"ParentId", true},
        {u"AllDocStreams", u"Id", false},
        {u"AllDocStreams", u"InternalVersion", false},
        {u"AllDocStreams", u"Content", false},
    };
    std::vector<ColumnDef> docColumns = m_DocColumns;
    docColumns.push_back({u"ParentId", sql_type::kInt});
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.column));
        m_Container.ClearCatalog();
        // The tables without the column; a column of every other name has a value of its type.
        for (const auto& [name, all] :
             {std::pair{u"AllDocs", docColumns}, std::pair{u"AllDocStreams", m_StreamColumns}}) {
            std::vector<ColumnDef> columns;
            std::vector<Value> row;
            for (const ColumnDef& column : all) {
                if (name == std::u16string(c.table) && column.strName == c.column) continue;
                columns.push_back(column);
                row.push_back({column.strName == u"DocFlags" ? Int(kDocFlags) : Int(1)});
            }
            AddTable(name, columns, {row});
        }
        fs::remove_all(m_Destination.Path());
        fs::create_directory(m_Destination.Path());
        m_pSaver = std::make_unique<CDocumentSaver>(TextFromPath(m_Destination.Path()));
        if (c.tickedSite) m_pSaver->SaveOnly({{}, {u"1"}});
        EXPECT_FALSE(m_pSaver->SaveFromDataFile(m_Container));
        const CDocumentSaveSummary& summary = m_pSaver->GetSummary();
        ASSERT_EQ(summary.m_MissingColumns.size(), 1u);
        EXPECT_EQ(summary.m_MissingColumns[0].strTable, c.table);
        EXPECT_EQ(summary.m_MissingColumns[0].strColumn, c.column);
        EXPECT_EQ(summary.m_nWritten, 0u);
        EXPECT_TRUE(summary.m_Skipped.empty());
        EXPECT_EQ(FilesBelow(m_Destination.Path()),
                  std::vector<std::string>{CDocumentSaver::kSummaryFileName});
        EXPECT_EQ(
            summary.CountsText().find("The source's \"" + Utf16ToUtf8(c.table) +
                                      "\" table has no \"" + Utf16ToUtf8(c.column) + "\" column"),
            0u)
            << summary.CountsText();
        EXPECT_NE(summary.CountsText().find(c.tickedSite
                                                ? "The ticked folders were saved. Their documents: "
                                                  "not known, a column Save needs is missing; "
                                                  "\"AllDocs\" holds 1 row.\n"
                                                : "Documents in the source: not known, a column "
                                                  "Save needs is missing; \"AllDocs\" holds 1 "
                                                  "row\n"),
                  std::string::npos)
            << summary.CountsText();
    }
}

// After damage the load found in the catalog, with "AllDocs" read whole, rows none of which is
// a document are never counted as a source without documents: the count is not known, and
// why, and the save is no success. A sound source says 0.
TEST_F(DataFileSaveTest, RowsGivingNoDocumentAfterCatalogDamageAreNoEmptySource) {
    AddTable(u"AllDocs", m_DocColumns, {Doc(1, u"lib", u"folder", 0, 0x100)});
    AddTable(u"AllDocStreams", m_StreamColumns, {});
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "catalog damaged" : "sound");
        m_Container.m_ParseReport.Clear();
        if (damaged) {
            m_Container.m_ParseReport.SetFileReason(parse_reason::kCatalogDamaged);
            m_Container.m_ParseReport.AddCatalogTable(u"sysrscols", table_damage::kPagesDamaged,
                                                      {u"page 29 holds a record that cannot be "
                                                       u"read (slot 3)"});
        }
        fs::remove_all(m_Destination.Path());
        fs::create_directory(m_Destination.Path());
        EXPECT_EQ(Save(), !damaged);
        const std::string counts = m_pSaver->GetSummary().CountsText();
        EXPECT_NE(counts.find(damaged ? "Documents in the source: not known, none of its rows "
                                        "gives a document and the load found damage in what "
                                        "Save relies on; \"AllDocs\" holds 1 row\n"
                                      : "Documents in the source: 0\n"),
                  std::string::npos)
            << counts;
        EXPECT_EQ(counts.find("The save may be wrong: the load found damage in what Save relies "
                              "on:\n  sysrscols: a table of the catalog"),
                  damaged ? 0u : std::string::npos)
            << counts;
    }
}
