// Independent work on a bounded pool of threads.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/App.h"
#include "host/core/Cpus.h"
#include "host/core/Operation.h"
#include "host/core/Parallel.h"
#include "host/core/WorkerPool.h"

namespace {

TEST(Parallel, EveryIndexRunsOnceOnAtMostTheThreadsGiven) {
  for (const int threads : {1, 2, 5}) {
    std::vector<std::atomic<int>> runs(1000);
    std::mutex lock;
    std::set<std::thread::id> seen;
    host::ParallelFor(runs.size(), threads, [&](std::size_t i) {
      ++runs[i];
      const std::lock_guard<std::mutex> guard(lock);
      seen.insert(std::this_thread::get_id());
    });
    for (const std::atomic<int>& r : runs) ASSERT_EQ(r.load(), 1) << threads << " threads";
    EXPECT_LE(seen.size(), static_cast<std::size_t>(threads));
    if (threads == 1) {
      EXPECT_EQ(*seen.begin(), std::this_thread::get_id());
    }
  }
  host::ParallelFor(0, 4, [](std::size_t) { FAIL() << "no work to do"; });
}

TEST(Parallel, AFailureIsRaisedAgainOnceEveryThreadHasStopped) {
  std::atomic<int> running{0}, started{0};
  std::atomic<bool> thrown{false};
  EXPECT_THROW(host::ParallelFor(10000, 4,
                                 [&](std::size_t i) {
                                   ++running;
                                   ++started;
                                   if (i == 3) {
                                     --running;
                                     thrown = true;
                                     throw std::runtime_error("piece 3");
                                   }
                                   // the pieces after the failing one start only once it
                                   // failed, and take a little time, so that skipping the
                                   // rest does not depend on how the threads are scheduled
                                   if (i > 3) {
                                     while (!thrown) std::this_thread::yield();
                                     std::this_thread::sleep_for(std::chrono::microseconds(50));
                                   }
                                   --running;
                                 }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0);
  EXPECT_LT(started.load(), 10000);  // the pieces after the failure are skipped
}

// The calling thread's own pieces run on it, in order, while the others run
// beside; every piece runs once, and a failure in either is raised again.
TEST(Parallel, OwnPiecesRunOnTheCallingThreadBesideTheOthers) {
  for (const int threads : {1, 3}) {
    std::vector<std::thread::id> ownThreads;
    std::vector<int> order;
    std::atomic<int> others{0};
    std::vector<std::function<void()>> own, work;
    for (int i = 0; i < 3; ++i)
      own.emplace_back([&, i] {
        ownThreads.push_back(std::this_thread::get_id());
        order.push_back(i);
      });
    for (int i = 0; i < 50; ++i) work.emplace_back([&] { ++others; });
    host::RunBeside(own, work, threads);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2})) << threads << " threads";
    for (const std::thread::id id : ownThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(others.load(), 50);
    for (const bool failOwn : {true, false}) {
      std::vector<std::function<void()>> failing = failOwn ? own : work;
      failing.emplace_back([] { throw std::runtime_error("piece"); });
      EXPECT_THROW(host::RunBeside(failOwn ? failing : own, failOwn ? work : failing, threads), std::runtime_error);
    }
  }
}

TEST(Parallel, CallsAtOnceShareTheBoundOfTheProcess) {
  // two calls at once, each asking for 3 threads with a bound of 3: the two
  // calling threads and at most 2 helpers between them
  host::SetWorkerThreads(3);
  std::mutex lock;
  std::set<std::thread::id> seen;
  std::atomic<int> started{0};
  const auto call = [&] {
    ++started;
    host::ParallelFor(400, 3, [&](std::size_t) {
      while (started < 2) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      const std::lock_guard<std::mutex> guard(lock);
      seen.insert(std::this_thread::get_id());
    });
  };
  std::thread other(call);
  call();
  other.join();
  host::SetWorkerThreads(0);
  EXPECT_GE(seen.size(), 2u);
  EXPECT_LE(seen.size(), 4u);
}

TEST(Parallel, TheChosenCountBoundsTheThreads) {
  const struct {
    int Chosen;
    int Threads;  // 0: the default
  } cases[] = {{1, 1}, {3, 3}, {64, 64}, {0, 0}, {-2, 0}};
  for (const auto& c : cases) {
    host::SetWorkerThreads(c.Chosen);
    const int got = host::WorkerThreads();
    if (c.Threads == 0) {
      EXPECT_EQ(got, std::min(host::AvailableCpus(), host::MaxWorkerThreads)) << c.Chosen;
    } else {
      EXPECT_EQ(got, c.Threads) << c.Chosen;
    }
    // an operation's own count comes first
    host::TOperation operation;
    operation.SetThreads(2);
    const host::TOperationScope scope(&operation);
    EXPECT_EQ(host::WorkerThreads(), 2);
  }
  host::SetWorkerThreads(0);
}

// The workers outlive the calls: many calls one after the other are helped
// by the threads the pool already has, not by new ones each time.
TEST(Parallel, TheWorkersAreKeptFromCallToCall) {
  host::SetWorkerThreads(3);
  std::mutex lock;
  std::set<std::thread::id> seen;
  const auto call = [&] {
    host::ParallelFor(64, 3, [&](std::size_t) {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      const std::lock_guard<std::mutex> guard(lock);
      seen.insert(std::this_thread::get_id());
    });
  };
  call();
  const std::size_t workers = host::TWorkerPool::Shared().Workers();
  for (int i = 0; i < 50; ++i) call();
  host::SetWorkerThreads(0);
  EXPECT_GE(workers, 2u);
  EXPECT_EQ(host::TWorkerPool::Shared().Workers(), workers);
  seen.erase(std::this_thread::get_id());
  EXPECT_LE(seen.size(), workers);
}

// A piece that makes a call of its own (a package's entries, each read in
// pieces) ends even when every worker is inside such a piece, and a failure
// deep inside reaches the outermost caller, not std::terminate.
TEST(Parallel, CallsInsidePiecesEndAndRaiseToTheCaller) {
  host::SetWorkerThreads(3);
  std::atomic<int> runs{0};
  host::ParallelFor(8, 3, [&](std::size_t) {
    host::ParallelFor(100, 3, [&](std::size_t) {
      std::this_thread::sleep_for(std::chrono::microseconds(10));
      ++runs;
    });
  });
  EXPECT_EQ(runs.load(), 800);
  EXPECT_THROW(host::ParallelFor(8, 3,
                                 [&](std::size_t i) {
                                   host::ParallelFor(20, 3, [&](std::size_t k) {
                                     if (i == 5 && k == 7) throw std::logic_error("deep");
                                   });
                                 }),
               std::logic_error);
  host::SetWorkerThreads(0);
}

// The pieces run within the operation of the thread that made the call:
// what they show lands in its messages, whichever thread ran them.
TEST(Parallel, PiecesRunWithinTheCallersOperation) {
  host::SetWorkerThreads(4);
  host::TOperation first, second;
  const auto call = [](host::TOperation& AOperation, const std::string& AName) {
    const host::TOperationScope scope(&AOperation);
    host::ParallelFor(200, 4, [&](std::size_t) { host::AppSys().ShowMsg(AName, host::TMsgKind::Warning); });
  };
  std::thread other(call, std::ref(second), "second");
  call(first, "first");
  other.join();
  host::SetWorkerThreads(0);
  for (const auto& [operation, name] : {std::pair{&first, "first"}, std::pair{&second, "second"}}) {
    const std::vector<host::TShownMessage> shown = operation->Messages();
    EXPECT_EQ(shown.size(), 200u) << name;
    for (const host::TShownMessage& m : shown) EXPECT_EQ(m.Text, name);
  }
}

// A child made by fork after parallel work in the parent (the batch's
// children after the parent's own checks) does parallel work of its own: it
// ends, with its results and a piece's failure, instead of waiting on the
// parent's workers, which it does not have. A watchdog alarm ends a child
// that hangs. The thread sanitizer does not follow threads started after a
// fork of a process with threads, so the test is left to the other builds.
TEST(Parallel, AForkedChildRunsParallelWorkOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "threads after a fork of a process with threads";
#else
  host::TOperation operation;
  operation.SetThreads(4);
  const host::TOperationScope scope(&operation);
  const auto sum = [] {
    std::atomic<std::size_t> total{0};
    host::ParallelFor(1000, 4, [&](std::size_t i) {
      std::this_thread::sleep_for(std::chrono::microseconds(5));
      total += i;
    });
    return total.load();
  };
  ASSERT_EQ(sum(), 499500u);
  ASSERT_GE(host::TWorkerPool::Shared().Workers(), 3u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the workers wait for work
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);
    int failures = 0;
    for (int round = 0; round < 3; ++round) {
      if (sum() != 499500u) ++failures;
      try {
        host::ParallelFor(100, 4, [](std::size_t i) {
          if (i == 57) throw std::runtime_error("piece 57");
        });
        ++failures;
      } catch (const std::runtime_error& e) {
        if (std::string(e.what()) != "piece 57") ++failures;
      }
    }
    if (host::TWorkerPool::Shared().Workers() < 1) ++failures;
    ::_exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "");
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_EQ(sum(), 499500u);  // and the parent's workers go on
#endif
}

TEST(Cpus, QuotasAndMasks) {
  const struct {
    const char* CpuMax;
    int Cpus;  // 0: no limit
  } cases[] = {{"max 100000", 0}, {"150000 100000", 2}, {"100000 100000", 1}, {"50000 100000", 1},
               {"400000 100000", 4}, {"200000 0", 0},   {"-1 100000", 0},   {"", 0},
               {"max", 0},          {"12x 100000", 0}};
  for (const auto& c : cases) {
    const std::optional<int> got = host::CpusOfCpuMax(c.CpuMax);
    EXPECT_EQ(got.value_or(0), c.Cpus) << c.CpuMax;
  }
  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  const int available = host::AvailableCpus();
  EXPECT_GE(available, 1);
  EXPECT_LE(available, CPU_COUNT(&mask));
  // a thread held to one CPU (as taskset does to a process) counts one
  std::size_t first = 0;
  while (!CPU_ISSET(first, &mask)) ++first;
  int held = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) held = host::AvailableCpus();
  }).join();
  EXPECT_EQ(held, 1);
}

}  // namespace
