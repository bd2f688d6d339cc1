#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// How a job ended: done, or failed; a job that throws fails with the reason it threw.
struct CJobResult {
    bool bDone = true;
    std::string strReason;
};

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
    // Lets the job in flight, if any, finish (its result unread), and ends the thread.
    ~CBackgroundJob();

    // Starts the job; false, and the job not started, while the result of the one before is
    // unread: a failure is never dropped unseen.
    [[nodiscard]] bool Start(std::function<bool()> job);
    // Waits for the job started last and takes its result; done when none is left to take.
    CJobResult Wait();

private:
    void Run();
    // Runs the job on whichever thread has it, keeping what it throws.
    void RunJob() noexcept;

    std::mutex m_Mutex;
    // Signals a job handed over, a job done or the end to the side that sleeps on it. The flags
    // change under the mutex; they are atomic so that a spinning side may look without it.
    std::condition_variable m_Changed;
    std::function<bool()> m_Job;
    std::atomic<bool> m_bPending = false;
    std::atomic<bool> m_bEnd = false;
    // The job's result, written by the side that runs it before the job is done.
    bool m_bDone = true;
    std::exception_ptr m_Thrown;
    // A job was started whose result Wait has not taken; the caller's side only.
    bool m_bUnread = false;
    // Last: the thread starts once the members it uses exist.
    std::thread m_Thread;
};
