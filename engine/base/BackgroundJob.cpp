#include "BackgroundJob.h"

#include <system_error>
#include <utility>

#include "ExceptionReason.h"
#include "SpinWait.h"

CBackgroundJob::CBackgroundJob() {
    try {
        m_Thread = std::thread(&CBackgroundJob::Run, this);
    } catch (const std::system_error&) {
    }
}

CBackgroundJob::~CBackgroundJob() {
    if (!m_Thread.joinable()) return;
    {
        const std::lock_guard lock(m_Mutex);
        m_bEnd = true;
    }
    m_Changed.notify_one();
    m_Thread.join();
}

bool CBackgroundJob::Start(std::function<bool()> job) {
    if (m_bUnread) return false;
    m_bUnread = true;
    if (!m_Thread.joinable()) {
        m_Job = std::move(job);
        RunJob();
        return true;
    }
    {
        const std::lock_guard lock(m_Mutex);
        m_Job = std::move(job);
        m_bPending = true;
    }
    m_Changed.notify_one();
    return true;
}

CJobResult CBackgroundJob::Wait() {
    if (!m_bUnread) return {};
    SpinWait([this] { return !m_bPending; });
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return !m_bPending; });
    CJobResult result{m_bDone, m_Thrown ? ExceptionReason(m_Thrown) : std::string()};
    m_Thrown = nullptr;
    m_bUnread = false;
    return result;
}

void CBackgroundJob::RunJob() noexcept {
    try {
        m_bDone = m_Job();
    } catch (...) {
        m_bDone = false;
        m_Thrown = std::current_exception();
    }
    m_Job = nullptr;
}

void CBackgroundJob::Run() {
    for (;;) {
        SpinWait([this] { return m_bPending || m_bEnd; });
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_bPending || m_bEnd; });
        // A job handed over before the end still runs: its caller may wait for it.
        if (!m_bPending) return;
        lock.unlock();
        RunJob();
        lock.lock();
        m_bPending = false;
        lock.unlock();
        m_Changed.notify_one();
    }
}
