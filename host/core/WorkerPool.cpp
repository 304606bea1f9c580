#include "host/core/WorkerPool.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

namespace host::inline core {

TWorkerPool::TWorkerPool() : FCrew(new TCrew) {
  // runs in the child, on its only thread, before fork returns there
  ::pthread_atfork(nullptr, nullptr, &TWorkerPool::AfterFork);
}

TWorkerPool& TWorkerPool::Shared() {
  static TWorkerPool pool;
  return pool;
}

void TWorkerPool::AfterFork() {
  // The parent's crew is left as it is, never freed: its threads do not
  // exist here, so joining or detaching them, taking their lock (a worker
  // may have held it at the fork) or waking their condition (which counts
  // waiters that will never wake) would act on threads that do not exist.
  // The child starts workers of its own when it needs them.
  TWorkerPool& pool = Shared();
  auto* crew = new TCrew;
  crew->Parents = pool.FCrew;  // kept within reach, so that no leak is reported
  pool.FCrew = crew;
}

TWorkerPool::~TWorkerPool() {
  TCrew& crew = *FCrew;
  {
    const std::lock_guard<std::mutex> guard(crew.Lock);
    crew.Stopping = true;
    crew.Tasks.clear();
  }
  crew.Wake.notify_all();
  for (std::thread& worker : crew.Workers) worker.join();
  delete FCrew;
}

void TWorkerPool::Post(std::size_t ACopies, int ABound, const std::function<void()>& ATask) {
  if (ACopies == 0) return;
  TCrew& crew = *FCrew;
  {
    const std::lock_guard<std::mutex> guard(crew.Lock);
    const std::size_t bound = static_cast<std::size_t>(std::max(ABound, 0));
    while (crew.Workers.size() < bound) {
      try {
        crew.Workers.emplace_back([&crew] { Serve(crew); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those running do the rest
      }
    }
    // within the bound for tasks queued and running together, so that calls
    // at the same time share it
    const std::size_t limit = std::min(bound, crew.Workers.size());
    const std::size_t room = limit - std::min(limit, crew.Busy);
    const std::size_t copies = std::min(ACopies, room);
    if (copies == 0) return;
    crew.Tasks.insert(crew.Tasks.end(), copies, ATask);
    crew.Busy += copies;
  }
  crew.Wake.notify_all();
}

std::size_t TWorkerPool::Workers() const {
  const std::lock_guard<std::mutex> guard(FCrew->Lock);
  return FCrew->Workers.size();
}

void TWorkerPool::Serve(TCrew& ACrew) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> guard(ACrew.Lock);
      ACrew.Wake.wait(guard, [&ACrew] { return ACrew.Stopping || !ACrew.Tasks.empty(); });
      if (ACrew.Stopping) return;
      task = std::move(ACrew.Tasks.front());
      ACrew.Tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // the callers' tasks catch what their pieces raise; nothing is lost here
    }
    const std::lock_guard<std::mutex> guard(ACrew.Lock);
    --ACrew.Busy;
  }
}

}  // namespace host::core
