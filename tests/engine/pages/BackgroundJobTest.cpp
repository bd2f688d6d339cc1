#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "BackgroundJob.h"
#include "NoThreads.h"

namespace {

// Each case runs with the job's own thread, and where no thread can start (every job then runs
// in Start, on the caller's thread).
class BackgroundJobTest : public ::testing::TestWithParam<bool> {
protected:
    BackgroundJobTest() {
        std::optional<CNoThreads> noThreads;
        if (!Threaded()) noThreads.emplace();
        m_pJob = std::make_unique<CBackgroundJob>();
    }
    static bool Threaded() { return GetParam(); }
    // Whether the job ran on the thread it should: its own, or the caller's where none starts.
    static bool OnItsThread(std::thread::id ran) {
        return (ran != std::this_thread::get_id()) == Threaded();
    }

    std::unique_ptr<CBackgroundJob> m_pJob;
};

INSTANTIATE_TEST_SUITE_P(Threads, BackgroundJobTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Threaded" : "NoThread"; });

// A job that fails or throws is a failed result with its reason, and the program goes on.
TEST_P(BackgroundJobTest, AJobThatFailsOrThrowsIsAFailedResultWithItsReason) {
    const struct {
        const char* name;
        std::function<bool()> job;
        CJobResult expected;
    } cases[] = {
        {"done", [] { return true; }, {true, ""}},
        {"fails", [] { return false; }, {false, ""}},
        {"throws an error",
         []() -> bool { throw std::runtime_error("disk gone"); },
         {false, "disk gone"}},
        {"runs out of memory",
         []() -> bool { throw std::bad_alloc(); },
         {false, "not enough memory"}},
        {"throws something else", []() -> bool { throw 42; }, {false, "an unexpected failure"}},
    };
    for (const auto& c : cases) {
        std::thread::id ran;
        ASSERT_TRUE(m_pJob->Start([&] {
            ran = std::this_thread::get_id();
            return c.job();
        })) << c.name;
        const CJobResult result = m_pJob->Wait();
        EXPECT_EQ(result.bDone, c.expected.bDone) << c.name;
        EXPECT_EQ(result.strReason, c.expected.strReason) << c.name;
        EXPECT_TRUE(OnItsThread(ran)) << c.name;
    }
}

// Start refuses the next job while a result is unread, so that a failure is not lost unseen;
// Wait takes the result once.
TEST_P(BackgroundJobTest, StartRefusesWhileAResultIsUnread) {
    EXPECT_TRUE(m_pJob->Wait().bDone);  // nothing started
    ASSERT_TRUE(m_pJob->Start([] { return false; }));
    bool refusedRan = false;
    EXPECT_FALSE(m_pJob->Start([&] { return refusedRan = true; }));
    const CJobResult failed = m_pJob->Wait();
    EXPECT_FALSE(failed.bDone);
    EXPECT_FALSE(refusedRan);
    EXPECT_TRUE(m_pJob->Wait().bDone);  // taken already
    ASSERT_TRUE(m_pJob->Start([] { return true; }));
    EXPECT_TRUE(m_pJob->Wait().bDone);
}

// Each job sees what the caller wrote before starting it, and the caller sees what the job
// wrote once Wait returns, job after job.
TEST_P(BackgroundJobTest, JobsInTurnSeeEachOthersWrites) {
    constexpr int kJobs = 2000;
    int count = 0;
    for (int i = 0; i < kJobs; ++i) {
        ++count;
        ASSERT_TRUE(m_pJob->Start([&count, i] { return ++count == 2 * i + 2; }));
        ASSERT_TRUE(m_pJob->Wait().bDone) << i;
    }
    EXPECT_EQ(count, 2 * kJobs);
}

// A job in flight when the job's owner goes still runs to its end: what it uses is not freed
// under it.
TEST_P(BackgroundJobTest, TheDestructorLetsTheJobInFlightFinish) {
    std::atomic<bool> finished = false;
    ASSERT_TRUE(m_pJob->Start([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
        return true;
    }));
    m_pJob.reset();
    EXPECT_TRUE(finished);
}

}  // namespace
