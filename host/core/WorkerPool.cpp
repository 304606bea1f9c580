#include "host/core/WorkerPool.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace host::inline core {

TWorkerPool::TWorkerPool() : FProcess(::getpid()) {}

TWorkerPool& TWorkerPool::Shared() {
  static TWorkerPool pool;
  return pool;
}

TWorkerPool::~TWorkerPool() {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    if (FProcess != ::getpid()) {
      Forget();
      return;
    }
    FStopping = true;
    FTasks.clear();
  }
  FWake.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
}

void TWorkerPool::Forget() {
  // a child made by fork has none of its parent's threads: their handles are
  // left alone (joining or detaching them here would act on threads that do
  // not exist) and the child starts workers of its own when it needs them
  new std::vector<std::thread>(std::move(FWorkers));
  FWorkers.clear();
  FTasks.clear();
  FBusy = 0;
  FProcess = ::getpid();
}

void TWorkerPool::Post(std::size_t ACopies, int ABound, const std::function<void()>& ATask) {
  if (ACopies == 0) return;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    if (FProcess != ::getpid()) Forget();
    const std::size_t bound = static_cast<std::size_t>(std::max(ABound, 0));
    while (FWorkers.size() < bound) {
      try {
        FWorkers.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those running do the rest
      }
    }
    // within the bound for tasks queued and running together, so that calls
    // at the same time share it
    const std::size_t limit = std::min(bound, FWorkers.size());
    const std::size_t room = limit - std::min(limit, FBusy);
    const std::size_t copies = std::min(ACopies, room);
    if (copies == 0) return;
    FTasks.insert(FTasks.end(), copies, ATask);
    FBusy += copies;
  }
  FWake.notify_all();
}

std::size_t TWorkerPool::Workers() const {
  const std::lock_guard<std::mutex> guard(FLock);
  return FWorkers.size();
}

void TWorkerPool::Serve() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> guard(FLock);
      FWake.wait(guard, [this] { return FStopping || !FTasks.empty(); });
      if (FStopping) return;
      task = std::move(FTasks.front());
      FTasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // the callers' tasks catch what their pieces raise; nothing is lost here
    }
    const std::lock_guard<std::mutex> guard(FLock);
    --FBusy;
  }
}

}  // namespace host::core
