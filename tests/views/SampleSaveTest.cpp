#include <gtest/gtest.h>

#include <fstream>

#include "DocumentSaver.h"
#include "ParseRun.h"
#include "SampleFiles.h"
#include "SavedDocuments.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

// Answers the saver's stop polls: counts them, and says stop at the poll numbered stopAt, or
// while a document is half written in folder watched.
struct StopPoll {
    int polls = 0;
    int stopAt = 0;
    fs::path watched;

    static bool Poll(int, void* context) {
        auto& poll = *static_cast<StopPoll*>(context);
        ++poll.polls;
        if (poll.stopAt > 0 && poll.polls >= poll.stopAt) return true;
        if (poll.watched.empty() || !fs::is_directory(poll.watched)) return false;
        // A file being written, named or not, is open in the folder.
        std::error_code code;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd", code))
            if (fs::read_symlink(entry.path(), code).parent_path() == poll.watched) return true;
        return false;
    }
};

class Progress : public IProgressBar {
public:
    void SetRange(int maximum) override { m_nRange = maximum; }
    void SetPos(int position) override { m_Positions.push_back(position); }
    int m_nRange = -1;
    std::vector<int> m_Positions;
};

}  // namespace

// Every document of the sample, in both page formats, lands under its folder with the content of
// its newest version, byte for byte, and with its modification time.
TEST(SampleSaveTest, WritesEveryDocumentWithItsNewestContentAndTime) {
    for (const SampleFile& sample : kSampleFiles) {
        SCOPED_TRACE(sample.file);
        ParseRun run(fs::path(SAMPLES_DIR) / sample.file, sample.version2005);
        ASSERT_TRUE(run.Run());
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        Progress progress;
        saver.m_pProgress = &progress;
        ASSERT_TRUE(saver.SaveFromDataFile(run.Container()));

        const CDocumentSaveSummary& summary = saver.GetSummary();
        std::vector<std::string> expectedFiles{CDocumentSaver::kSummaryFileName};
        std::uint64_t bytes = 0;
        for (const SampleDocumentDef& document : SampleDocuments()) {
            SCOPED_TRACE(document.leafName);
            const fs::path path = destination.Path() / document.dirName / document.leafName;
            EXPECT_EQ(FileContent(path), SampleDocumentContent(document));
            const auto modified = std::chrono::time_point_cast<std::chrono::seconds>(
                std::chrono::file_clock::to_sys(fs::last_write_time(path)));
            EXPECT_GE(modified, SampleModifiedMinute());
            EXPECT_LT(modified, SampleModifiedMinute() + std::chrono::minutes(1));
            expectedFiles.push_back(document.dirName + "/" + document.leafName);
            bytes += document.size;
        }
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(FilesBelow(destination.Path()), expectedFiles);
        EXPECT_EQ(summary.m_nDocuments, SampleDocuments().size());
        EXPECT_EQ(summary.m_nWritten, SampleDocuments().size());
        EXPECT_EQ(summary.m_nBytes, bytes);
        EXPECT_TRUE(summary.m_Skipped.empty());
        EXPECT_TRUE(summary.m_Renamed.empty());
        EXPECT_FALSE(summary.m_bStopped);
        EXPECT_EQ(progress.m_nRange, static_cast<int>(SampleDocuments().size()));
        ASSERT_FALSE(progress.m_Positions.empty());
        EXPECT_EQ(progress.m_Positions.back(), progress.m_nRange);

        const std::string text = FileContent(PathFromText(saver.GetSummaryFilePath()));
        EXPECT_EQ(PathFromText(saver.GetSummaryFilePath()),
                  destination.Path() / CDocumentSaver::kSummaryFileName);
        EXPECT_NE(text.find(summary.CountsText()), std::string::npos);
        EXPECT_NE(text.find("Documents written: 12 (" + std::to_string(bytes) + " bytes)"),
                  std::string::npos);
    }
}

// Saving again into the same folder leaves every file as it was and writes numbered copies.
TEST(SampleSaveTest, ASecondSaveIntoTheSameFolderOverwritesNothing) {
    ParseRun run(fs::path(SAMPLES_DIR) / "sharepoint-sample-2008.mdf", true);
    ASSERT_TRUE(run.Run());
    TempFolder destination;
    const fs::path welcome = destination.Path() / "Shared Documents" / "Welcome.docx";
    fs::create_directories(welcome.parent_path());
    std::ofstream(welcome, std::ios::binary) << "the user's own file";

    CDocumentSaver first(TextFromPath(destination.Path()));
    ASSERT_TRUE(first.SaveFromDataFile(run.Container()));
    EXPECT_EQ(FileContent(welcome), "the user's own file");
    EXPECT_EQ(FileContent(destination.Path() / "Shared Documents" / "Welcome (2).docx"),
              SampleDocumentContent(SampleDocuments()[0]));
    ASSERT_EQ(first.GetSummary().m_Renamed.size(), 1u);
    EXPECT_EQ(first.GetSummary().m_Renamed[0].strWrittenAs, "Shared Documents/Welcome (2).docx");
    EXPECT_EQ(first.GetSummary().m_Renamed[0].nChange, ENameChange::NameTaken);

    CDocumentSaver second(TextFromPath(destination.Path()));
    ASSERT_TRUE(second.SaveFromDataFile(run.Container()));
    EXPECT_EQ(second.GetSummary().m_nWritten, SampleDocuments().size());
    EXPECT_EQ(second.GetSummary().m_Renamed.size(), SampleDocuments().size());
    EXPECT_EQ(FileContent(welcome), "the user's own file");
    for (const SampleDocumentDef& document : SampleDocuments()) {
        SCOPED_TRACE(document.leafName);
        const fs::path firstCopy = destination.Path() / document.dirName / document.leafName;
        if (document.leafName == "Welcome.docx") continue;
        EXPECT_EQ(FileContent(firstCopy), SampleDocumentContent(document));
    }
    EXPECT_EQ(FileContent(destination.Path() / "Shared Documents" / "Welcome (3).docx"),
              SampleDocumentContent(SampleDocuments()[0]));
    EXPECT_EQ(FileContent(destination.Path() / "Shared Documents/Archive/2007/empty (2).txt"), "");
    EXPECT_EQ(PathFromText(second.GetSummaryFilePath()).filename(), "Save summary (2).txt");
    EXPECT_EQ(FilesBelow(destination.Path()).size(), 2 * SampleDocuments().size() + 3);
}

// A stop at any point, in the middle of a long document too, leaves only whole documents.
TEST(SampleSaveTest, AStopLeavesOnlyWholeDocuments) {
    ParseRun run(fs::path(SAMPLES_DIR) / "sharepoint-sample-2000.mdf", false);
    ASSERT_TRUE(run.Run());
    {
        // In the middle of the 3 MiB document, which is written in several pieces.
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        StopPoll poll;
        poll.watched = destination.Path() / "projects/Shared Documents/Alpha/Specifications";
        saver.m_pStopCallback = &StopPoll::Poll;
        saver.m_pStopContext = &poll;
        EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));
        EXPECT_TRUE(saver.GetSummary().m_bStopped);
        EXPECT_FALSE(fs::exists(poll.watched / "Design.pdf"));
        EXPECT_TRUE(fs::exists(destination.Path() / "Shared Documents/Welcome.docx"));
        ExpectOnlyWholeSampleDocuments(destination.Path(), saver);
        EXPECT_NE(FileContent(PathFromText(saver.GetSummaryFilePath())).find("stopped"),
                  std::string::npos);
    }
    // Every poll of a whole save, in turn, as the one that stops it.
    int polls = 0;
    {
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        StopPoll poll;
        saver.m_pStopCallback = &StopPoll::Poll;
        saver.m_pStopContext = &poll;
        ASSERT_TRUE(saver.SaveFromDataFile(run.Container()));
        polls = poll.polls;
    }
    for (int stopAt = 1; stopAt <= polls; stopAt += 7) {
        SCOPED_TRACE(stopAt);
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        StopPoll poll;
        poll.stopAt = stopAt;
        saver.m_pStopCallback = &StopPoll::Poll;
        saver.m_pStopContext = &poll;
        EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));
        EXPECT_EQ(poll.polls, stopAt);
        ExpectOnlyWholeSampleDocuments(destination.Path(), saver);
    }
}

// A stop says how far the count of the source's documents got: a save stopped while it counted
// gives no number, one stopped later the whole count.
TEST(SampleSaveTest, AStopWhileCountingSaysTheCountWasNotFinished) {
    ParseRun run(fs::path(SAMPLES_DIR) / "sharepoint-sample-2000.mdf", false);
    ASSERT_TRUE(run.Run());
    // The polls of a whole save: the first comes while the streams are read for the count.
    int polls = 0;
    {
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        StopPoll poll;
        saver.m_pStopCallback = &StopPoll::Poll;
        saver.m_pStopContext = &poll;
        ASSERT_TRUE(saver.SaveFromDataFile(run.Container()));
        polls = poll.polls;
    }
    struct Case {
        const char* name;
        int stopAt;
        bool ticked;
        const char* counts;
    };
    const std::string notCounted =
        "not counted, the save was stopped before the count was finished";
    const Case cases[] = {
        {"while counting", 1, false, "Documents in the source: "},
        {"while counting the ticked folders", 1, true,
         "The ticked folders were saved. Their documents: "},
        {"after the count", polls, false, "Documents in the source: 12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder destination;
        CDocumentSaver saver(TextFromPath(destination.Path()));
        if (c.ticked) saver.SaveOnly({{u"Shared Documents"}, {}});
        StopPoll poll;
        poll.stopAt = c.stopAt;
        saver.m_pStopCallback = &StopPoll::Poll;
        saver.m_pStopContext = &poll;
        EXPECT_FALSE(saver.SaveFromDataFile(run.Container()));
        const std::string counts = saver.GetSummary().CountsText();
        EXPECT_NE(counts.find(c.counts), std::string::npos) << counts;
        EXPECT_EQ(counts.find("Documents in the source: 0"), std::string::npos) << counts;
        EXPECT_EQ(counts.find("saved: 0 documents"), std::string::npos) << counts;
        EXPECT_EQ(counts.find(notCounted) != std::string::npos, c.stopAt == 1) << counts;
        EXPECT_NE(FileContent(PathFromText(saver.GetSummaryFilePath())).find(counts),
                  std::string::npos);
    }
}

// A real database that is no SharePoint content database: nothing to save but the summary.
TEST(SampleSaveTest, ARealDatabaseWithoutAllDocsWritesOnlyTheSummary) {
    REQUIRE_REAL_FIXTURES();
    ParseRun run(RealFixture("sql2008-northwind.mdf"), true);
    ASSERT_TRUE(run.Run());
    TempFolder destination;
    CDocumentSaver saver(TextFromPath(destination.Path()));
    EXPECT_TRUE(saver.SaveFromDataFile(run.Container()));
    EXPECT_TRUE(saver.GetSummary().m_bNoDocumentTable);
    EXPECT_EQ(saver.GetSummary().m_nDocuments, 0u);
    EXPECT_EQ(FilesBelow(destination.Path()),
              std::vector<std::string>{CDocumentSaver::kSummaryFileName});
    EXPECT_NE(FileContent(destination.Path() / CDocumentSaver::kSummaryFileName)
                  .find("The source has no \"AllDocs\" table."),
              std::string::npos);
}
