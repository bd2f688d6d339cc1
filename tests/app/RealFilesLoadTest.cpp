#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Fixtures.h"
#include "LoadedWindow.h"
#include "ScriptedDesktop.h"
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

}  // namespace
