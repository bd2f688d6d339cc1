#include <gtest/gtest.h>

#include <fstream>

#include "FileManager.h"
#include "FileSwift.h"
#include "Fixtures.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

TEST(FileManagerTest, UniqueNamesAreUpperHexGuidsWithoutLeadingZeros) {
    CFileManager manager;
    const std::u16string name = manager.MakeUniqueName();
    const std::string text = Utf16ToUtf8(name);
    EXPECT_EQ(std::count(text.begin(), text.end(), '-'), 4);
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_NE(manager.MakeUniqueName(), name);
}

TEST(FileManagerTest, WorkFilePathsAreDistinctInTheMervalsqlFolder) {
    TempFolder folder;
    CFileManager::SetWorkFolderProvider([&] { return folder.Text(); });
    CFileManager manager;
    const fs::path first = PathFromText(manager.GetWorkFilePath(u""));
    const fs::path second = PathFromText(manager.GetWorkFilePath(u""));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), folder.Path() / "MERVALSQL");
    EXPECT_EQ(second.parent_path(), first.parent_path());
    EXPECT_TRUE(fs::is_directory(first.parent_path()));
    EXPECT_FALSE(fs::exists(first));  // the first writer creates it
    EXPECT_EQ(PathFromText(manager.GetWorkFilePath(u"named")),
              folder.Path() / "MERVALSQL" / "named");
    CFileManager::SetWorkFolderProvider(nullptr);
}

// The folder is looked for once; when it has gone since (the window empties the working folder
// between loads), opening a work file makes it again.
TEST(FileManagerTest, WorkFilesOpenAfterTheirFolderHasGone) {
    TempFolder folder;
    CFileManager::SetWorkFolderProvider([&] { return folder.Text(); });
    CFileManager manager;
    const fs::path first = PathFromText(manager.GetWorkFilePath(u""));
    fs::remove_all(first.parent_path());
    const std::u16string second = manager.GetWorkFilePath(u"");
    std::FILE* file = OpenWorkFile(second, "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::is_regular_file(PathFromText(second)));
    // A folder that cannot be made leaves nothing opened.
    fs::remove_all(first.parent_path());
    std::ofstream(first.parent_path()) << "a file where the folder was";
    EXPECT_EQ(OpenWorkFile(manager.GetWorkFilePath(u""), "wb"), nullptr);
    CFileManager::SetWorkFolderProvider(nullptr);
}

TEST(FolderTreeTest, CreateFolderPathCreatesEveryStepAndNeedsASeparator) {
    TempFolder folder;
    const std::u16string path = TextFromPath(folder.Path() / "a" / "b") + u"/";
    EXPECT_TRUE(CreateFolderPath(path));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "a" / "b"));
    EXPECT_TRUE(CreateFolderPath(path));  // existing folders are no failure
    EXPECT_FALSE(CreateFolderPath(u""));
    EXPECT_FALSE(CreateFolderPath(u"noseparator"));
    EXPECT_FALSE(fs::exists("noseparator"));
}

TEST(FolderTreeTest, DeleteFolderTreeRemovesEverythingButNeverFollowsLinks) {
    TempFolder folder;
    TempFolder outside;
    const fs::path tree = folder.Path() / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    std::ofstream(tree / "file") << "x";
    std::ofstream(tree / "sub" / "deeper" / "file") << "y";
    std::ofstream(outside.Path() / "keep") << "z";
    fs::create_directory_symlink(outside.Path(), tree / "link");
    EXPECT_TRUE(DeleteFolderTree(TextFromPath(tree)));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside.Path() / "keep"));
    EXPECT_FALSE(DeleteFolderTree(u""));
    std::ofstream(folder.Path() / "plain") << "x";
    EXPECT_FALSE(DeleteFolderTree(TextFromPath(folder.Path() / "plain")));
    EXPECT_TRUE(fs::exists(folder.Path() / "plain"));
}

namespace {
fs::path WriteCountingFile(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i)
        out.put(static_cast<char>(i % 251));
    return path;
}
}  // namespace

TEST(FileSwiftTest, EmptyFileReadsNothing) {
    TempFolder folder;
    CFileSwift file;
    ASSERT_TRUE(file.Open(TextFromPath(WriteCountingFile(folder.Path() / "empty", 0))));
    std::uint8_t byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_FALSE(file.Open(TextFromPath(folder.Path() / "missing")));
}

TEST(FileSwiftTest, WordReadsCrossTheWindowAndTheLastOddByteIsRefused) {
    TempFolder folder;
    const std::size_t size = CFileSwift::kMaxWindow + 1;
    CFileSwift file;
    ASSERT_TRUE(file.Open(TextFromPath(WriteCountingFile(folder.Path() / "big", size))));
    std::size_t position = 0;
    std::uint8_t word[2];
    while (file.Read(word, 2) == 2) {
        ASSERT_EQ(word[0], position % 251);
        ASSERT_EQ(word[1], (position + 1) % 251);
        position += 2;
    }
    EXPECT_EQ(position, size - 1);
    // A read larger than the window is served whole, or not at all past the end.
    std::vector<std::uint8_t> all(size);
    EXPECT_EQ(file.ReadAt(all.data(), size, 0), size);
    EXPECT_EQ(all[size - 1], (size - 1) % 251);
    EXPECT_EQ(file.ReadAt(all.data(), size, 1), 0u);
    EXPECT_EQ(file.SetPosition(size + 1, 0), -1);
    std::uint8_t byte = 0;
    EXPECT_EQ(file.ReadAt(&byte, 1, 12345), 1u);
    EXPECT_EQ(byte, 12345 % 251);
}
