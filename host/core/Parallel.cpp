#include "host/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "host/core/Cpus.h"
#include "host/core/Operation.h"
#include "host/core/WorkerPool.h"

namespace host::inline core {

namespace {

std::atomic<int> ChosenThreads{0};

// One call's pieces, shared by the calling thread and the pool's workers
// that help it. A helper holds it by a shared pointer, so a helper that
// starts after the call returned finds every index taken and leaves without
// touching the call's work.
struct TLoop {
  std::size_t Count = 0;
  const std::function<void(std::size_t)>* Work = nullptr;
  TOperation* Operation = nullptr;  // the caller's, for the pieces run elsewhere
  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Failed{false};
  std::mutex Lock;
  std::condition_variable AllDone;
  std::size_t Done = 0;  // indexes taken and ended (run, failed or skipped)
  std::exception_ptr First;

  // Takes and runs indexes until none is left.
  void Take() {
    for (std::size_t i; (i = Next++) < Count;) {
      if (!Failed) {
        try {
          (*Work)(i);
        } catch (...) {
          const std::lock_guard<std::mutex> guard(Lock);
          if (!First) First = std::current_exception();
          Failed = true;
        }
      }
      const std::lock_guard<std::mutex> guard(Lock);
      if (++Done == Count) AllDone.notify_all();
    }
  }
};

// Runs AWork(i) for every i below ACount on the calling thread and up to
// AHelpers of the pool's workers, the calling thread first running AFirst
// (when given).
void RunOnPool(std::size_t ACount, int AHelpers, const std::function<void(std::size_t)>& AWork,
               const std::function<void()>& AFirst) {
  auto loop = std::make_shared<TLoop>();
  loop->Count = ACount;
  loop->Work = &AWork;
  loop->Operation = &CurrentOperation();
  TWorkerPool::Shared().Post(static_cast<std::size_t>(AHelpers), WorkerThreads() - 1, [loop] {
    const TOperationScope scope(loop->Operation);
    loop->Take();
  });
  if (AFirst) {
    try {
      AFirst();
    } catch (...) {
      const std::lock_guard<std::mutex> guard(loop->Lock);
      if (!loop->First) loop->First = std::current_exception();
      loop->Failed = true;
    }
  }
  loop->Take();
  std::unique_lock<std::mutex> guard(loop->Lock);
  loop->AllDone.wait(guard, [&] { return loop->Done == loop->Count; });
  if (loop->First) std::rethrow_exception(loop->First);
}

}  // namespace

int AvailableCpus() { return CpusOfProcess(); }

int WorkerThreads() {
  if (const int own = CurrentOperation().Threads(); own >= 1) return own;
  const int chosen = ChosenThreads.load(std::memory_order_relaxed);
  if (chosen >= 1) return chosen;
  static const int available = std::clamp(AvailableCpus(), 1, MaxWorkerThreads);
  return available;
}

void SetWorkerThreads(int AThreads) { ChosenThreads = std::max(AThreads, 0); }

void ParallelFor(std::size_t ACount, int AThreads, const std::function<void(std::size_t)>& AWork) {
  const std::size_t threads = std::min(ACount, static_cast<std::size_t>(std::max(AThreads, 1)));
  if (threads <= 1) {
    for (std::size_t i = 0; i < ACount; ++i) AWork(i);
    return;
  }
  RunOnPool(ACount, static_cast<int>(threads) - 1, AWork, nullptr);
}

void RunParallel(const std::vector<std::function<void()>>& AWork, int AThreads) {
  ParallelFor(AWork.size(), AThreads, [&AWork](std::size_t i) { AWork[i](); });
}

void RunBeside(const std::vector<std::function<void()>>& AOwn, const std::vector<std::function<void()>>& AWork,
               int AThreads) {
  const std::size_t wanted = std::min(AWork.size(), static_cast<std::size_t>(std::max(AThreads, 1) - 1));
  if (wanted == 0) {
    for (const auto& piece : AOwn) piece();
    for (const auto& piece : AWork) piece();
    return;
  }
  const std::function<void(std::size_t)> work = [&AWork](std::size_t i) { AWork[i](); };
  RunOnPool(AWork.size(), static_cast<int>(wanted), work, [&AOwn] {
    for (const auto& piece : AOwn) piece();
  });
}

}  // namespace host::core
