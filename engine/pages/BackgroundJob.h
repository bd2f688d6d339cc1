#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs one job at a time on a thread of its own, so that the caller's work overlaps it: the
// kernel's copy of a page run out of the file while the run before is decoded, or of a record
// file's rows into it while the next rows are gathered. A parse then costs about the longest of
// these instead of their sum. The caller leaves what a job uses untouched until Wait returns.
class CBackgroundJob {
public:
    // Where no thread can be had, each job runs in Start instead.
    CBackgroundJob();
    CBackgroundJob(const CBackgroundJob&) = delete;
    CBackgroundJob& operator=(const CBackgroundJob&) = delete;
    // Lets the job in flight, if any, finish, and ends the thread.
    ~CBackgroundJob();

    // Starts the job once the one before it is done (whose result is then lost).
    void Start(std::function<bool()> job);
    // Waits for the job started last; its result, true when none was started.
    bool Wait();

private:
    void Run();

    std::mutex m_Mutex;
    // Signals a job handed over, a job done or the end to the side that sleeps on it. The flags
    // change under the mutex; they are atomic so that a spinning side may look without it.
    std::condition_variable m_Changed;
    std::function<bool()> m_Job;
    std::atomic<bool> m_bPending = false;
    std::atomic<bool> m_bEnd = false;
    bool m_bResult = true;
    // Last: the thread starts once the members it uses exist.
    std::thread m_Thread;
};
