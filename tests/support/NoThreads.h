#pragma once

#include <pthread.h>

#include <cstddef>

// While it lives, no thread of this process can start: every new thread asks for a stack far
// larger than the address space, as a process out of threads or memory would fail to start one.
class CNoThreads {
public:
    CNoThreads();
    CNoThreads(const CNoThreads&) = delete;
    CNoThreads& operator=(const CNoThreads&) = delete;
    ~CNoThreads();

private:
    pthread_attr_t m_Default;
};
