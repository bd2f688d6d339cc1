#include <gtest/gtest.h>

#include "DocumentSaver.h"
#include "ParseRun.h"
#include "SampleFiles.h"
#include "SavedDocuments.h"
#include "SmallFileSystem.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

struct FullDiskCase {
    const char* name;
    std::size_t bytes;  // the room of the destination's file system
    bool filled;        // taken before the save starts
    std::uint64_t written;
    // Documents whose write failed: the one that found the disk full, and the small ones
    // already handed to the writers when it did.
    std::uint64_t minFailed, maxFailed;
    bool summarySaved;
};

}  // namespace

// A destination that fills: the first write that finds no room names the cause and ends the
// save, which says how many documents it did not try and returns false. The sample's third
// document (1.5 MiB) does not fit in 1 MiB; on a full disk not even the first does, and the
// summary file does not fit either.
TEST(FullDiskSaveTest, TheFirstWriteThatFindsNoRoomEndsTheSaveAndSaysWhy) {
    const FullDiskCase cases[] = {
        {"room for two documents", 1 << 20, false, 2, 1, 1, true},
        {"full from the start", 1 << 20, true, 0, 1, 2, false},
    };
    ParseRun run(fs::path(SAMPLES_DIR) / "sharepoint-sample-2008.mdf", true);
    ASSERT_TRUE(run.Run());
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmallFileSystem destination(c.bytes);
        REQUIRE_SMALL_FILE_SYSTEM(destination);
        if (c.filled) destination.Fill();
        CDocumentSaver saver(TextFromPath(destination.Path()));
        EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));

        const CDocumentSaveSummary& summary = saver.GetSummary();
        EXPECT_FALSE(summary.m_bStopped);
        ASSERT_TRUE(summary.m_DiskFull);
        EXPECT_EQ(summary.m_DiskFull->strFolder, destination.Path().string());
        EXPECT_EQ(summary.m_DiskFull->strReason, "No space left on device");
        EXPECT_EQ(summary.m_nWritten, c.written);
        EXPECT_GE(summary.m_Skipped.size(), c.minFailed);
        EXPECT_LE(summary.m_Skipped.size(), c.maxFailed);
        for (const CSkippedDocument& skipped : summary.m_Skipped) {
            EXPECT_EQ(skipped.nReason, ESkipReason::WriteFailed);
            EXPECT_EQ(skipped.strDetail, "No space left on device");
        }
        const std::uint64_t notTried =
            SampleDocuments().size() - summary.m_nWritten - summary.m_Skipped.size();
        const std::string counts = summary.CountsText();
        EXPECT_NE(counts.find("The save is incomplete: the disk of \"" +
                              destination.Path().string() +
                              "\" is full (No space left on device).\nSave stopped trying "
                              "there: " +
                              std::to_string(notTried) + " documents were not tried.\n"),
                  std::string::npos)
            << counts;
        EXPECT_EQ(saver.GetSummaryFilePath().empty(), !c.summarySaved);
        if (c.summarySaved)
            EXPECT_NE(FileContent(PathFromText(saver.GetSummaryFilePath())).find(counts),
                      std::string::npos);
        else
            EXPECT_EQ(saver.GetSummaryFileError(), "No space left on device");
    }
}
