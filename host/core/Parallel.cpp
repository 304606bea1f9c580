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
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex lock;
  const auto work = [&] {
    for (std::size_t i; !failed && (i = next++) < ACount;) {
      try {
        AWork(i);
      } catch (...) {
        const std::lock_guard<std::mutex> guard(lock);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running do the rest
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace host::core