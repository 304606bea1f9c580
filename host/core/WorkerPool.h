#pragma once
// The process's one set of worker threads: they start when first asked for,
// up to the bound each request names, and live as long as the process. A
// posted task runs on the first idle worker; nothing waits for it here (the
// callers in host/core/Parallel.cpp do their work themselves as well, so a
// task that runs late, or never, delays nothing).
//
// A child made by fork has none of its parent's threads: the pool leaves
// what it held in the parent (its workers, their queue, their lock and
// condition, which may be held or waited on by threads that are gone) and
// starts workers of its own in the child when first asked, so parallel work
// before a fork neither hangs nor fails the work in the child.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host::inline core {

class TWorkerPool {
 public:
  static TWorkerPool& Shared();
  ~TWorkerPool();

  // Queues up to ACopies runs of ATask, first starting workers until there
  // are ABound (or as many as the system gives): as many as leave the tasks
  // queued and running at most ABound. A task must not raise; one that does
  // is ended there.
  void Post(std::size_t ACopies, int ABound, const std::function<void()>& ATask);

  // The workers started so far (in this process).
  std::size_t Workers() const;

 private:
  // The workers of one process and what they share.
  struct TCrew {
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::function<void()>> Tasks;
    std::vector<std::thread> Workers;
    std::size_t Busy = 0;  // tasks queued or running
    bool Stopping = false;
    TCrew* Parents = nullptr;  // the crews of the processes this one was forked from
  };

  TWorkerPool();
  static void Serve(TCrew& ACrew);
  static void AfterFork();

  TCrew* FCrew;
};

}  // namespace host::core
