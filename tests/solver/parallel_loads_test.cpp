// The chunked runs of the device loads' worker pool: every item runs once whatever the
// number of threads and chunks, the floating-point flags a worker's items raise reach the
// calling thread as if the items had run there, and the choice of threads follows a set
// count and keeps small passes on one thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <thread>
#include <vector>

#include "solver/parallel_loads.h"

namespace qv {
namespace {

struct ThreadCountGuard {
  ~ThreadCountGuard() { SetLoadThreadCount(0); }
};

TEST(ParallelLoads, EveryItemRunsExactlyOnceForAnyThreadsAndChunks) {
  ThreadCountGuard guard;
  for (int threads : {1, 2, 3, 8}) {
    SetLoadThreadCount(threads);
    for (int count : {0, 1, 7, 64, 1000}) {
      for (int grain : {1, 5, 64, 2000}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        auto body = [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); };
        ParallelForEach(threads, count, grain, body);
        for (int i = 0; i < count; ++i)
          ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
              << "item " << i << " of " << count << ", grain " << grain << ", " << threads << " threads";
      }
    }
  }
}

// Passes of few chunks and of many follow each other at once: a worker still looking at
// the finished claims of a small pass must never take a chunk of the next, larger pass
// (it would run an item twice, or count one the calling thread then misses).
TEST(ParallelLoads, BackToBackPassesOfDifferentSizesRunEachItemOnce) {
  ThreadCountGuard guard;
  constexpr int kLarge = 48;
  std::vector<std::atomic<int>> runs(kLarge);
  for (int pass = 0; pass < 40000; ++pass) {
    const int count = pass % 2 ? kLarge : 2;
    const int threads = pass % 3 == 0 ? 8 : 3;
    for (int i = 0; i < count; ++i) runs[static_cast<std::size_t>(i)].store(0, std::memory_order_relaxed);
    auto body = [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1, std::memory_order_relaxed); };
    ParallelForEach(threads, count, 1, body);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "item " << i << " of pass " << pass;
  }
}

// Workers take part: while the calling thread holds its first chunk, another thread
// takes the others.
TEST(ParallelLoads, WorkersTakeChunks) {
  ThreadCountGuard guard;
  SetLoadThreadCount(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> workerRan{false};
  auto body = [&](int) {
    if (std::this_thread::get_id() != caller) {
      workerRan = true;
      return;
    }
    // A busy machine may take a while to give a worker a processor.
    for (int waited = 0; !workerRan && waited < 20000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ParallelForEach(4, 64, 1, body);
  EXPECT_TRUE(workerRan);
}

// An item that overflows on a worker raises the flag on the calling thread.
TEST(ParallelLoads, FloatingPointFlagsOfWorkersReachTheCallingThread) {
  ThreadCountGuard guard;
  SetLoadThreadCount(4);
  std::feclearexcept(FE_ALL_EXCEPT);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> raisedOnWorker{false};
  volatile double big = 1e300;
  auto body = [&](int) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (std::this_thread::get_id() != caller && !raisedOnWorker.exchange(true)) {
      volatile double x = big * big;
      (void)x;
    }
  };
  ParallelForEach(4, 400, 1, body);
  if (!raisedOnWorker.load()) GTEST_SKIP() << "no worker took a chunk";
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(ParallelLoads, TheChoiceKeepsSmallPassesOnOneThreadAndASetCountAsItIs) {
  ThreadCountGuard guard;
  SetLoadThreadCount(6);
  ThreadChoice choice;
  EXPECT_EQ(choice.Choose(10, 1.0), 1);  // a handful of level-1 instances
  EXPECT_EQ(choice.Choose(1000, 1.0), 6);
  SetLoadThreadCount(1);
  EXPECT_EQ(choice.Choose(1000, 5.0), 1);
}

}  // namespace
}  // namespace qv
