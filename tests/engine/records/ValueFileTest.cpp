#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "FileManager.h"
#include "Fixtures.h"
#include "RecordFile.h"
#include "TextUtil.h"
#include "ValueFile.h"

namespace {
std::vector<std::uint8_t> Part(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

class ValueFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFileManager::SetWorkFolderProvider([this] { return m_Folder.Text(); });
    }
    void TearDown() override { CFileManager::SetWorkFolderProvider(nullptr); }

    TempFolder m_Folder;
};
}  // namespace

TEST_F(ValueFileTest, PartsGatheredPastTheBufferMakeTheWholeValue) {
    std::vector<std::uint8_t> expected;
    std::u16string path;
    {
        CValueFile value;
        ASSERT_TRUE(value.Create());
        path = value.GetPath();
        // LOB data parts of about a page each, and one part larger than the buffer.
        for (std::uint8_t i = 0; i < 200; ++i) {
            const auto part = Part(i == 150 ? CValueFile::kBufferSize + 7 : 8040, i);
            ASSERT_TRUE(value.Append(part));
            expected.insert(expected.end(), part.begin(), part.end());
        }
        ASSERT_TRUE(value.Append({}));
        EXPECT_EQ(value.GetSize(), expected.size());
        ASSERT_TRUE(value.Finish());
    }
    std::vector<std::uint8_t> content;
    ASSERT_TRUE(ReadValueFile(path, content));
    EXPECT_EQ(content, expected);
}

TEST_F(ValueFileTest, AValueThatCannotBeWrittenWholeLeavesNoFile) {
    struct Case {
        std::size_t parts;  // of 64 KiB each, under a limit of 1.5 MiB
        bool failsWhileAppending;
    };
    for (const Case& c : {Case{28, false}, Case{40, true}}) {
        SCOPED_TRACE(c.parts);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = 3 * CValueFile::kBufferSize / 2;
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::u16string path;
        {
            CValueFile value;
            ASSERT_TRUE(value.Create());
            path = value.GetPath();
            bool appended = true;
            for (std::size_t i = 0; i < c.parts && appended; ++i)
                appended = value.Append(Part(0x10000, static_cast<std::uint8_t>(i)));
            EXPECT_EQ(appended, !c.failsWhileAppending);
            EXPECT_FALSE(value.Finish());
        }
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(std::filesystem::exists(PathFromText(path)));
    }
}
