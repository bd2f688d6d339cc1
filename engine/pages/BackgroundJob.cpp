#include "BackgroundJob.h"

#include <system_error>
#include <utility>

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

void CBackgroundJob::Start(std::function<bool()> job) {
    if (!m_Thread.joinable()) {
        m_bResult = job();
        return;
    }
    Wait();
    {
        const std::lock_guard lock(m_Mutex);
        m_Job = std::move(job);
        m_bPending = true;
    }
    m_Changed.notify_one();
}

bool CBackgroundJob::Wait() {
    SpinWait([this] { return !m_bPending; });
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return !m_bPending; });
    return m_bResult;
}

void CBackgroundJob::Run() {
    for (;;) {
        SpinWait([this] { return m_bPending || m_bEnd; });
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_bPending || m_bEnd; });
        // A job handed over before the end still runs: its caller may wait for it.
        if (!m_bPending) return;
        lock.unlock();
        const bool result = m_Job();
        lock.lock();
        m_Job = nullptr;
        m_bResult = result;
        m_bPending = false;
        lock.unlock();
        m_Changed.notify_one();
    }
}
