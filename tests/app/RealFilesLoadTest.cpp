#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "Fixtures.h"
#include "LoadedWindow.h"
#include "ScriptedDesktop.h"
#include "Screenshot.h"
#include "TextUtil.h"

namespace {

// The user tables the reference reader found in a file, by name.
std::set<std::u16string> ReferenceTables(const std::filesystem::path& file) {
    std::ifstream summary(ExpectedFixturesFolder() / file.filename() / "summary.tsv");
    std::set<std::u16string> tables;
    std::string line;
    while (std::getline(summary, line)) {
        if (line.rfind("TABLE\t", 0) != 0) continue;
        std::string name = line.substr(6, line.find('\t', 6) - 6);
        const auto shipped = name.find(" [ms_shipped]");
        if (shipped != std::string::npos) name.erase(shipped);
        if (name != "dtproperties") tables.insert(Utf8ToUtf16(name));
    }
    return tables;
}

TEST(RealFilesLoadTest, EveryRealFileLoadsAndListsItsUserTables) {
    REQUIRE_REAL_FIXTURES();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(RealFixturesFolder()))
        if (entry.path().extension() == ".mdf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    CScriptedDesktop desktop;
    LoadedWindow window;
    // One window loads them all in turn, as a user would with File Open.
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const bool version2005 = file.filename().string().rfind("sql2000", 0) != 0;
        window.LoadDataFile(QString::fromStdString(file.string()), version2005);
        EXPECT_FALSE(window.Frame().IsBusy());
        const HTREEITEM tables = window.TopLevel(u"Tables");
        ASSERT_NE(tables, nullptr);
        const std::vector<std::u16string> listed = window.ChildTexts(tables);
        const std::set<std::u16string> shown(listed.begin(), listed.end());
        EXPECT_EQ(shown.size(), listed.size()) << "each table once";
        for (const std::u16string& table : ReferenceTables(file))
            EXPECT_TRUE(shown.count(table)) << Utf16ToUtf8(table);
    }
    for (const auto& message : desktop.messages)
        ADD_FAILURE() << message.text.toStdString();
}

// A table's list shows the values SQL Server 2008 files hold as SQL Server shows them: a date
// in its ISO form, and a "text in row" value from the row itself.
TEST(RealFilesLoadTest, TheListShowsDatesAndTextInRowValues) {
    if (!std::filesystem::is_directory(RealExtraFixturesFolder()))
        GTEST_SKIP() << "real data files not found in " << RealExtraFixturesFolder();
    const struct {
        const char* file;
        std::u16string table;
        std::u16string column;
        std::u16string value;
    } cases[] = {
        {"sql2008-irinabutaru-database.mdf", u"comments", u"post_date", u"2014-12-31"},
        {"sql2008-busraerkek-reportserver.mdf", u"ConfigurationInfo", u"Value", u"True"},
    };
    CScriptedDesktop desktop;
    LoadedWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        window.LoadDataFile(QString::fromStdString(RealExtraFixture(c.file).string()), true);
        const HTREEITEM table = window.Find({u"Tables", c.table});
        ASSERT_NE(table, nullptr);
        window.ClickLabel(table);
        const std::vector<std::u16string> headings = window.ListHeadings();
        const auto column = std::find(headings.begin(), headings.end(), c.column);
        ASSERT_NE(column, headings.end());
        const std::vector<std::u16string> values =
            window.ListColumn(static_cast<int>(column - headings.begin()));
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.front(), c.value);
        for (const std::u16string& value : values)
            EXPECT_FALSE(value.empty());
        EXPECT_TRUE(SaveScreenshot(window.Frame(), QStringLiteral("real-file-list-%1")
                                                       .arg(QString::fromStdU16String(c.table))));
    }
    for (const auto& message : desktop.messages)
        ADD_FAILURE() << message.text.toStdString();
}

}  // namespace
