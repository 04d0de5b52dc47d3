// The chunked runs of the device loads' worker pool: every item runs once whatever the
// number of threads and chunks, the floating-point flags a worker's items raise reach the
// calling thread as if the items had run there, and the choice of threads follows a set
// count and keeps small passes on one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <map>
#include <mutex>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <time.h>

#include "core/state_registry.h"
#include "solver/element_handles.h"
#include "solver/integration.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/parallel_loads.h"
#include "solver/stamp_assembly.h"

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

// Workers that went to sleep after a pass wake for the next pass, take part in it and run
// each item once, round after round of sleeping and waking (the pool notifies only when
// it counts a sleeper).
TEST(ParallelLoads, WorkersAsleepAfterAPauseTakePartInTheNextPass) {
  if (LoadThreadCountFromEnvironment()) GTEST_SKIP() << "QUASIVOLT_THREADS sets the count";
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 5; ++round) {
    const auto guardEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LoadWorkersAwake() && std::chrono::steady_clock::now() < guardEnd) std::this_thread::yield();
    ASSERT_FALSE(LoadWorkersAwake()) << "round " << round;
    std::vector<std::atomic<int>> runs(48);
    std::atomic<bool> workerRan{false};
    auto body = [&](int i) {
      runs[static_cast<std::size_t>(i)].fetch_add(1);
      if (std::this_thread::get_id() != caller) {
        workerRan = true;
        return;
      }
      for (int waited = 0; !workerRan && waited < 20000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ParallelForEach(3, 48, 1, body);
    EXPECT_TRUE(workerRan) << "round " << round;
    for (int i = 0; i < 48; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "item " << i;
  }
}

// Workers with nothing to do sleep within microseconds: from a pass's end until all are
// asleep they take next to no processor time (workers that spun and yielded for a
// millisecond after each pass took 1 to 2 ms of it each time). Each worker's own clock is
// read (the kernel brings a running thread's figure up to date for its own clock, where the
// whole process's lags by up to a scheduler tick), and the wait is for the event, the
// workers counting themselves asleep.
std::int64_t ThreadClockNanoseconds(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
TEST(ParallelLoads, IdleWorkersTakeNoProcessorTime) {
  if (LoadThreadCountFromEnvironment()) GTEST_SKIP() << "QUASIVOLT_THREADS sets the count";
  ThreadCountGuard guard;
  constexpr int kWorkers = 3;
  // A first pass whose items wait until every worker has run one (a worker may take the
  // calling thread's items): each worker's processor clock is taken there.
  std::mutex mutex;
  std::map<std::thread::id, clockid_t> clocks;
  const std::thread::id caller = std::this_thread::get_id();
  auto meet = [&](int) {
    if (std::this_thread::get_id() != caller) {
      clockid_t clock{};
      ASSERT_EQ(::pthread_getcpuclockid(::pthread_self(), &clock), 0);
      std::lock_guard<std::mutex> lock(mutex);
      clocks.emplace(std::this_thread::get_id(), clock);
    }
    const auto guardEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (static_cast<int>(clocks.size()) == kWorkers) return;
      }
      if (std::chrono::steady_clock::now() > guardEnd) return;
      std::this_thread::yield();
    }
  };
  ParallelForEach(kWorkers + 1, 64, 1, meet);
  ASSERT_EQ(static_cast<int>(clocks.size()), kWorkers);
  auto workersTime = [&] {
    std::int64_t sum = 0;
    for (const auto& [id, clock] : clocks) sum += ThreadClockNanoseconds(clock);
    return sum;
  };
  std::vector<std::atomic<int>> runs(64);
  auto body = [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); };
  constexpr int kPauses = 40;
  std::vector<std::int64_t> workers;
  for (int round = 0; round < kPauses; ++round) {
    ParallelForEach(kWorkers + 1, 64, 1, body);
    const std::int64_t before = workersTime();
    const auto guardEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LoadWorkersAwake() && std::chrono::steady_clock::now() < guardEnd) std::this_thread::yield();
    ASSERT_FALSE(LoadWorkersAwake()) << "round " << round;
    workers.push_back(workersTime() - before);
  }
  // Going to sleep, the three workers take a few tens of microseconds (their spin, the
  // system call); spinning and yielding, a millisecond or more. The median leaves out a
  // round where the kernel ran a worker late.
  std::nth_element(workers.begin(), workers.begin() + kPauses / 2, workers.end());
  EXPECT_LT(workers[kPauses / 2], 300'000) << "median nanoseconds of the workers' processor time before sleeping";
}

// The error estimate joins the workers only while a device pass keeps them awake: once
// they sleep (microseconds after their last pass) it stays on the calling thread, unless
// the count is set.
TEST(ParallelLoads, SleepingWorkersAreNotAwakeForShortPasses) {
  if (LoadThreadCountFromEnvironment()) GTEST_SKIP() << "QUASIVOLT_THREADS sets the count";
  ThreadCountGuard guard;
  SetLoadThreadCount(3);
  EXPECT_TRUE(LoadWorkersAwake());
  std::vector<std::atomic<int>> runs(48);
  auto body = [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); };
  ParallelForEach(3, 48, 1, body);
  SetLoadThreadCount(0);
  bool asleep = false;
  for (int waited = 0; !asleep && waited < 5000; ++waited) {
    asleep = !LoadWorkersAwake();
    if (!asleep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(asleep);
}

// The chunks of a pass: about four a thread (so few places where neighbours in the list
// fall to different threads, and still some to take over from a slower one), none below
// 32 units of work unless the pass is smaller, none above 1024.
TEST(ParallelLoads, ChunksAreAboutFourAThreadWithinTheirWorkBounds) {
  struct Case {
    int count;
    double cost;
    int threads;
    int grain;
  };
  for (const Case& c : {Case{202, 5.0, 2, 26},      // the BSIM3 ring: 8 chunks
                        Case{202, 5.0, 3, 17},      // 12 chunks
                        Case{100, 4.0, 8, 8},       // 32 units at least: 13 chunks, not 32
                        Case{40, 5.0, 2, 6},        // 6 items (30 units) at least: 7 chunks, not 8
                        Case{20000, 1.0, 2, 1024},  // 1024 units at most: 20 chunks, not 8
                        Case{3, 1.0, 2, 32}}) {     // smaller than one chunk: one chunk
    EXPECT_EQ(LoadChunkGrain(c.count, c.cost, c.threads), c.grain)
        << c.count << " items of cost " << c.cost << " on " << c.threads << " threads";
  }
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

// Passes through a choice among up to `most` threads, each taking the time `time(threads,
// kind, n)` a item (pass n, its kind the n-th of `kinds`): the counts used, by number of
// threads, by all passes (`all`) and by the last `tail` ones.
struct ChoiceUse {
  std::map<int, int> all, tail;
};
// A pass's wall and processor nanoseconds an item; a processor time of 0 stands for
// workers that sleep when idle: a tenth more processor time for every thread beyond the
// first (their hand-over) than the pass's wall time on each.
struct PassTime {
  double wall;
  bool setUp = false;
  double processor = 0.0;
};
template <class Time>
ChoiceUse PassesThroughChoice(ThreadChoice& choice, int most, const std::vector<int>& kinds, int passes, int tail,
                              Time time) {
  ChoiceUse used;
  for (int n = 0; n < passes; ++n) {
    const int kind = kinds[static_cast<std::size_t>(n) % kinds.size()];
    const int threads = choice.Pick(most, kind);
    const PassTime t = time(threads, kind, n);
    const double processor = t.processor > 0.0 ? t.processor : t.wall * (1.0 + 0.1 * (threads - 1));
    constexpr int kItems = 1000;
    choice.Record(threads, static_cast<std::int64_t>(t.wall * kItems), static_cast<std::int64_t>(processor * kItems),
                  kItems, t.setUp, kind);
    ++used.all[threads];
    if (n >= passes - tail) ++used.tail[threads];
  }
  return used;
}

TEST(ParallelLoads, TheTimedChoiceKeepsTheFastestCountAndStillTimesTheOthers) {
  struct Case {
    const char* name;
    std::vector<int> kinds;
    // Nanoseconds an item for 1, 2 and 4 threads, by kind of pass.
    std::array<std::array<double, 3>, 2> perItem;
    int expected;
  };
  const Case cases[] = {
      {"four threads twice as fast", {0}, {{{1000, 700, 500}, {0, 0, 0}}}, 4},
      {"threads slower", {0}, {{{1000, 1100, 1300}, {0, 0, 0}}}, 1},
      {"a gain within the noise is no gain", {0}, {{{1000, 950, 900}, {0, 0, 0}}}, 1},
      // The costly first iteration gains much, the two cheaper ones lose a little.
      {"kinds weighed by how often they come", {0, 1, 1}, {{{2000, 1400, 700}, {300, 320, 340}}}, 4},
      {"cheap kinds that come often outweigh", {0, 1, 1, 1, 1, 1, 1, 1, 1},
       {{{1000, 800, 700}, {300, 400, 500}}}, 1},
  };
  auto index = [](int threads) { return threads == 1 ? 0 : threads == 2 ? 1 : 2; };
  for (const Case& c : cases) {
    ThreadChoice choice;
    const auto used = PassesThroughChoice(choice, 4, c.kinds, 3000, 1000, [&](int threads, int kind, int) {
      return PassTime{c.perItem[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index(threads))]};
    });
    // The chosen count carries nearly every pass; the others are timed now and then.
    EXPECT_GT(used.tail.count(c.expected) ? used.tail.at(c.expected) : 0, 900) << c.name;
    EXPECT_EQ(used.all.size(), 3u) << c.name;
  }
}

// Threads that shorten the passes but add more processor time than the wall time they
// save (workers that wait for their share, or whose evaluations slow down beside each
// other) stay unused; those that save more than they add are taken.
TEST(ParallelLoads, TheChoiceCountsTheProcessorTimeThreadsAdd) {
  struct Case {
    const char* name;
    std::array<double, 3> wall, processor;  // an item, for 1, 2 and 4 threads
    int expected;
  };
  const Case cases[] = {
      {"faster at the processor time of every thread", {1000, 700, 450}, {1000, 1400, 1800}, 1},
      {"faster at a little more processor time", {1000, 700, 450}, {1000, 1100, 1250}, 4},
      {"two threads pay, four do not", {1000, 560, 480}, {1000, 1080, 1900}, 2},
      // Workers that spin through the solves between passes: the processor time they add
      // is less than the wall time they save (wall and processor time summed, as once
      // chosen, came to 0.95 of one thread's and left them unused).
      {"spinning workers that save more wall time than they add", {1000, 600, 520}, {1000, 1300, 2100}, 2},
      {"a little wall time for much processor time", {1000, 800, 700}, {1000, 1500, 2600}, 1},
  };
  auto index = [](int threads) { return threads == 1 ? 0 : threads == 2 ? 1 : 2; };
  for (const Case& c : cases) {
    ThreadChoice choice;
    const auto used = PassesThroughChoice(choice, 4, {0}, 3000, 1000, [&](int threads, int, int) {
      const std::size_t i = static_cast<std::size_t>(index(threads));
      return PassTime{c.wall[i], false, c.processor[i]};
    });
    EXPECT_GT(used.tail.count(c.expected) ? used.tail.at(c.expected) : 0, 900) << c.name;
  }
}

// The workers' time awake is counted as their processor time, without a system call: a
// worker that works 5 ms adds at least that much, and its spin while it waits for a job
// that is said to follow (and never comes) ends, the worker asleep.
TEST(ParallelLoads, WorkersCountTheirTimeAwakeAndSleepAfterASpinThatIsNotAnswered) {
  if (LoadThreadCountFromEnvironment()) GTEST_SKIP() << "QUASIVOLT_THREADS sets the count";
  ThreadCountGuard guard;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> workerRan{false};
  struct Context {
    std::thread::id caller;
    std::atomic<bool>* workerRan;
  } context{caller, &workerRan};
  const std::int64_t before = WorkerBusyNanoseconds();
  RunInChunks(
      2, 2, 1, &context,
      [](void* c, int, int) {
        const Context& x = *static_cast<const Context*>(c);
        if (std::this_thread::get_id() == x.caller) {
          // The calling thread leaves the other item to the worker, as far as it can.
          const auto guardEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!x.workerRan->load() && std::chrono::steady_clock::now() < guardEnd) std::this_thread::yield();
          return;
        }
        x.workerRan->store(true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        while (std::chrono::steady_clock::now() < end) {
        }
      },
      true);
  if (!workerRan.load()) GTEST_SKIP() << "no worker took a chunk";
  EXPECT_GE(WorkerBusyNanoseconds() - before, 5'000'000);
  const auto guardEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (LoadWorkersAwake() && std::chrono::steady_clock::now() < guardEnd) std::this_thread::yield();
  EXPECT_FALSE(LoadWorkersAwake());
}

// A family kept to one thread takes one whatever the machine allows and however large its
// passes, unless the count is set.
TEST(ParallelLoads, AChoiceKeptToOneThreadTakesMoreOnlyWhereTheCountIsSet) {
  ThreadCountGuard guard;
  ThreadChoice choice;
  choice.KeepToOneThreadUnlessSet();
  SetLoadThreadCount(0);
  int most = 0;
  for (int n = 0; n < 200; ++n) most = std::max(most, choice.Choose(100000, 1.0, n % 3));
  EXPECT_EQ(most, 1);
  SetLoadThreadCount(6);
  EXPECT_EQ(choice.Choose(100000, 1.0), 6);
}

// The chosen count (what a family keeps its assembly plans for) stays one thread while
// the other counts are first timed, even on the passes that run on them, and is the count
// that won once they have been; a set count is chosen as it is.
TEST(ParallelLoads, TheChosenCountIsOneUntilMoreThreadsHaveWon) {
  ThreadChoice choice;
  bool oneWhileTiming = true;
  PassesThroughChoice(choice, 4, {0}, 20, 0, [&](int threads, int, int) {
    oneWhileTiming = oneWhileTiming && choice.Chosen() == 1;
    return PassTime{threads == 4 ? 400.0 : 1000.0, false, threads == 4 ? 450.0 : 1000.0};
  });
  EXPECT_TRUE(oneWhileTiming);
  PassesThroughChoice(choice, 4, {0}, 200, 0, [&](int threads, int, int) {
    return PassTime{threads == 4 ? 400.0 : 1000.0, false, threads == 4 ? 450.0 : 1000.0};
  });
  EXPECT_EQ(choice.Chosen(), 4);
  ThreadCountGuard guard;
  SetLoadThreadCount(6);
  EXPECT_EQ(ThreadChoice().Chosen(), 6);
}

TEST(ParallelLoads, ExplorationsComeLaterWhileTheyChangeNothingAndSoonAgainWhenTheyDo) {
  // One thread is fastest for the first 20,000 passes, four threads from then on.
  ThreadChoice choice;
  const auto used = PassesThroughChoice(choice, 4, {0}, 40000, 20000, [](int threads, int, int n) {
    const double perItem = n < 20000 ? (threads == 1 ? 500 : threads == 2 ? 800 : 1000)
                                     : (threads == 1 ? 1000 : threads == 2 ? 700 : 400);
    return PassTime{perItem};
  });
  // While nothing changes, a few hundred passes of 20,000 go to timing other counts.
  EXPECT_LT(used.all.at(2) + used.all.at(4) - used.tail.at(2) - used.tail.at(4), 400);
  // After the change four threads take over within the longest interval.
  EXPECT_GT(used.tail.at(4), 20000 - 4096 - 400);
}

// One slow pass of the chosen count (the first of a new kind of pass, or one that other
// work held up) does not turn the choice: the first pass of a kind is not kept, and a
// pass moves the mean by at most a factor of two. A first transient pass on two threads
// 5 times as slow as the later ones used to leave the rest of the run on one thread.
TEST(ParallelLoads, OneSlowPassDoesNotTurnTheChoice) {
  ThreadChoice choice;
  auto pass = [&](int kind, double twoThreadsPerItem) {
    const int threads = choice.Pick(2, kind);
    const double wall = threads == 1 ? 1000 : twoThreadsPerItem;
    const double processor = threads == 1 ? wall : 2.2 * wall;
    constexpr int kItems = 1000;
    choice.Record(threads, static_cast<std::int64_t>(wall * kItems), static_cast<std::int64_t>(processor * kItems),
                  kItems, false, kind);
    return threads;
  };
  for (int n = 0; n < 600; ++n) pass(n % 2, 500);
  ASSERT_EQ(choice.Chosen(), 2);
  // A kind seen first now, its first pass slow; then one pass of a known kind held up.
  EXPECT_EQ(pass(2, 5000), 2);
  for (int n = 0; n < 20; ++n) pass(2, 500);
  EXPECT_EQ(choice.Chosen(), 2);
  int passesOnTwo = 0;
  pass(0, 10000);
  for (int n = 0; n < 100; ++n) passesOnTwo += pass(n % 3, 500) == 2;
  EXPECT_EQ(choice.Chosen(), 2);
  EXPECT_GT(passesOnTwo, 90);
}

TEST(ParallelLoads, PassesThatSetUpOrWarmUpACountAreNotItsTime) {
  // Each count's first passes (workers woken, records moved between caches) and any pass
  // that makes its plan take fifty times as long: four threads still win.
  ThreadChoice choice;
  int last = 0, run = 0;
  const auto used = PassesThroughChoice(choice, 4, {0}, 3000, 1000, [&](int threads, int, int) {
    run = threads == last ? run + 1 : 0;
    last = threads;
    const double perItem = threads == 1 ? 1000 : threads == 2 ? 700 : 500;
    const bool setUp = threads > 1 && run == 0;
    return PassTime{run < 2 ? 50 * perItem : perItem, setUp};
  });
  EXPECT_GT(used.tail.count(4) ? used.tail.at(4) : 0, 900);
}

// A family's kept matrix values: instances of varying value counts whose handles point
// into a few shared elements (an instance may add twice into one), values of mixed
// magnitudes so that the order of the additions shows in the sums.
struct AssemblyFixture {
  std::vector<double> elements;  // the matrix values
  ElementHandleList handles;
  std::vector<int> counts;
  std::vector<std::int64_t> offsets;  // of each instance's values in `values`
  std::vector<double> values;
  ElementHandle* after = nullptr;  // the handle after the family's

  AssemblyFixture(int instances, int elementCount, unsigned seed) : elements(static_cast<std::size_t>(elementCount)) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> count(0, 12), element(0, elementCount - 1), exponent(-20, 20);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    auto value = [&] { return std::ldexp(mantissa(random), exponent(random)); };
    for (double& e : elements) e = value();
    for (int i = 0; i < instances; ++i) {
      counts.push_back(count(random));
      offsets.push_back(static_cast<std::int64_t>(values.size()));
      for (int k = 0; k < counts.back(); ++k) {
        values.push_back(value());
        handles.NewNode()->value = &elements[static_cast<std::size_t>(element(random))];
      }
    }
    after = handles.NewNode();  // the next kind's first element
    after->value = &elements[0];
  }
  // What the stamp cursor adds, one value after the other.
  std::vector<double> CursorSums() const {
    std::vector<double> sums = elements;
    const ElementHandle* cursor = handles.head();
    for (std::size_t i = 0; i < counts.size(); ++i)
      for (int k = 0; k < counts[i]; ++k, cursor = cursor->next)
        sums[static_cast<std::size_t>(cursor->value - elements.data())] += values[static_cast<std::size_t>(offsets[i] + k)];
    return sums;
  }
};

TEST(StampAssembly, SumsEqualTheCursorWalkToTheBitForAnyThreads) {
  ThreadCountGuard guard;
  for (int instances : {1, 5, 202, 3000}) {
    AssemblyFixture f(instances, std::max(3, instances / 2), static_cast<unsigned>(instances));
    const std::vector<double> before = f.elements;
    const std::vector<double> expected = f.CursorSums();
    for (int threads : {1, 2, 3, 8}) {
      for (int grain : {1, 6, 32}) {
        SetLoadThreadCount(threads);
        StampAssembly plan;
        ASSERT_TRUE(plan.Make(f.handles.serial(), f.handles.head(), f.values.data(), f.counts, f.offsets,
                              StampAssembly::Chunks{threads, grain}));
        EXPECT_EQ(plan.end(), f.after);
        for (int pass = 0; pass < 3; ++pass) {  // a plan serves pass after pass
          f.elements = before;
          plan.Add();
          ASSERT_EQ(std::memcmp(f.elements.data(), expected.data(), expected.size() * sizeof(double)), 0)
              << instances << " instances, " << threads << " threads, grain " << grain << ", pass " << pass;
        }
      }
    }
  }
}

// The fixture's sums do depend on the order of their additions: summing each element's
// values backwards changes some of them, so the comparison above tells the orders apart.
TEST(StampAssembly, FixtureSumsDependOnTheOrder) {
  AssemblyFixture f(202, 101, 202);
  std::vector<double> backwards = f.elements;
  std::vector<const ElementHandle*> order;
  for (const ElementHandle* h = f.handles.head(); h != f.after; h = h->next) order.push_back(h);
  std::vector<double> flat;
  for (std::size_t i = 0; i < f.counts.size(); ++i)
    for (int k = 0; k < f.counts[i]; ++k) flat.push_back(f.values[static_cast<std::size_t>(f.offsets[i] + k)]);
  for (std::size_t j = order.size(); j-- > 0;)
    backwards[static_cast<std::size_t>(order[j]->value - f.elements.data())] += flat[j];
  EXPECT_NE(std::memcmp(backwards.data(), f.CursorSums().data(), backwards.size() * sizeof(double)), 0);
}

TEST(StampAssembly, APlanFitsOnlyItsHandlesAndCounts) {
  AssemblyFixture f(50, 20, 7);
  StampAssembly plan;
  const StampAssembly::Chunks chunks{2, 6};
  ASSERT_TRUE(plan.Make(f.handles.serial(), f.handles.head(), f.values.data(), f.counts, f.offsets, chunks));
  EXPECT_TRUE(plan.Fits(f.handles.serial(), f.handles.head(), f.values.data(), f.counts, chunks));
  std::vector<int> other = f.counts;
  ++other[10];
  EXPECT_FALSE(plan.Fits(f.handles.serial(), f.handles.head(), f.values.data(), other, chunks));
  EXPECT_FALSE(plan.Fits(f.handles.serial(), f.handles.head(), f.values.data() + 1, f.counts, chunks));
  EXPECT_FALSE(plan.Fits(f.handles.serial(), f.handles.head(), f.values.data(), f.counts, StampAssembly::Chunks{3, 6}));
  const std::uint64_t serial = f.handles.serial();
  f.handles.Clear();  // a new set-up: the old handles are gone
  EXPECT_NE(f.handles.serial(), serial);
  EXPECT_FALSE(plan.Fits(f.handles.serial(), f.handles.head(), f.values.data(), f.counts, chunks));
}

TEST(StampAssembly, MoreValuesThanHandlesMakeNoPlan) {
  AssemblyFixture f(20, 10, 3);
  std::vector<int> counts = f.counts;
  counts.back() += 5;  // past the handle after the family's
  StampAssembly plan;
  EXPECT_FALSE(plan.Make(f.handles.serial(), f.handles.head(), f.values.data(), counts, f.offsets, {2, 1}));
  EXPECT_FALSE(plan.Fits(f.handles.serial(), f.handles.head(), f.values.data(), counts, {2, 1}));
}

// The step one state allows, as the error rule states it (the reference of the
// estimates over many states below).
double OneStateStep(int state, double bound, double trtol) {
  const SolverState& s = Solver();
  const SolverOptions& o = Options();
  const double* q = &s.g_chargeHistory[static_cast<std::size_t>(state)];
  const double* i = &s.g_currentHistory[static_cast<std::size_t>(state)];
  const int order = std::min(std::max(1, s.g_integrationOrder), 2);
  const double voltTol = o.ABSTOL + o.RELTOL * std::max(std::fabs(i[0]), std::fabs(i[1]));
  const double chargeTol = o.RELTOL * std::max({std::fabs(q[0]), std::fabs(q[1]), o.CHGTOL}) / s.g_timeStep;
  const double tol = std::max(voltTol, chargeTol);
  double diff[4], step[4];
  for (int k = 0; k <= order + 1; ++k) diff[k] = q[k];
  for (int k = 0; k <= order; ++k) step[k] = s.g_timeStepHistory[k];
  for (int j = order;;) {
    for (int k = 0; k <= j; ++k) diff[k] = (diff[k] - diff[k + 1]) / step[k];
    if (--j < 0) break;
    for (int k = 0; k <= j; ++k) step[k] = step[k + 1] + s.g_timeStepHistory[k];
  }
  const double trap[2] = {0.5, 0.08333333333};
  double del = trtol * tol / std::max(o.ABSTOL, trap[order - 1] * std::fabs(diff[0]));
  if (order == 2) del = std::sqrt(del);
  return std::min(bound, del * del);
}

// The truncation estimate of a large circuit runs on the threads: the same step as state
// by state, to the bit, for any number of threads (a NaN state and negative ratios among
// them).
TEST(ParallelTruncation, LargeEstimatesGiveTheStepOfEachStateForAnyThreads) {
  ThreadCountGuard guard;
  ResetAllState();
  constexpr int kBlocks = 12001, kStride = 7, kRun = 3;
  const int slots = 4 * kBlocks * kStride;
  Solver().g_chargeHistory.assign(static_cast<std::size_t>(slots), 0.0);
  Solver().g_currentHistory.assign(static_cast<std::size_t>(slots), 0.0);
  std::mt19937 random(58);
  std::uniform_real_distribution<double> unit(-0.5, 0.5);
  for (int k = 0; k < slots; ++k) {
    Solver().g_chargeHistory[static_cast<std::size_t>(k)] = unit(random) * 1e-12 * (k % 7 + 1);
    Solver().g_currentHistory[static_cast<std::size_t>(k)] = unit(random) * 1e-3;
  }
  Solver().g_chargeHistory[4 * 5001] = std::nan("");  // takes no part
  for (std::size_t k = 0; k < 4; ++k) Solver().g_timeStepHistory[k] = std::vector<double>{1e-9, 1.3e-9, 0.7e-9, 2e-9}[k];
  Solver().g_timeStep = 1e-9;
  Solver().g_integrationMethod = 1;
  for (int order : {1, 2})
    for (double trtol : {7.0, -2.0}) {
      Solver().g_integrationOrder = order;
      double wholeExpected = 1e20, blocksExpected = 1e20;
      for (int st = 0; st < kBlocks * kStride; ++st) wholeExpected = OneStateStep(4 * st, wholeExpected, trtol);
      for (int n = 0; n < kBlocks; ++n)
        for (int k = 0; k < kRun; ++k) blocksExpected = OneStateStep(4 * (n * kStride + k), blocksExpected, trtol);
      for (int threads : {1, 2, 3, 8}) {
        SetLoadThreadCount(threads);
        EXPECT_EQ(TruncationErrorBound(0, slots, 1e20, trtol), wholeExpected)
            << "order " << order << " trtol " << trtol << ", " << threads << " threads";
        EXPECT_EQ(TruncationErrorBlocks(0, kRun, kStride, kBlocks, 1e20, trtol), blocksExpected)
            << "order " << order << " trtol " << trtol << ", " << threads << " threads";
      }
    }
  ResetAllState();
}

}  // namespace
}  // namespace qv
