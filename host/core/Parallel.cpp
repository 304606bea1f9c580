#include "host/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/core/App.h"

namespace host::inline core {

namespace {

// The helper threads running for every ParallelFor of the process: readers of
// several documents at once share one bound rather than each taking its own.
std::atomic<int> HelpersRunning{0};

// Claims up to AWanted helpers within the process's bound of AThreads - 1.
int ClaimHelpers(int AWanted, int AThreads) {
  int running = HelpersRunning.load();
  for (;;) {
    const int free = std::clamp(AThreads - 1 - running, 0, AWanted);
    if (free == 0 || HelpersRunning.compare_exchange_weak(running, running + free)) return free;
  }
}

// Runs AWork(i) for every i below ACount on up to AWanted helpers (as many
// as the process's bound leaves free) and the calling thread, which first
// runs AFirst (when given). The first exception raised is raised again once
// every thread has stopped; pieces not yet started are then skipped.
void RunOnHelpers(std::size_t ACount, int AWanted, const std::function<void(std::size_t)>& AWork,
                  const std::function<void()>& AFirst) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex lock;
  const auto guarded = [&](const auto& APiece) {
    try {
      APiece();
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!first) first = std::current_exception();
      failed = true;
    }
  };
  const auto work = [&] {
    for (std::size_t i; !failed && (i = next++) < ACount;) guarded([&] { AWork(i); });
  };
  // the calling thread always works, so a call inside another, or beside
  // others that hold every helper, still ends
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(AWanted));
  const int helpers = ClaimHelpers(AWanted, WorkerThreads());
  for (int t = 0; t < helpers; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running do the rest
    }
  }
  HelpersRunning -= helpers - static_cast<int>(pool.size());
  if (AFirst) guarded(AFirst);
  work();
  for (std::thread& t : pool) t.join();
  HelpersRunning -= static_cast<int>(pool.size());
  if (first) std::rethrow_exception(first);
}

}  // namespace

int WorkerThreads() {
  const std::string text = AppSys().GetSetting(settings::Threads);
  int threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (error == std::errc() && end == text.data() + text.size() && threads >= 1) return threads;
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxWorkerThreads);
}

void ParallelFor(std::size_t ACount, int AThreads, const std::function<void(std::size_t)>& AWork) {
  const std::size_t threads = std::min(ACount, static_cast<std::size_t>(std::max(AThreads, 1)));
  if (threads <= 1) {
    for (std::size_t i = 0; i < ACount; ++i) AWork(i);
    return;
  }
  RunOnHelpers(ACount, static_cast<int>(threads) - 1, AWork, nullptr);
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
  RunOnHelpers(AWork.size(), static_cast<int>(wanted), [&AWork](std::size_t i) { AWork[i](); }, [&AOwn] {
    for (const auto& piece : AOwn) piece();
  });
}

}  // namespace host::core
