#include "host/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/core/Cpus.h"
#include "host/core/ModelBudget.h"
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
  // The caller's model budget (none outside a load): each helper charges a
  // share of what was left of it, and what the shares made is charged to it
  // once every piece has ended.
  TModelBudget* Budget = nullptr;
  std::uint64_t BudgetLeft = 0;
  std::atomic<std::uint64_t> Made{0};
  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Failed{false};
  std::mutex Lock;
  std::condition_variable AllDone;
  std::size_t Done = 0;  // indexes taken and ended (run, failed or skipped)
  std::exception_ptr First;

  void Fail() {
    const std::lock_guard<std::mutex> guard(Lock);
    if (!First) First = std::current_exception();
    Failed = true;
  }

  // Runs index AFirst (when below Count) and then takes and runs indexes
  // until none is left; returns how many it took.
  std::size_t Take(std::size_t AFirst) {
    std::size_t taken = 0;
    for (std::size_t i = AFirst; i < Count; i = Next++) {
      ++taken;
      if (Failed) continue;
      try {
        (*Work)(i);
      } catch (...) {
        Fail();
      }
    }
    return taken;
  }

  // Counts ATaken indexes as ended.
  void Ended(std::size_t ATaken) {
    if (ATaken == 0) return;
    const std::lock_guard<std::mutex> guard(Lock);
    Done += ATaken;
    if (Done == Count) AllDone.notify_all();
  }

  // What a helper of the pool runs: within the caller's operation, charged
  // to a share of its budget, which hands its charges on before the pieces
  // count as ended.
  void Help() {
    const std::size_t first = Next++;
    if (first >= Count) return;
    const TOperationScope scope(Operation);
    std::size_t taken = 0;
    {
      std::optional<TModelBudget> share;
      if (Budget) share.emplace(*Budget, Made, BudgetLeft);
      taken = Take(first);
    }
    Ended(taken);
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
  loop->Budget = loop->Operation->Budget();
  if (loop->Budget) loop->BudgetLeft = loop->Budget->Limit() - std::min(loop->Budget->Used(), loop->Budget->Limit());
  TWorkerPool::Shared().Post(static_cast<std::size_t>(AHelpers), WorkerThreads() - 1, [loop] { loop->Help(); });
  if (AFirst) {
    try {
      AFirst();
    } catch (...) {
      loop->Fail();
    }
  }
  loop->Ended(loop->Take(loop->Next++));
  std::unique_lock<std::mutex> guard(loop->Lock);
  loop->AllDone.wait(guard, [&] { return loop->Done == loop->Count; });
  if (loop->First) std::rethrow_exception(loop->First);
  guard.unlock();
  // on the calling thread, whose operation's budget it is
  TModelBudget::Charge(loop->Made);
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
