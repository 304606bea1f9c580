// Independent work on a bounded pool of threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/core/Parallel.h"
#include "host/core/App.h"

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
  host::AppSys().SetSetting(host::settings::Threads, "3");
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
  host::AppSys().SetSetting(host::settings::Threads, "");
  EXPECT_GE(seen.size(), 2u);
  EXPECT_LE(seen.size(), 4u);
}

TEST(Parallel, TheSettingBoundsTheThreads) {
  const struct {
    const char* Setting;
    bool Default;
    int Threads;
  } cases[] = {{"1", false, 1}, {"3", false, 3}, {"64", false, 64}, {"", true, 0},
               {"0", true, 0},  {"-2", true, 0}, {"4x", true, 0},   {"many", true, 0}};
  for (const auto& c : cases) {
    host::AppSys().SetSetting(host::settings::Threads, c.Setting);
    const int got = host::WorkerThreads();
    if (c.Default) {
      EXPECT_GE(got, 1) << c.Setting;
      EXPECT_LE(got, host::MaxWorkerThreads) << c.Setting;
    } else {
      EXPECT_EQ(got, c.Threads) << c.Setting;
    }
  }
  host::AppSys().SetSetting(host::settings::Threads, "");
}

}  // namespace
