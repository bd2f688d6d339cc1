#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "DocumentFile.h"
#include "Fixtures.h"

namespace fs = std::filesystem;

namespace {

std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

using ENaming = CDocumentFile::ENaming;

// Every way of taking a name: an unnamed file linked to it, a temporary name linked to it, and
// an exclusive create where the file system has no links (FAT, exFAT).
class DocumentFileTest : public ::testing::TestWithParam<ENaming> {
protected:
    // The names in the folder while a first file is written.
    std::vector<std::string> WhileWriting() const {
        if (GetParam() == ENaming::UnnamedFile) return {};
        return {".save-1.partial"};
    }
};

INSTANTIATE_TEST_SUITE_P(TakingNames, DocumentFileTest,
                         ::testing::Values(ENaming::UnnamedFile, ENaming::TemporaryLink,
                                           ENaming::ExclusiveCreate),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ENaming::UnnamedFile:
                                     return "Unnamed";
                                 case ENaming::TemporaryLink:
                                     return "ByLink";
                                 case ENaming::ExclusiveCreate:
                                     break;
                             }
                             return "ByCreate";
                         });

TEST_P(DocumentFileTest, AnExistingFileOrFolderIsNeverOverwritten) {
    TempFolder folder;
    WriteFile(folder.Path() / "Report.pdf", "theirs");
    fs::create_directory(folder.Path() / "Report (2).pdf");
    std::string error;
    for (const char* text : {"first", "second"}) {
        CDocumentFile file;
        file.UseNaming(GetParam());
        ASSERT_TRUE(file.Create(folder.Path(), error)) << error;
        ASSERT_TRUE(file.Append(Bytes(text)));
        ASSERT_TRUE(file.Commit("Report.pdf", std::nullopt, error)) << error;
        EXPECT_EQ(Content(file.GetPath()), text);
        EXPECT_EQ(file.GetSize(), std::string(text).size());
    }
    EXPECT_EQ(Content(folder.Path() / "Report.pdf"), "theirs");
    EXPECT_EQ(Content(folder.Path() / "Report (3).pdf"), "first");
    EXPECT_EQ(Content(folder.Path() / "Report (4).pdf"), "second");
    // A document named like a temporary file takes a number too, where there is one.
    CDocumentFile file;
    file.UseNaming(GetParam());
    ASSERT_TRUE(file.Create(folder.Path(), error));
    EXPECT_EQ(file.GetNaming(), GetParam());
    ASSERT_TRUE(file.Commit(".save-1.partial", std::nullopt, error)) << error;
    const bool unnamed = GetParam() == ENaming::UnnamedFile;
    EXPECT_EQ(file.GetNumber(), unnamed ? 1u : 2u);
    EXPECT_EQ(Names(folder.Path()),
              (std::vector<std::string>{unnamed ? ".save-1.partial" : ".save-1 (2).partial",
                                        "Report (2).pdf", "Report (3).pdf", "Report (4).pdf",
                                        "Report.pdf"}));
}

TEST_P(DocumentFileTest, AFileTakesItsNameOnlyWhenWholeAndAnAbandonedOneLeavesNothing) {
    TempFolder folder;
    std::string error;
    {
        CDocumentFile file;
        file.UseNaming(GetParam());
        ASSERT_TRUE(file.Create(folder.Path(), error));
        ASSERT_TRUE(file.Append(Bytes("half")));
        // Nothing carries the name yet; at most the temporary file is there.
        EXPECT_EQ(Names(folder.Path()), WhileWriting());
        file.Abandon();
        EXPECT_TRUE(Names(folder.Path()).empty());
    }
    {
        CDocumentFile file;
        file.UseNaming(GetParam());
        ASSERT_TRUE(file.Create(folder.Path(), error));
        ASSERT_TRUE(file.Append(Bytes("dropped with its object")));
    }
    EXPECT_TRUE(Names(folder.Path()).empty());

    // The modification time goes with the file, to the second.
    using namespace std::chrono;
    const sys_seconds modified = sys_days{2009y / 4 / 1} + 17h + 45min + 7s;
    CDocumentFile file;
    file.UseNaming(GetParam());
    ASSERT_TRUE(file.Create(folder.Path(), error));
    ASSERT_TRUE(file.Commit("dated.txt", modified, error));
    EXPECT_EQ(time_point_cast<seconds>(file_clock::to_sys(fs::last_write_time(file.GetPath()))),
              modified);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"dated.txt"});
}

// A file that finds its name taken stays whole, nameless, until a Commit numbers it.
TEST_P(DocumentFileTest, AFileWhoseNameIsTakenWaitsWholeForItsNumber) {
    TempFolder folder;
    WriteFile(folder.Path() / "Report.pdf", "theirs");
    std::string error;
    using namespace std::chrono;
    const sys_seconds modified = sys_days{2009y / 4 / 1} + 17h;
    CDocumentFile file;
    file.UseNaming(GetParam());
    ASSERT_TRUE(file.Create(folder.Path(), error));
    ASSERT_TRUE(file.Append(Bytes("ours")));
    bool taken = false;
    EXPECT_FALSE(file.CommitIfFree("Report.pdf", modified, error, taken));
    EXPECT_TRUE(taken);
    EXPECT_EQ(Names(folder.Path()).size(), WhileWriting().size() + 1);
    ASSERT_TRUE(file.Commit("Report.pdf", modified, error)) << error;
    EXPECT_EQ(file.GetNumber(), 2u);
    EXPECT_EQ(Content(folder.Path() / "Report (2).pdf"), "ours");
    EXPECT_EQ(time_point_cast<seconds>(file_clock::to_sys(fs::last_write_time(file.GetPath()))),
              modified);
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"Report (2).pdf", "Report.pdf"}));

    // A free name is taken at once.
    ASSERT_TRUE(file.Create(folder.Path(), error));
    EXPECT_TRUE(file.CommitIfFree("Other.pdf", std::nullopt, error, taken)) << error;
    EXPECT_FALSE(taken);
    EXPECT_EQ(file.GetPath(), folder.Path() / "Other.pdf");
}

TEST(SaveDestinationTest, FoldersAreMadeButNeverEnteredThroughALinkOrAFile) {
    TempFolder root, outside;
    CSaveDestination destination(root.Path() / "dest");
    fs::create_directory(destination.GetRoot());
    fs::path folder;
    bool renamed = true;
    std::string error;
    ASSERT_TRUE(destination.MakeFolder({"sites", "team"}, folder, renamed, error)) << error;
    EXPECT_EQ(folder, destination.GetRoot() / "sites" / "team");
    EXPECT_FALSE(renamed);
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_TRUE(destination.MakeFolder({"sites", "team"}, folder, renamed, error));
    ASSERT_TRUE(destination.MakeFolder({}, folder, renamed, error));
    EXPECT_EQ(folder, destination.GetRoot());
    EXPECT_FALSE(renamed);

    // A name taken by a link or a file sends the folder to the first free numbered name, and
    // every later document of that folder follows it there.
    fs::create_directory_symlink(outside.Path(), destination.GetRoot() / "link");
    WriteFile(destination.GetRoot() / "plain", "a file");
    fs::create_directory(destination.GetRoot() / "plain (2)");
    WriteFile(destination.GetRoot() / "plain (2)" / "kept", "kept");
    WriteFile(destination.GetRoot() / "plain (3)", "another file");
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(destination.MakeFolder({"link", "inside"}, folder, renamed, error)) << error;
        EXPECT_EQ(folder, destination.GetRoot() / "link (2)" / "inside");
        EXPECT_TRUE(renamed);
        ASSERT_TRUE(destination.MakeFolder({"plain", "inside"}, folder, renamed, error)) << error;
        EXPECT_EQ(folder, destination.GetRoot() / "plain (2)" / "inside");
        EXPECT_TRUE(renamed);
        ASSERT_TRUE(destination.MakeFolder({"plain (2)"}, folder, renamed, error));
        EXPECT_FALSE(renamed);
        // A new folder below one renamed before is renamed on the way too.
        ASSERT_TRUE(
            destination.MakeFolder({"link", "new" + std::to_string(pass)}, folder, renamed, error));
        EXPECT_EQ(folder, destination.GetRoot() / "link (2)" / ("new" + std::to_string(pass)));
        EXPECT_TRUE(renamed);
        ASSERT_TRUE(destination.MakeFolder({"plain (2)", "inside"}, folder, renamed, error));
        EXPECT_EQ(folder, destination.GetRoot() / "plain (2)" / "inside");
        EXPECT_FALSE(renamed);
    }
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    EXPECT_EQ(Content(destination.GetRoot() / "plain"), "a file");
    EXPECT_EQ(Content(destination.GetRoot() / "plain (3)"), "another file");
    EXPECT_TRUE(
        fs::is_directory(fs::symlink_status(destination.GetRoot() / "plain (2)" / "inside")));
}

TEST(SaveDestinationTest, AFolderAskedForAgainAfterManyOthersLeadsToTheSameNumberedFolder) {
    TempFolder root;
    CSaveDestination destination(root.Path() / "dest");
    fs::create_directory(destination.GetRoot());
    WriteFile(destination.GetRoot() / "taken", "a file");
    fs::path first, again;
    bool renamed = false;
    std::string error;
    ASSERT_TRUE(destination.MakeFolder({"taken", "inside"}, first, renamed, error)) << error;
    EXPECT_EQ(first, destination.GetRoot() / "taken (2)" / "inside");
    // A folder per document: far more folders than the destination keeps in mind.
    for (int n = 0; n < 5000; ++n)
        ASSERT_TRUE(destination.MakeFolder({"many", std::to_string(n)}, again, renamed, error));
    ASSERT_TRUE(destination.MakeFolder({"taken", "inside"}, again, renamed, error)) << error;
    EXPECT_EQ(again, first);
    EXPECT_TRUE(renamed);
    ASSERT_TRUE(destination.MakeFolder({"many", "0"}, again, renamed, error));
    EXPECT_EQ(again, destination.GetRoot() / "many" / "0");
    EXPECT_FALSE(renamed);
    // Nothing was made twice under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(destination.GetRoot()), {}), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(destination.GetRoot() / "many"), {}), 5000);
}
