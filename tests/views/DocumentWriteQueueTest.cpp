#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "AllocationFailure.h"
#include "DocumentWriteQueue.h"
#include "ExceptionReason.h"
#include "Fixtures.h"
#include "NoThreads.h"
#include "SavedDocuments.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<CDocumentWrite> Write(const fs::path& folder, const std::string& leaf,
                                      std::size_t size = 3) {
    auto write = std::make_unique<CDocumentWrite>();
    write->name.leaf = leaf;
    write->folder = folder;
    write->bytes.assign(size, static_cast<std::uint8_t>(leaf.front()));
    return write;
}

std::string Leaf(int i) {
    return "doc" + std::to_string(i) + ".txt";
}

// The queue's writes, run by its workers, or where no thread can start by Push itself.
class DocumentWriteQueueTest : public ::testing::TestWithParam<bool> {
protected:
    static bool Threaded() { return GetParam(); }
    // Pushes the write where threads start as the case has it.
    void Push(std::unique_ptr<CDocumentWrite> write) {
        std::optional<CNoThreads> noThreads;
        if (!Threaded()) noThreads.emplace();
        m_pQueue->Push(std::move(write));
    }

    TempFolder m_Folder;
    std::unique_ptr<CDocumentWriteQueue> m_pQueue = std::make_unique<CDocumentWriteQueue>();
};

INSTANTIATE_TEST_SUITE_P(Threads, DocumentWriteQueueTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Threaded" : "NoThread"; });

// Writes come back in the order they were queued, whole under their names; a few writes, fewer
// than wake a sleeping worker, are handed over when the saver waits for them. Where no thread
// can start, each write has run when Push returns.
TEST_P(DocumentWriteQueueTest, WritesComeBackInOrderEvenBelowTheWakeThreshold) {
    Push(Write(m_Folder.Path(), Leaf(0)));
    ASSERT_NE(m_pQueue->PopDone(true), nullptr);
    // Long enough for the workers to stop looking and sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    constexpr int kFew = static_cast<int>(CDocumentWriteQueue::kWakeFor) - 1;
    for (int i = 1; i <= kFew; ++i) {
        Push(Write(m_Folder.Path(), Leaf(i)));
        if (!Threaded()) {
            EXPECT_TRUE(m_pQueue->Queued().back()->bRan) << i;
        }
    }
    for (int i = 1; i <= kFew; ++i) {
        const std::unique_ptr<CDocumentWrite> write = m_pQueue->PopDone(true);
        ASSERT_NE(write, nullptr) << i;
        EXPECT_EQ(write->name.leaf, Leaf(i));
        EXPECT_TRUE(write->bNamed) << write->strError;
        EXPECT_EQ(FileContent(m_Folder.Path() / Leaf(i)), "ddd");
    }
    EXPECT_EQ(m_pQueue->PopDone(true), nullptr);
    EXPECT_TRUE(m_pQueue->IsEmpty());
}

// A write that fails comes back with its reason, and one whose name is taken whole for a
// numbered name; a skipped document only keeps its place.
TEST_P(DocumentWriteQueueTest, AWriteThatFailsComesBackWithItsReason) {
    std::ofstream(m_Folder.Path() / "taken.txt") << "theirs";
    Push(Write(m_Folder.Path() / "missing", "lost.txt"));
    Push(Write(m_Folder.Path(), "taken.txt"));
    auto skipped = std::make_unique<CDocumentWrite>();
    skipped->skipped = CSkippedDocument{u"skipped.txt", ESkipReason::NoContent, {}};
    Push(std::move(skipped));

    const std::unique_ptr<CDocumentWrite> lost = m_pQueue->PopDone(true);
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->bNamed);
    EXPECT_FALSE(lost->bNameTaken);
    EXPECT_EQ(lost->strError, "No such file or directory");
    const std::unique_ptr<CDocumentWrite> taken = m_pQueue->PopDone(true);
    ASSERT_NE(taken, nullptr);
    EXPECT_FALSE(taken->bNamed);
    EXPECT_TRUE(taken->bNameTaken);
    EXPECT_TRUE(taken->file.Commit("taken.txt", std::nullopt, taken->strError));
    EXPECT_EQ(taken->file.GetNumber(), 2u);
    const std::unique_ptr<CDocumentWrite> last = m_pQueue->PopDone(true);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->skipped);
    EXPECT_EQ(FilesBelow(m_Folder.Path()),
              (std::vector<std::string>{"taken (2).txt", "taken.txt"}));
}

// A queue dropped with writes not recorded leaves nothing of them: a stop or a failure of the
// saver leaves no file that its summary does not list.
TEST_P(DocumentWriteQueueTest, AQueueDroppedWithWritesQueuedLeavesNothingBehind) {
    for (int i = 0; !m_pQueue->IsFull(); ++i)
        Push(Write(m_Folder.Path(), Leaf(i)));
    m_pQueue->WaitForHalf();
    // A taken name leaves a whole file waiting for its number.
    std::ofstream(m_Folder.Path() / "taken.txt") << "theirs";
    Push(Write(m_Folder.Path(), "taken.txt"));
    m_pQueue.reset();
    EXPECT_EQ(FilesBelow(m_Folder.Path()), std::vector<std::string>{"taken.txt"});
}

// With the queue full, the saver waits until the older half of it has run: every write of it,
// a slow one among the last of the half included.
TEST(DocumentWriteQueueThreadsTest, TheWaitForAFullQueueEndsWhenItsOlderHalfHasRun) {
    TempFolder folder;
    CDocumentWriteQueue queue;
    constexpr std::size_t kHalf = CDocumentWriteQueue::kMaxWrites / 2;
    for (std::size_t i = 0; !queue.IsFull(); ++i)
        queue.Push(Write(folder.Path(), Leaf(static_cast<int>(i)), i == kHalf - 4 ? 8 << 20 : 3));
    queue.WaitForHalf();
    for (std::size_t i = 0; i < kHalf; ++i)
        EXPECT_TRUE(queue.Queued()[i]->bRan) << i;
    for (std::size_t i = 0; i < kHalf; ++i) {
        const std::unique_ptr<CDocumentWrite> write = queue.PopDone(false);
        ASSERT_NE(write, nullptr) << i;
        EXPECT_TRUE(write->bNamed) << write->strError;
    }
}

// A write that throws on a worker (out of memory, here) comes back as a write not done, with
// the reason, and leaves no file: the program goes on.
TEST(DocumentWriteQueueThreadsTest, AWriteThatThrowsOnAWorkerComesBackWithItsReason) {
    TempFolder folder;
    CDocumentWriteQueue queue;
    // Started before the failure is armed, so that it meets the write itself.
    queue.Push(Write(folder.Path(), "first.txt"));
    ASSERT_NE(queue.PopDone(true), nullptr);
    FailNextAllocationOnAnotherThread();
    queue.Push(Write(folder.Path(), "thrown.txt"));
    const std::unique_ptr<CDocumentWrite> write = queue.PopDone(true);
    ASSERT_TRUE(StopFailingAllocations());
    ASSERT_NE(write, nullptr);
    ASSERT_TRUE(write->thrown);
    EXPECT_EQ(ExceptionReason(write->thrown), "not enough memory");
    EXPECT_FALSE(write->bNamed);
    EXPECT_EQ(FilesBelow(folder.Path()), std::vector<std::string>{"first.txt"});
}

}  // namespace
