#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DocumentFile.h"
#include "DocumentNames.h"
#include "DocumentSaveSummary.h"

// One document of a save, written whole from bytes in memory.
struct CDocumentWrite {
    // Set before the write is queued.
    std::u16string strPath;  // "DirName/LeafName", as the summary names the document
    std::optional<std::chrono::sys_seconds> modified;
    CDocumentName name;
    std::filesystem::path folder;
    bool bFolderRenamed = false;
    bool bContentDamaged = false;  // see CSourceDocument
    std::vector<std::uint8_t> bytes;
    CDocumentFile file;  // its way of naming set
    // A document not written: it only keeps its place among the writes.
    std::optional<CSkippedDocument> skipped;

    // How the write ended.
    bool bNamed = false;        // the file is whole under its name
    bool bNameTaken = false;    // the file is whole, but its name is taken: it waits for a number
    std::string strError;       // why it was not written, when neither
    std::exception_ptr thrown;  // what the write threw, if it did: then it is not written
    std::atomic<bool> bRan = false;

    // Creates the file, writes the bytes and gives it its name where free. What it throws is
    // kept: on a worker thread it would end the program.
    void Run() noexcept;
};

// Writes small documents on a few worker threads while the saver reads the next ones: most of
// a save's time is the file system making files, which it does faster side by side. The writes
// come back in the order they were queued, so that what the saver records of them reads as if
// they had been written one by one, and few of them are held at a time.
class CDocumentWriteQueue {
public:
    CDocumentWriteQueue() = default;
    CDocumentWriteQueue(const CDocumentWriteQueue&) = delete;
    CDocumentWriteQueue& operator=(const CDocumentWriteQueue&) = delete;
    // Drops the writes not recorded, leaving nothing of them behind: those not yet run are not
    // run, those running are waited for, and the files of those run are removed.
    ~CDocumentWriteQueue();

    static constexpr std::size_t kMaxWrites = 64;
    static constexpr std::size_t kMaxBytes = 16 << 20;
    // The writes waiting before a worker asleep is woken (or the saver waits).
    static constexpr std::size_t kWakeFor = 8;

    // Queues a write, which a worker runs unless it is a skipped document. The workers start
    // with the first write; where no thread can be had, the write is run here.
    void Push(std::unique_ptr<CDocumentWrite> write);
    // The oldest write once it has run (waiting for it when wait), or null.
    std::unique_ptr<CDocumentWrite> PopDone(bool wait);
    // Waits until the older half of the writes queued have run. Handing the workers more in
    // one go saves waking threads, which on a virtual machine costs about as much as a write.
    void WaitForHalf();

    bool IsEmpty() const { return m_Queued.empty(); }
    bool IsFull() const { return m_Queued.size() >= kMaxWrites || m_nBytes >= kMaxBytes; }
    // The writes queued, oldest first. Only what was set before they were queued may be read.
    const std::deque<std::unique_ptr<CDocumentWrite>>& Queued() const { return m_Queued; }

private:
    bool StartWorkers();
    void Work();
    void WaitFor(const CDocumentWrite& write);

    // Owned here and touched only by the saver's thread.
    std::deque<std::unique_ptr<CDocumentWrite>> m_Queued;
    std::size_t m_nBytes = 0;
    std::vector<std::thread> m_Workers;
    bool m_bNoWorkers = false;

    std::mutex m_Mutex;
    std::condition_variable m_Waiting;  // a write to run, or the end
    std::condition_variable m_Ran;      // the write the saver waits for has run
    // Under the mutex (read without it only while spinning): the writes no worker has taken,
    // the workers asleep, the write the saver waits for, the end.
    std::deque<CDocumentWrite*> m_ToRun;
    std::atomic<std::size_t> m_nToRun = 0;
    int m_nAsleep = 0;
    const CDocumentWrite* m_pAwaited = nullptr;
    std::atomic<bool> m_bEnd = false;
};
