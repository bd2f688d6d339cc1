#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Fixtures.h"
#include "ParseRun.h"
#include "RecordFile.h"
#include "SharePointSample.h"

using namespace mdfw;

namespace {
// The "DirName" of every document (a "Type" 0 row) of the parsed "AllDocs", with its count.
std::map<std::string, int> DocumentFolders(CSqlDataContainer& container) {
    const CSqlTable* allDocs = nullptr;
    for (const CSqlObject& object : *container.m_pObjects)
        if (object.GetName() == u"AllDocs") allDocs = dynamic_cast<const CSqlTable*>(&object);
    std::map<std::string, int> folders;
    if (!allDocs) return folders;
    std::size_t dirName = 0, type = 0, count = 0;
    for (const CSqlColumn& column : *allDocs->m_pColumns) {
        if (column.GetColName() == u"DirName") dirName = count;
        if (column.GetColName() == u"Type") type = count;
        ++count;
    }
    CRecordFileReader reader;
    if (!reader.Open(allDocs->m_strRecordFile)) return folders;
    std::vector<RecordItem> items;
    while (reader.ReadRow(count, items)) {
        if (items[type].bytes != std::vector<std::uint8_t>{0}) continue;
        std::string text;  // the generated names are ASCII
        for (std::size_t i = 0; i + 1 < items[dirName].bytes.size(); i += 2)
            text += static_cast<char>(items[dirName].bytes[i]);
        ++folders[text];
    }
    return folders;
}

std::map<std::string, int> WrittenFolders(LargeLayout layout, std::uint64_t documents) {
    TempFolder folder;
    const auto path = folder.Path() / "large.mdf";
    WriteLargeSharePoint(MdfFormat::Sql2005, path, documents, 10, layout);
    ParseRun run(path, true);
    EXPECT_TRUE(run.Run());
    return DocumentFolders(run.Container());
}
}  // namespace

// Each layout places the documents where it says, going round its folders in turn.
TEST(LargeLayoutTest, DocumentsLandInTheLayoutsFolders) {
    const auto spread = WrittenFolders(LargeLayout::Spread, 60);
    EXPECT_EQ(spread.size(), 60u);  // the 50 folders of the first site, then the second's
    EXPECT_EQ(spread.at("site0/Shared Documents/Folder 0"), 1);
    EXPECT_EQ(spread.at("site1/Shared Documents/Folder 9"), 1);

    const auto deep = WrittenFolders(LargeLayout::Deep, 20);
    ASSERT_EQ(deep.size(), 20u);
    EXPECT_EQ(deep.at("site0/Shared Documents/Folder 0"), 1);
    EXPECT_EQ(deep.at("site0/Shared Documents/Folder 0/Folder 1/Folder 2/Folder 3/Folder 4/"
                      "Folder 5/Folder 6/Folder 7/Folder 8/Folder 9"),
              1);
    EXPECT_EQ(deep.at("site0/Shared Documents/Folder 10/Folder 11"), 1);

    const auto flat = WrittenFolders(LargeLayout::Flat, 30);
    EXPECT_EQ(flat, (std::map<std::string, int>{{"Shared Documents/All", 30}}));

    const auto wide = WrittenFolders(LargeLayout::Wide, 30);
    ASSERT_EQ(wide.size(), 30u);
    EXPECT_EQ(wide.at("Shared Documents/Folder 0"), 1);
    EXPECT_EQ(wide.at("Shared Documents/Folder 29"), 1);
}

TEST(LargeLayoutTest, LayoutNames) {
    EXPECT_EQ(ParseLayout("spread"), LargeLayout::Spread);
    EXPECT_EQ(ParseLayout("deep"), LargeLayout::Deep);
    EXPECT_EQ(ParseLayout("flat"), LargeLayout::Flat);
    EXPECT_EQ(ParseLayout("wide"), LargeLayout::Wide);
    EXPECT_EQ(ParseLayout("Flat"), std::nullopt);
}
