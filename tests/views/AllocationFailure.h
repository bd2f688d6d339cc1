#pragma once

// Makes the next allocation (by operator new) on another thread than the caller's fail with
// std::bad_alloc, as a worker thread out of memory would. The test program's operator new
// stands in for the library's to do so.
void FailNextAllocationOnAnotherThread();
// Lets allocations succeed again; whether one failed since the call above.
bool StopFailingAllocations();
