#pragma once
// Independent pieces of work on a bounded number of threads. The setting
// "Threads" bounds them; "1" keeps all work on the calling thread.

#include <cstddef>
#include <functional>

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

}  // namespace host::core