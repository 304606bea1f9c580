#pragma once
// Independent pieces of work on the process's one pool of threads. The pool's
// workers start when first needed and live as long as the process; every
// parallel piece of work of the host and the program runs through the calls
// below. The calling thread always works on its own call too, so a call made
// inside a piece (a call inside another) or while every worker is busy still
// ends: a waiting caller waits only for pieces other threads have started.

#include <cstddef>
#include <functional>
#include <vector>

#include "nesthost/Api.h"

namespace host::inline core {

// The CPUs this process may run on: the processors of its affinity mask,
// fewer when its control group's CPU quota allows fewer (rounded up); at
// least 1.
NESTHOST_API int AvailableCpus();

// The threads independent work may use at once in this process: the count
// set by SetWorkerThreads when at least 1, else AvailableCpus(), at most
// MaxWorkerThreads.
NESTHOST_API int WorkerThreads();
inline constexpr int MaxWorkerThreads = 8;
// Sets the count WorkerThreads gives (AThreads < 1: back to the default).
// 1 keeps all work on the calling threads.
NESTHOST_API void SetWorkerThreads(int AThreads);

// Runs AWork(i) for every i below ACount, on up to AThreads threads (the
// calling one among them), each index once; returns when all are done. The
// threads that help the calling ones are the pool's, WorkerThreads() - 1 for
// the whole process: calls at the same time (two documents read at once, a
// call inside another) share them, and a call that finds none free runs on
// its calling thread alone. A piece runs within the operation of the thread
// that made the call (host/core/Operation.h): it shows its messages there and
// charges its model budget, so a load whose pieces together pass the budget
// is refused as on one thread, by the piece that passed it or by the call
// once all have ended. The first exception a piece
// raised is raised again here, after every piece begun has ended; the
// pieces not yet started are then skipped.
NESTHOST_API void ParallelFor(std::size_t ACount, int AThreads, const std::function<void(std::size_t)>& AWork);

// Runs every piece of AWork, in their order of starting, as ParallelFor does.
NESTHOST_API void RunParallel(const std::vector<std::function<void()>>& AWork, int AThreads);

// Runs the pieces of AOwn one after the other on the calling thread while
// those of AWork run on up to AThreads - 1 helpers (within the process's
// bound, as ParallelFor), which the calling thread joins once its own are
// done. For work that builds much on the heap (parsing): what the calling
// thread allocates comes from the heap the caller allocates and frees from,
// whose memory stays in use, where another thread's heap gives its memory
// back to the system when freed and pays for fresh pages the next time. The
// first exception a piece raised is raised again once every piece begun has
// ended (pieces not yet started are then skipped); with no helper, AOwn and
// then AWork in order on the calling thread.
NESTHOST_API void RunBeside(const std::vector<std::function<void()>>& AOwn,
                            const std::vector<std::function<void()>>& AWork, int AThreads);

}  // namespace host::core
