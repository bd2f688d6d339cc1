// Damaged copies of the sample databases, made at test time: what the parse says of them and
// what Save then writes, lists or refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "CatalogColumnDamage.h"
#include "DocumentSaver.h"
#include "FileBytes.h"
#include "PageFormat.h"
#include "ParseRun.h"
#include "SampleFiles.h"
#include "SavedDocuments.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A copy of a sample in the folder, changed by change.
fs::path DamagedCopy(const TempFolder& folder, const std::string& sample,
                     const std::function<void(Bytes&)>& change) {
    Bytes bytes = ReadFileBytes(fs::path(SAMPLES_DIR) / sample);
    change(bytes);
    const fs::path path = folder.Path() / sample;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

const SampleDocumentDef& Design() {
    return *std::find_if(SampleDocuments().begin(), SampleDocuments().end(),
                         [](const SampleDocumentDef& d) { return d.leafName == "Design.pdf"; });
}

// The file offset of a byte in the middle of the content of "Design.pdf", which lies on one
// of the LOB pages of "AllDocStreams".
std::size_t DesignContentOffset(const Bytes& file) {
    const std::string content = SampleDocumentContent(Design());
    const std::string piece = content.substr(content.size() / 2, 64);
    const auto at = std::search(file.begin(), file.end(), piece.begin(), piece.end());
    EXPECT_NE(at, file.end());
    return static_cast<std::size_t>(at - file.begin());
}

std::uint32_t PageOf(std::size_t offset) {
    return static_cast<std::uint32_t>(offset / page::kSize);
}

// The byte at offset, which holds from, changed to to.
std::function<void(Bytes&)> ByteAt(std::size_t offset, std::uint8_t from, std::uint8_t to) {
    return [=](Bytes& file) { ChangeByte(file, offset, from, to); };
}

std::string DesignPath() {
    return Design().dirName + "/" + Design().leafName;
}

}  // namespace

// A LOB page of "AllDocStreams" that fails its checksum (2008) or was torn in writing (2000) is
// named with its table; the rows are kept, and Save writes the document whose content lies on
// it and lists it as possibly damaged, in the summary and in the closing message, and is no
// success.
TEST(DamagedSampleSaveTest, ALargeValuePageFailingItsChecksIsNamedAndItsDocumentListed) {
    struct Case {
        const char* file;
        bool version2005;
        const char* verdict;
        // Changes the page, given the offset of a content byte on it.
        void (*change)(Bytes& file, std::size_t offset);
    };
    const Case cases[] = {
        {"sharepoint-sample-2008.mdf", true, "fails its checksum",
         [](Bytes& file, std::size_t offset) { file[offset] ^= 0x20; }},
        // The low two bits of a sector's last byte no longer match the page's torn-bits word.
        {"sharepoint-sample-2000.mdf", false, "was torn in writing",
         [](Bytes& file, std::size_t offset) {
             const std::size_t page = offset / page::kSize * page::kSize;
             file[page + 3 * 512 + 511] ^= 0x01;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ParseRun sound(fs::path(SAMPLES_DIR) / c.file, c.version2005);
        ASSERT_TRUE(sound.Run());
        TempFolder folder;
        std::uint32_t page = 0;
        const fs::path copy = DamagedCopy(folder, c.file, [&](Bytes& file) {
            const std::size_t offset = DesignContentOffset(file);
            page = PageOf(offset);
            c.change(file, offset);
        });
        ParseRun run(copy, c.version2005);
        EXPECT_FALSE(run.Run());
        const CParseReport& report = run.Container().GetParseReport();
        ASSERT_EQ(report.GetTables().size(), 1u) << run.ReportText();
        EXPECT_EQ(report.GetTables()[0].strTable, u"AllDocStreams");
        const std::string reason = Utf16ToUtf8(report.GetTables()[0].strReason);
        EXPECT_NE(reason.find("their rows were kept"), std::string::npos) << reason;
        EXPECT_NE(
            reason.find("page " + std::to_string(page) + ", of its large values, " + c.verdict),
            std::string::npos)
            << reason;
        EXPECT_EQ(run.Container().FindTable(u"AllDocStreams")->GetRecords(),
                  sound.Container().FindTable(u"AllDocStreams")->GetRecords());

        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        // Written, yet in doubt: no success.
        EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));
        const CDocumentSaveSummary& summary = saver.GetSummary();
        ASSERT_EQ(summary.m_InDoubt.size(), 1u);
        EXPECT_EQ(summary.m_InDoubt[0].strTable, u"AllDocStreams");
        EXPECT_EQ(summary.m_nWritten, SampleDocuments().size());
        EXPECT_EQ(summary.m_DamagedContent, std::vector<std::u16string>{Utf8ToUtf16(DesignPath())});
        EXPECT_EQ(fs::file_size(destination.Path() / DesignPath()), Design().size);
        EXPECT_NE(summary.CountsText().find("Documents written whose content may be damaged (read "
                                            "from pages that fail their checks): 1\n    " +
                                            DesignPath() + "\n"),
                  std::string::npos)
            << summary.CountsText();
        EXPECT_NE(FileContent(PathFromText(saver.GetSummaryFilePath()))
                      .find("Documents written whose content may be damaged:\n" + DesignPath()),
                  std::string::npos);
    }
}

// A catalog record of a column of "AllDocs" lost to a broken slot offset (syscolpars on a 2008
// file, syscolumns on a 2000 file) takes the column with it: Save stops and names the column as
// one the damaged catalog may have lost, rather than take every document's value as empty or
// the table as lacking it. The documents are not counted, and the save is no success.
TEST(DamagedSampleSaveTest, AColumnSaveNeedsLostToTheDamagedCatalogStopsSaveNamingIt) {
    struct Case {
        const char* sample;
        bool version2005;
        std::uint32_t catalogTable;  // the object id of the table of columns
        // What the parse names, and what Save names of it: "AllDocs" too where its column list
        // is seen to be short.
        std::vector<std::u16string> reportNames;
        std::vector<std::u16string> tablesNamed;
        const char* count;  // why the documents are not counted
    };
    const Case cases[] = {
        {"sharepoint-sample-2008.mdf",
         true,
         41,
         {u"syscolpars", u"AllDocs"},
         {u"AllDocs"},
         "\"AllDocs\" could not be read whole"},
        {"sharepoint-sample-2000.mdf",
         false,
         3,
         {u"syscolumns"},
         {},
         "the catalog could not be read whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        ParseRun sound(fs::path(SAMPLES_DIR) / c.sample, c.version2005);
        ASSERT_TRUE(sound.Run());
        const std::int32_t allDocs = sound.Container().FindTable(u"AllDocs")->GetObjId();
        for (const char16_t* column : {u"DirName", u"LeafName", u"Size", u"DocFlags"}) {
            SCOPED_TRACE(Utf16ToUtf8(column));
            TempFolder folder;
            bool broken = false;
            const fs::path copy = DamagedCopy(folder, c.sample, [&](Bytes& file) {
                broken = BreakColumnRecordSlot(file, c.catalogTable, allDocs, column);
            });
            ASSERT_TRUE(broken);
            ParseRun run(copy, c.version2005);
            EXPECT_FALSE(run.Run());
            const CParseReport& report = run.Container().GetParseReport();
            ASSERT_TRUE(report.MayMissTables()) << run.ReportText();
            std::vector<std::u16string> reported;
            for (const CParseReport::TableEntry& entry : report.GetTables())
                reported.push_back(entry.strTable);
            EXPECT_EQ(reported, c.reportNames) << run.ReportText();
            ASSERT_NE(run.Container().FindTable(u"AllDocs"), nullptr);
            ASSERT_NE(run.Container().FindTable(u"AllDocStreams"), nullptr);

            TempFolder destination;
            CDocumentSaver saver(TextFromPath(destination.Path()));
            EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));
            const CDocumentSaveSummary& summary = saver.GetSummary();
            std::vector<std::u16string> named;
            for (const CUnreadTable& table : summary.m_TablesNotReadWhole)
                named.push_back(table.strTable);
            EXPECT_EQ(named, c.tablesNamed);
            ASSERT_EQ(summary.m_MissingColumns.size(), 1u);
            EXPECT_EQ(summary.m_MissingColumns[0].strTable, u"AllDocs");
            EXPECT_EQ(summary.m_MissingColumns[0].strColumn, column);
            EXPECT_EQ(summary.m_nWritten, 0u);
            EXPECT_EQ(FilesBelow(destination.Path()),
                      std::vector<std::string>{CDocumentSaver::kSummaryFileName});
            const std::string counts = summary.CountsText();
            const std::string file = FileContent(PathFromText(saver.GetSummaryFilePath()));
            for (const std::string& words :
                 {"No \"" + Utf16ToUtf8(column) +
                      "\" column of the source's \"AllDocs\" table was found, but the data file "
                      "could not be read whole (" +
                      Utf16ToUtf8(report.GetFileReason()) +
                      "): the column may have been lost with the part of the catalog that "
                      "could not be read. Save needs it to find and name the documents: nothing "
                      "was written.\n",
                  std::string("Documents in the source: not known, ") + c.count + "\n"}) {
                EXPECT_NE(counts.find(words), std::string::npos) << counts;
                EXPECT_NE(file.find(words), std::string::npos) << file;
            }
            EXPECT_EQ(counts.find("table has no"), std::string::npos) << counts;
            EXPECT_EQ(counts.find("Documents in the source: 0"), std::string::npos) << counts;
        }
    }
}

namespace {

// Blanks the first page that holds the text, as UTF-16, in a copy of the sample.
std::function<void(Bytes&)> BlankPageHolding(const std::u16string& text) {
    return [text](Bytes& file) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const auto at = std::search(file.begin(), file.end(), bytes, bytes + 2 * text.size());
        ASSERT_NE(at, file.end());
        const std::size_t page = static_cast<std::size_t>(at - file.begin()) / page::kSize;
        std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(page * page::kSize), page::kSize, 0);
    };
}

}  // namespace

namespace {

// Saves every document after a damaged load: Save is no success, writes none, says the words in
// its closing counts and in the summary file, and never counts the documents as 0. Its summary.
CDocumentSaveSummary ExpectNoSuccessSaying(ParseRun& run, const std::vector<std::string>& words) {
    TempFolder destination;
    CDocumentSaver saver(TextFromPath(destination.Path()));
    EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));
    const CDocumentSaveSummary& summary = saver.GetSummary();
    EXPECT_EQ(summary.m_nWritten, 0u);
    const std::string counts = summary.CountsText();
    const std::string file = FileContent(PathFromText(saver.GetSummaryFilePath()));
    for (const std::string& expected : words) {
        EXPECT_NE(counts.find(expected), std::string::npos) << counts;
        EXPECT_NE(file.find(expected), std::string::npos) << file;
    }
    EXPECT_EQ(counts.find("Documents in the source: 0"), std::string::npos) << counts;
    return summary;
}

}  // namespace

// After a load that did not read "AllDocs" whole, or found no "AllDocs" in a catalog it could
// not read whole, the summary never reads as complete or as an empty database: it names what
// was not read, says that the documents in it could not be saved, gives no count as the whole,
// and Save is no success.
TEST(DamagedSampleSaveTest, ASaveAfterADamagedLoadSaysWhatCouldNotBeSaved) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::vector<std::string> words;  // in the closing counts and in the summary file
    };
    const char* sample = "sharepoint-sample-2008.mdf";
    ParseRun sound(fs::path(SAMPLES_DIR) / sample, true);
    ASSERT_TRUE(sound.Run());
    const std::string rows = std::to_string(sound.Container().FindTable(u"AllDocs")->GetRecords());
    const Case cases[] = {
        {"the one page of \"AllDocs\" blank",
         BlankPageHolding(u"Design.pdf"),
         {"The save is incomplete: these tables could not be read whole:\n  AllDocs: some of its "
          "pages are damaged; page ",
          "\n    The documents in its unread rows could not be saved; the catalog states " + rows +
              " rows more than were read.\n",
          "Documents in the source: not known, \"AllDocs\" could not be read whole\n"}},
        {"the catalog's page of table names blank",
         BlankPageHolding(u"AllDocStreams"),
         {"No \"AllDocs\" table was found, but the data file could not be read whole (its "
          "catalog is damaged: tables, their names or their columns may be missing): the "
          "SharePoint tables may be among the unnamed \"RecTab##\" tables under \"Tables\", or "
          "could not be read. No document could be saved.\n",
          "Documents in the source: not known, no \"AllDocs\" table was found\n"}},
        {"nothing of the file readable",
         [](Bytes& file) { std::fill(file.begin(), file.end(), 0x5A); },
         {"No \"AllDocs\" table was found, but the data file could not be read whole (the list "
          "of tables could not be read): the SharePoint tables may be among the unnamed "
          "\"RecTab##\" tables under \"Tables\", or could not be read.",
          "Documents in the source: not known, no \"AllDocs\" table was found\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ParseRun run(DamagedCopy(folder, sample, c.change), true);
        EXPECT_FALSE(run.Run());

        const CDocumentSaveSummary summary = ExpectNoSuccessSaying(run, c.words);
        EXPECT_FALSE(summary.m_bNoDocumentTable);
        EXPECT_EQ(summary.CountsText().find("has no \"AllDocs\""), std::string::npos)
            << summary.CountsText();
    }
}

// After a load that read the catalog's tables but ended before any user table's rows (the 2000
// sample's sysindexes page holding page 0 in its header), "AllDocs" is in the catalog with none
// of its rows read; after one whose catalog gave a column of "AllDocs" a name no column can have
// (one byte short), that column is not found, and the name as read is named. Neither save
// counts the documents as 0 nor succeeds: it says why the count is not known. Save knows it
// before it reads a row, and says it before it asks anything in the same words.
TEST(DamagedSampleSaveTest, ASaveThatCouldNotUseAllDocsNeitherCountsNoneNorSucceeds) {
    const char* sample = "sharepoint-sample-2000.mdf";
    ParseRun sound(fs::path(SAMPLES_DIR) / sample, false);
    ASSERT_TRUE(sound.Run());
    const std::int32_t allDocs = sound.Container().FindTable(u"AllDocs")->GetObjId();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::vector<std::string> words;  // in the closing counts and in the summary file
        std::string reason;              // in those, and in what Save says before it asks anything
    };
    const Case cases[] = {
        {"the page id of sysindexes' page changed",
         [](Bytes& file) {
             constexpr std::uint32_t kSysIndexes = 2;
             for (std::uint32_t p = 0; p < file.size() / page::kSize; ++p) {
                 const PageHeader header = PageHeaderOf(file, p);
                 if (header.nPageId == p && header.nWord == page::kDataPage &&
                     header.nObjectId == kSysIndexes) {
                     std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(p) +
                                                                            page::kPageId),
                                 4, 0);
                     return;
                 }
             }
             FAIL() << "no page of sysindexes";
         },
         {"The save is incomplete: these tables could not be read whole:\n  AllDocs: none of "
          "its rows were read: the load ended before them (the list of tables could not be "
          "read)\n",
          "Documents in the source: not known, \"AllDocs\" could not be read whole\n"},
         "AllDocs: none of its rows were read: the load ended before them (the list of tables "
         "could not be read)"},
        {"a column name one byte short",
         [allDocs](Bytes& file) {
             constexpr std::uint32_t kSysColumns = 3;
             ASSERT_TRUE(CutColumnNameShort(file, kSysColumns, allDocs, u"DirName"));
         },
         {"No \"DirName\" column of the source's \"AllDocs\" table was found, but the data "
          "file could not be read whole (its catalog is damaged",
          "Documents in the source: not known, the catalog could not be read whole\n"},
         "No \"DirName\" column of the source's \"AllDocs\" table was found, but the data file "
         "could not be read whole (its catalog is damaged: tables, their names or their columns "
         "may be missing): the catalog names a column of \"AllDocs\" \"DirNam\" (page 26, slot "
         "6), a name SQL Server cannot have written, which may be it. Save needs the \"DirName\" "
         "column to find and name the documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ParseRun run(DamagedCopy(folder, sample, c.change), false);
        EXPECT_FALSE(run.Run());
        ASSERT_NE(run.Container().FindTable(u"AllDocs"), nullptr) << run.ReportText();

        std::vector<std::string> words = c.words;
        words.push_back(c.reason);
        ExpectNoSuccessSaying(run, words);
        CDocumentSaver check{std::u16string()};
        EXPECT_FALSE(check.CheckDataFileSource(run.Container()));
        const std::string first = check.GetSummary().NothingToSaveText();
        EXPECT_EQ(first, "No document can be saved.\n" + c.reason + ".");
    }
}

namespace {

// The page of a copy that holds the text as UTF-16; 0 when none does.
std::uint32_t PageHolding(const Bytes& file, const std::u16string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto at = std::search(file.begin(), file.end(), bytes, bytes + 2 * text.size());
    return at == file.end() ? 0 : PageOf(static_cast<std::size_t>(at - file.begin()));
}

// Changes a letter of a document's folder name on the page of "AllDocs" that holds it, leaving
// the page failing its checksum (or, without one, torn in writing).
void ChangeAFolderName(Bytes& file) {
    const std::uint32_t page = PageHolding(file, u"Design.pdf");
    ASSERT_NE(page, 0u);
    const std::u16string folder = Utf8ToUtf16(Design().dirName);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(folder.data());
    const auto begin = file.begin() + static_cast<std::ptrdiff_t>(page::PageOffset(page));
    const auto at = std::search(begin, begin + page::kSize, bytes, bytes + 2 * folder.size());
    ASSERT_NE(at, begin + page::kSize);
    *(at + 2 * static_cast<std::ptrdiff_t>(folder.size()) - 2) ^= 0x03;
    if ((PageHeaderOf(file, page).nFlags & page::kFlagChecksum) == 0)
        *(begin + 3 * 512 + 511) ^= 0x01;
}

// The first data page of a catalog table (by its object id) in a copy.
std::uint32_t FirstDataPageOf(const Bytes& file, std::uint32_t objectId) {
    for (std::uint32_t p = 0; p < file.size() / page::kSize; ++p) {
        const PageHeader header = PageHeaderOf(file, p);
        if (header.nPageId == p && header.nWord == page::kDataPage && header.nObjectId == objectId)
            return p;
    }
    return 0;
}

}  // namespace

// After damage the load found in the catalog, or on a page of a table Save reads whose rows were
// kept, Save writes what it can but is no success: it names what it relies on that is in doubt,
// lists the documents read from damaged rows, and never counts an "AllDocs" holding rows as
// holding no document.
TEST(DamagedSampleSaveTest, DamageTheLoadFoundInWhatSaveReliesOnMakesItNoSuccess) {
    struct Case {
        const char* name;
        SampleFile sample;
        std::function<void(Bytes&)> change;
        const char16_t* inDoubt;  // the table named as in doubt
        bool listsDamaged;        // documents are listed as read from damaged rows
        std::vector<std::string> words;
    };
    // Another table's column lost from the catalog: the catalog is damaged, "AllDocs" is whole.
    const auto breakWebsColumn = [](std::uint32_t columnTable, const SampleFile& sample) {
        return [=](Bytes& file) {
            ParseRun sound(fs::path(SAMPLES_DIR) / sample.file, sample.version2005);
            ASSERT_TRUE(sound.Run());
            const CSqlTable* webs = sound.Container().FindTable(u"Webs");
            ASSERT_NE(webs, nullptr);
            ASSERT_TRUE(BreakColumnRecordSlot(file, columnTable, webs->GetObjId(),
                                              webs->m_pColumns->begin()->m_strName));
        };
    };
    const SampleFile k2000 = kSampleFiles[0], k2008 = kSampleFiles[2];
    const Case cases[] = {
        {"2008: a sysrscols page's slot count",
         k2008,
         [](Bytes& file) {
             const std::uint32_t page = FirstDataPageOf(file, 3);
             ASSERT_NE(page, 0u);
             file[page::PageOffset(page) + 22] = 0x04;
             file[page::PageOffset(page) + 23] = 0x00;
         },
         u"sysrscols",
         false,
         {}},
        {"2008: a column of \"Webs\" lost", k2008, breakWebsColumn(41, k2008), u"syscolpars",
         false, {}},
        {"2000: a column of \"Webs\" lost", k2000, breakWebsColumn(3, k2000), u"syscolumns",
         false, {}},
        {"2008: a folder name on a page failing its checksum", k2008, ChangeAFolderName,
         u"AllDocs", true,
         {"may have wrong names, folders or content: they are listed as possibly damaged"}},
        {"2000: a folder name on a page torn in writing", k2000, ChangeAFolderName, u"AllDocs",
         true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ParseRun run(DamagedCopy(folder, c.sample.file, c.change), c.sample.version2005);
        EXPECT_FALSE(run.Run());
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        EXPECT_FALSE(saver.SaveFromDataFile(run.Container())) << run.ReportText();
        const CDocumentSaveSummary& summary = saver.GetSummary();
        std::vector<std::u16string> inDoubt;
        for (const CUnreadTable& table : summary.m_InDoubt)
            inDoubt.push_back(table.strTable);
        EXPECT_NE(std::find(inDoubt.begin(), inDoubt.end(), c.inDoubt), inDoubt.end())
            << run.ReportText();
        EXPECT_EQ(summary.m_DamagedContent.empty(), !c.listsDamaged);
        const std::string counts = summary.CountsText();
        const std::string file = FileContent(PathFromText(saver.GetSummaryFilePath()));
        std::vector<std::string> words = c.words;
        words.push_back("The save may be wrong: the load found damage in what Save relies on:\n  " +
                        Utf16ToUtf8(c.inDoubt) + ": ");
        for (const std::string& expected : words) {
            EXPECT_NE(counts.find(expected), std::string::npos) << counts;
            EXPECT_NE(file.find(expected), std::string::npos) << file;
        }
        EXPECT_EQ(counts.find("Documents in the source: 0"), std::string::npos) << counts;
    }
}

// A catalog whose list of rowset columns or of their places is damaged may give a column of
// "AllDocs" no place in the records. Its rows are still read (the list's column count is no
// measure of them then), the column reads NULL in every row, and Save says so at once and
// writes nothing: no document is written flat at the root, nor counted as none.
TEST(DamagedSampleSaveTest, AColumnTheDamagedCatalogGivesNoPlaceStopsSaveNamingIt) {
    struct Case {
        const char* name;
        SampleFile sample;
        std::size_t offset;
        std::uint8_t from, to;
        const char* column;
    };
    const Case cases[] = {
        // The status byte of a sysrscols record: the place of "DirName" is lost.
        {"2008: a sysrscols record's status", kSampleFiles[2], 239214, 0x10, 0x14, "DirName"},
        // The slot count of a syshobtcolumns page: no column of "AllDocs" is placed.
        {"2005: a syshobtcolumns page's slot count", kSampleFiles[1], 237590, 0xAC, 0x04, "Id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ParseRun run(DamagedCopy(folder, c.sample.file, ByteAt(c.offset, c.from, c.to)),
                     c.sample.version2005);
        EXPECT_FALSE(run.Run());
        const CSqlTable* allDocs = run.Container().FindTable(u"AllDocs");
        ASSERT_NE(allDocs, nullptr);
        EXPECT_EQ(allDocs->GetRecords(), 25u) << run.ReportText();

        const std::string words = std::string("The catalog gives the \"") + c.column +
                                  "\" column of the source's \"AllDocs\" table no place in its "
                                  "records, so it reads NULL in every row.";
        CDocumentSaver check{std::u16string()};
        EXPECT_FALSE(check.CheckDataFileSource(run.Container()));
        EXPECT_NE(check.GetSummary().NothingToSaveText().find(words), std::string::npos)
            << check.GetSummary().NothingToSaveText();
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));
        EXPECT_EQ(saver.GetSummary().m_nWritten, 0u);
        const std::string file = FileContent(PathFromText(saver.GetSummaryFilePath()));
        EXPECT_NE(file.find(words), std::string::npos) << file;
        EXPECT_EQ(file.find("Documents in the source: 0"), std::string::npos) << file;
    }
}
