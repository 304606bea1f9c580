#pragma once
// Independent pieces of work on a bounded number of threads. The setting
// "Threads" bounds them; "1" keeps all work on the calling thread.

#include <cstddef>
#include <functional>
#include <vector>

namespace host::inline core {

// The threads independent work may use: the setting "Threads" when it is a
// whole number of at least 1, else the processors, at most MaxWorkerThreads.
int WorkerThreads();
inline constexpr int MaxWorkerThreads = 8;

// Runs AWork(i) for every i below ACount, on up to AThreads threads (the
// calling one among them), each index once; returns when all are done. The
// threads that help the calling ones are bounded for the whole process by
// WorkerThreads() - 1: calls at the same time (two documents read at once, a
// call inside another) share them, and a call that finds none free runs on
// its calling thread alone. The
// first exception a piece raised is raised again here, after every thread
// has stopped; the pieces not yet started are then skipped.
void ParallelFor(std::size_t ACount, int AThreads, const std::function<void(std::size_t)>& AWork);

// Runs every piece of AWork, in their order of starting, as ParallelFor does.
void RunParallel(const std::vector<std::function<void()>>& AWork, int AThreads);

// Runs the pieces of AOwn one after the other on the calling thread while
// those of AWork run on up to AThreads - 1 helpers (within the process's
// bound, as ParallelFor), which the calling thread joins once its own are
// done. For work that builds much on the heap (parsing): what the calling
// thread allocates comes from the heap the caller allocates and frees from,
// whose memory stays in use, where a new thread's heap gives its memory
// back to the system when freed and pays for fresh pages the next time. The
// first exception a piece raised is raised again once every thread has
// stopped (pieces not yet started are then skipped); with no helper, AOwn
// and then AWork in order on the calling thread.
void RunBeside(const std::vector<std::function<void()>>& AOwn, const std::vector<std::function<void()>>& AWork,
               int AThreads);

}  // namespace host::core