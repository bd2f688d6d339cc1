#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "BootPage.h"
#include "EngineFlags.h"
#include "FileBytes.h"
#include "FileManager.h"
#include "MdfWriter.h"
#include "PageBuilder.h"
#include "ParseReport.h"
#include "ParseRun.h"
#include "RecordBuilder.h"
#include "SqlTypes.h"
#include "TableExtraction.h"
#include "TextUtil.h"
#include "Values.h"

namespace {

// A small SQL Server 2000 file with one user table of three rows.
void WriteSmall2000File(const std::filesystem::path& path) {
    mdfw::CMdfWriter writer(mdfw::MdfFormat::Sql2000, path);
    const std::size_t table =
        writer.AddTable({"Items", {mdfw::Col("id", mdfw::xtype::kInt, 4, false)}});
    for (int i = 0; i < 3; ++i)
        writer.AppendRow(table, {mdfw::Int(i)});
    writer.Finish();
}
}  // namespace

// Read with the other page format's flag, every real file is refused before its catalog is
// read, with the format its boot page names.
TEST(ParseResultTest, TheOtherPageFormatIsRefusedFromTheBootPage) {
    REQUIRE_REAL_FIXTURES();
    for (const RealFixtureFile& file : kAllFixtureFiles) {
        SCOPED_TRACE(file.name);
        ParseRun run(RealFixture(file.name), !file.version2005);
        EXPECT_FALSE(run.Run());
        EXPECT_EQ(run.Container().GetParseReport().GetFileReason(),
                  file.version2005 ? u"the file is in the SQL Server 2005/2008 format"
                                   : u"the file is in the SQL Server 2000 format");
        EXPECT_TRUE(run.Container().GetParseReport().GetTables().empty());
        EXPECT_EQ(run.Container().m_pObjects->GetItemCount(), 0);
    }
}

// A boot page that is not one leaves the chosen format in force, but that is damage, named
// first: its version cannot be taken.
TEST(ParseResultTest, AnUnreadableBootPageChangesNothing) {
    TempFolder folder;
    const auto path = folder.Path() / "small.mdf";
    WriteSmall2000File(path);
    const std::vector<char> sound = ReadFileBytes<char>(path);
    const std::size_t boot = boot_page::kPage * page::kSize;
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        const char16_t* reason;  // none: the parse is true
    };
    const Case cases[] = {
        {"no boot page", boot + 1, 0x01,  // page type 1: a data page
         u"the boot page (page 9) is no boot page (page type 1)"},
        {"another page's id", boot + page::kPageId, 10,
         u"the boot page (page 9) holds page 10 instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> bytes = sound;
        bytes[c.offset] = static_cast<char>(c.value);
        WriteFileBytes(path, bytes);
        EXPECT_EQ(ReadDatabaseVersion(TextFromPath(path)), std::nullopt);
        ParseRun run(path, false);
        EXPECT_EQ(run.Run(), c.reason == nullptr) << run.ReportText();
        EXPECT_EQ(run.Container().GetParseReport().GetFileReason(),
                  c.reason ? c.reason : u"");
        // Read in the wrong format, it is not refused for its format (it fails later on).
        ParseRun wrong(path, true);
        wrong.Run();
        EXPECT_NE(wrong.Container().GetParseReport().GetFileReason(),
                  u"the file is in the SQL Server 2000 format");
    }
    WriteFileBytes(path, sound);
    EXPECT_EQ(ReadDatabaseVersion(TextFromPath(path)), 539);
    ParseRun refused(path, true);
    EXPECT_FALSE(refused.Run());
    EXPECT_EQ(refused.Container().GetParseReport().GetFileReason(),
              u"the file is in the SQL Server 2000 format");
}

// The page format is told by the boot page's version range: SQL Server 2000, its pre-releases
// and the versions before it wrote up to 539, and every later version, pre-releases of SQL
// Server 2005 among them, the 2005/2008 format. A sample whose boot page gives another version
// of its own format (its checksum computed again) is read as before in that format and refused
// in the other.
TEST(ParseResultTest, TheFormatIsToldByTheVersionsRange) {
    struct Case {
        const char* sample;
        bool version2005;
        std::uint16_t version;
    };
    const Case cases[] = {
        {"sharepoint-sample-2000.mdf", false, 515}, {"sharepoint-sample-2000.mdf", false, 538},
        {"sharepoint-sample-2005.mdf", true, 590},  {"sharepoint-sample-2005.mdf", true, 598},
        {"sharepoint-sample-2005.mdf", true, 607},  {"sharepoint-sample-2008.mdf", true, 782},
        {"sharepoint-sample-2008.mdf", true, 957},
    };
    TempFolder folder;
    const auto path = folder.Path() / "version.mdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " as version " + std::to_string(c.version));
        const std::filesystem::path sample = std::filesystem::path(SAMPLES_DIR) / c.sample;
        ParseRun sound(sample, c.version2005);
        ASSERT_TRUE(sound.Run()) << sound.ReportText();
        std::vector<std::uint8_t> bytes = ReadFileBytes(sample);
        PutU16(bytes.data() + page::PageOffset(boot_page::kPage) + boot_page::kVersion, c.version);
        ResealPage(bytes, boot_page::kPage);
        WriteFileBytes(path, bytes);
        ASSERT_EQ(ReadDatabaseVersion(TextFromPath(path)), c.version);

        ParseRun right(path, c.version2005);
        EXPECT_TRUE(right.Run()) << right.ReportText();
        EXPECT_EQ(UserTableRows(right), UserTableRows(sound));
        ParseRun wrong(path, !c.version2005);
        EXPECT_FALSE(wrong.Run());
        EXPECT_EQ(wrong.Container().GetParseReport().GetFileReason(),
                  c.version2005 ? u"the file is in the SQL Server 2005/2008 format"
                                : u"the file is in the SQL Server 2000 format");
        EXPECT_TRUE(wrong.Container().GetParseReport().GetTables().empty());
        EXPECT_EQ(wrong.Container().m_pObjects->GetItemCount(), 0);
    }
}

// Each user table's name and rows, from its record file.
std::map<std::u16string, std::uint64_t> TableRows(ParseRun& run) {
    std::map<std::u16string, std::uint64_t> rows;
    for (const CSqlObject& object : *run.Container().m_pObjects) {
        const auto* table = dynamic_cast<const CSqlTable*>(&object);
        if (table && table->m_strType == u"U " && table->m_pColumns->GetItemCount() > 0)
            rows[table->GetName()] = CountRecordFileRows(*table);
    }
    return rows;
}

// A real file cut short either gives everything the whole file gives (it lost only pages in
// no use) and true, or false with the reason kept.
TEST(ParseResultTest, ATruncatedFileIsNoSuccessUnlessNothingWasLost) {
    REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    for (const RealFixtureFile& file : kAllFixtureFiles) {
        std::map<std::u16string, std::uint64_t> sound;
        {
            ParseRun run(RealFixture(file.name), file.version2005);
            run.Run();
            sound = TableRows(run);
        }
        const std::vector<char> bytes = ReadFileBytes<char>(RealFixture(file.name));
        const std::size_t pages = bytes.size() / page::kSize;
        for (const std::size_t keep :
             {std::size_t{16}, pages / 4, pages / 2, 3 * pages / 4, pages - 8, pages - 1}) {
            SCOPED_TRACE(std::string(file.name) + " cut to " + std::to_string(keep) + " pages");
            const auto path = folder.Path() / "cut.mdf";
            WriteFileBytes(
                path, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                           keep * page::kSize)));
            ParseRun run(path, file.version2005);
            if (run.Run()) {
                EXPECT_EQ(TableRows(run), sound);
                EXPECT_TRUE(run.Container().GetParseReport().IsEmpty());
            } else {
                EXPECT_FALSE(run.Container().GetParseReport().GetFileReason().empty());
            }
        }
    }
}

// The report reads as plain text: every reason of a table, and the first reason of the file.
TEST(ParseResultTest, TheReportSaysEveryReasonOfATable) {
    CParseReport report;
    report.AddTable(u"Orders", table_damage::kPagesPastEnd | table_damage::kValuesCutShort);
    report.SetFileReason(u"some tables could not be read whole");
    report.SetFileReason(u"the load was stopped");
    ASSERT_EQ(report.GetTables().size(), 1u);
    EXPECT_EQ(report.GetTables()[0].strTable, u"Orders");
    EXPECT_EQ(report.GetTables()[0].strReason,
              u"some of its pages lie past the end of the file; some of its large values are "
              u"damaged and were cut short");
    EXPECT_EQ(report.GetFileReason(), u"some tables could not be read whole");
    report.Clear();
    EXPECT_TRUE(report.IsEmpty());
}
