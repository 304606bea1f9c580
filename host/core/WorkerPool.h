#pragma once
// The process's one set of worker threads: they start when first asked for,
// up to the bound each request names, and live as long as the process (a
// child made by fork starts its own; fork only while no other thread of the
// process is posting, as the batch's single-threaded parent does). A
// posted task runs on the first idle worker; nothing waits for it here (the
// callers in host/core/Parallel.cpp do their work themselves as well, so a
// task that runs late, or never, delays nothing).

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

  // The workers started so far.
  std::size_t Workers() const;

 private:
  TWorkerPool();
  void Serve();
  void Forget();

  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FTasks;
  std::vector<std::thread> FWorkers;
  std::size_t FBusy = 0;  // tasks queued or running
  bool FStopping = false;
  int FProcess;  // the process the workers run in
};

}  // namespace host::core
