#include "solver/parallel_loads.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr int kMaxThreads = 64;
// A pass below this many units of work (one level-1 MOSFET evaluation each) stays on the
// calling thread: waking and collecting the workers costs about as much.
constexpr double kMinParallelWork = 160.0;
// How a worker waits for the next pass: it spins, then sleeps until a job wakes it. A
// wake costs the calling thread a system call (about 5 us on a virtual machine) and the
// worker starts a few microseconds later on a processor whose caches other work has
// used meanwhile: on the 101-stage BSIM3 ring, whose passes come every 30 to 40 us (a
// solve between), two threads that slept between passes took 0.95 of one thread's wall
// time for 1.6 times its processor time; spinning through the solves, 0.68 for 1.3.
// So a worker spins through the gaps between jobs while most gaps are short enough to
// be bridged (kMostSpinTime), and otherwise only kSpinTime: either way a worker with
// nothing to do sleeps within kMostSpinTime, and the spin is counted as the workers'
// processor time (WorkerBusyNanoseconds), which the choice of threads weighs.
constexpr std::int64_t kSpinTime = 5'000;
constexpr std::int64_t kMostSpinTime = 60'000;
// How long a worker spins after a job whose caller said another follows at once (the
// matrix additions after the evaluations of a pass): only the calling thread's short
// serial part lies between. The bound only guards against a caller that does not keep
// its word.
constexpr std::int64_t kFollowSpinTime = 100'000;
// A gap between jobs longer than this begins a new series (parallel_loads.h).
constexpr std::int64_t kNewSeriesGap = 10'000'000;
// How long a sleeping worker waits before it looks at the generation again by itself.
constexpr long kSleepRecheckNanoseconds = 50'000'000;

// The futex word of an atomic 32-bit value (same size and representation).
std::uint32_t* FutexWord(std::atomic<std::uint32_t>& a) { return reinterpret_cast<std::uint32_t*>(&a); }
// Worker w sleeps under bit w (mod 32) of the word's wake mask: a job wakes the workers it
// needs, and the others sleep on.
std::uint32_t WorkerBit(int worker) { return 1u << (worker % 32); }
// Sleeps while *word holds `expected`, as worker `worker` (at most `nanoseconds`; a wake of
// its bit or a changed word returns at once).
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, int worker, long nanoseconds) {
  timespec until{};
  ::clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_nsec += nanoseconds;
  until.tv_sec += until.tv_nsec / 1'000'000'000;
  until.tv_nsec %= 1'000'000'000;
  ::syscall(SYS_futex, FutexWord(word), FUTEX_WAIT_BITSET_PRIVATE, expected, &until, nullptr, WorkerBit(worker));
}
// Wakes the workers of `bits` asleep on the word.
void FutexWake(std::atomic<std::uint32_t>& word, std::uint32_t bits) {
  ::syscall(SYS_futex, FutexWord(word), FUTEX_WAKE_BITSET_PRIVATE, 0x7fffffff, nullptr, nullptr, bits);
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The threads other work keeps running now: the kernel's count of runnable threads
// (/proc/loadavg's fourth field, this reader among them) less this one; where that cannot
// be read, the load average of the last minute.
int BusyProcessors() {
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    double averages[3];
    int runnable = 0, total = 0;
    const int got = std::fscanf(file, "%lf %lf %lf %d/%d", &averages[0], &averages[1], &averages[2], &runnable, &total);
    std::fclose(file);
    if (got == 5 && runnable >= 1) return runnable - 1;
  }
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? static_cast<int>(std::lround(load[0])) : 0;
}

// The processors this process may use for its loads: those it may run on (taskset or a
// container narrows them; the machine's count would put several workers on one processor),
// less those that other work keeps busy (a worker without a processor of its own holds up
// every pass it takes part in). Busy is counted now, not over the last minute: the load
// average also counts the runs that have just ended, and a series of runs (a benchmark,
// a user's runs one after another) then left each the fewer threads the more came before.
// Read once, when the first pass asks.
int FreeProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  const int all = cores <= 0 ? 1 : std::min(cores, kMaxThreads);
  return std::clamp(all - BusyProcessors(), 1, all);
}

int DefaultThreads() {
  if (const int set = LoadThreadCountFromEnvironment()) return set;
  return FreeProcessors();
}

int g_requestedThreads = 0;  // 0: the default

}  // namespace

int LoadThreadCountFromEnvironment() {
  const char* text = std::getenv("QUASIVOLT_THREADS");
  if (!text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && n >= 1 && n <= kMaxThreads ? static_cast<int>(n) : 0;
}

namespace {

// True when the count is set (SetLoadThreadCount or the environment variable): then it is
// used as it is.
bool CountIsSet() {
  static const bool environment = LoadThreadCountFromEnvironment() != 0;
  return g_requestedThreads > 0 || environment;
}

// The pool: workers wait for a new job generation, claim chunks of it until none is
// left and count the chunks they finished. The claim word holds the generation in its
// high half and the next chunk in its low half, so a worker that wakes late for an old
// job can never take a chunk of a newer one.
class WorkerPool {
 public:
  ~WorkerPool() { Stop(); }

  // Some worker exists and is not asleep (a heuristic read: no ordering is needed).
  bool Awake() const {
    const int workers = workerCount_.load(std::memory_order_relaxed);
    return workers > 0 && sleepers_.load(std::memory_order_relaxed) < workers;
  }

  void Run(int workers, int count, int grain, void* context, void (*run)(void*, int, int), bool anotherFollows) {
    Start(workers);
    LearnGap();
    // The new generation's claims go in first, before any field of the job changes: a
    // worker still in Work() for the last job, holding a spent claim of that job, must fail
    // its exchange even if it already sees this job's larger chunk count (it would run a
    // chunk of this job with no one waiting for it, and count it as done). Every word a
    // job has ever used is renewed, so none still holds an older generation.
    const std::uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
    const int participants = workers + 1;
    usedClaims_ = std::max(usedClaims_, participants);
    for (int p = 0; p < usedClaims_; ++p)
      claims_[p].word.store(static_cast<std::uint64_t>(generation) << 32, std::memory_order_release);
    participants_.store(participants, std::memory_order_relaxed);
    context_ = context;
    run_ = run;
    count_ = count;
    grain_ = grain;
    anotherFollows_.store(anotherFollows, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    raised_.store(0, std::memory_order_relaxed);
    // Release: whoever reads this count also sees the claims above.
    chunks_.store((count + grain - 1) / grain, std::memory_order_release);
    // Sequentially consistent, as the sleepers' count that WakeSleepers reads next.
    generation_.store(generation, std::memory_order_seq_cst);
    WakeSleepers(workers);
    // The calling thread keeps its own floating-point flags: what its chunks raise stays.
    int finished = Work(generation, 0, false);
    // The chunks that workers claimed: wait for each to finish.
    for (int spins = 0, chunks = chunks_.load(std::memory_order_relaxed);
         done_.load(std::memory_order_acquire) + finished < chunks; ++spins) {
      if (spins < 4096) CpuRelax();
      else std::this_thread::yield();
    }
    // What the workers' chunks raised is raised here, as if they had run on this thread.
    if (const int raised = raised_.load(std::memory_order_relaxed)) std::feraiseexcept(raised);
    lastEnd_ = LoadClockNanoseconds();
    lastFollowed_ = anotherFollows;
  }

  std::int64_t BusyNanoseconds() const { return busyNanoseconds_.load(std::memory_order_acquire); }

 private:
  void Start(int workers) {
    if (static_cast<int>(threads_.size()) >= workers) return;
    // A new worker starts from the generation before the pass that starts it: reading it
    // in its own thread, it would often read the new pass's and sit that pass out.
    const std::uint32_t seen = generation_.load(std::memory_order_relaxed);
    while (static_cast<int>(threads_.size()) < workers) {
      const int index = static_cast<int>(threads_.size());
      threads_.emplace_back([this, index, seen] { Loop(index, seen); });
    }
    workerCount_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
  }

  void Stop() {
    if (threads_.empty()) return;
    stop_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_seq_cst);
    WakeSleepers(kMaxThreads);
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    workerCount_.store(0, std::memory_order_relaxed);
  }

  // The calling thread's part before a job: the gap since the last job (unless that one
  // said this one follows) counts towards the share of gaps a spin bridges, and that
  // share sets how long the workers spin after this job.
  void LearnGap() {
    if (lastEnd_ == 0 || lastFollowed_) return;
    const std::int64_t gap = LoadClockNanoseconds() - lastEnd_;
    // A gap as long as this begins a new series of jobs (the loads stayed on one thread
    // meanwhile, or the run changed): it tells nothing of the gaps within a series.
    if (gap > kNewSeriesGap) return;
    const bool bridged = gap <= kMostSpinTime;
    bridgedShare_ = 0.875 * bridgedShare_ + (bridged ? 0.125 : 0.0);
    spinTime_.store(bridgedShare_ >= 0.5 ? kMostSpinTime : kSpinTime, std::memory_order_relaxed);
  }

  void Loop(int index, std::uint32_t seen) {
    // Awake since `busySince`: the time is added to busyNanoseconds_ at the end of each
    // job and on going to sleep.
    std::int64_t busySince = LoadClockNanoseconds();
    for (;;) {
      std::uint32_t now = generation_.load(std::memory_order_acquire);
      if (now == seen) {
        const std::int64_t start = LoadClockNanoseconds();
        const std::int64_t spinTime = anotherFollows_.load(std::memory_order_relaxed)
                                          ? kFollowSpinTime
                                          : spinTime_.load(std::memory_order_relaxed);
        for (int spins = 0; (now = generation_.load(std::memory_order_acquire)) == seen; ++spins) {
          if (spins % 16 != 15 || LoadClockNanoseconds() - start < spinTime) {
            CpuRelax();
            continue;
          }
          // Asleep until the generation moves on. The count of sleepers goes up before the
          // test of the generation, both sequentially consistent: a waking side that reads
          // no sleeper has stored its generation first, and the test sees it; one that
          // reads a sleeper wakes the word after its store, and the kernel's wait sleeps
          // only while the word still holds the generation it was given. The wait still
          // looks again now and then by itself.
          busyNanoseconds_.fetch_add(LoadClockNanoseconds() - busySince, std::memory_order_relaxed);
          sleepers_.fetch_add(1, std::memory_order_seq_cst);
          while (generation_.load(std::memory_order_seq_cst) == seen)
            FutexWait(generation_, seen, index, kSleepRecheckNanoseconds);
          sleepers_.fetch_sub(1, std::memory_order_relaxed);
          busySince = LoadClockNanoseconds();
        }
      }
      seen = now;
      if (stop_.load(std::memory_order_acquire)) return;
      // A pass that asked for fewer workers leaves the others waiting.
      if (index + 1 >= participants_.load(std::memory_order_relaxed)) continue;
      const int finished = Work(seen, index + 1, true);
      // The busy time first: the calling thread that sees the chunks done sees it too.
      const std::int64_t end = LoadClockNanoseconds();
      busyNanoseconds_.fetch_add(end - busySince, std::memory_order_relaxed);
      busySince = end;
      if (finished) done_.fetch_add(finished, std::memory_order_release);
    }
  }

  // Wakes the first `workers` workers asleep on the generation (a new job's, or all at the
  // stop), called after the generation's change; those a job does not need sleep on. With
  // no worker asleep it does nothing: the system call is paid only for a sleeper.
  void WakeSleepers(int workers) {
    if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
    std::uint32_t bits = 0;
    for (int w = 0; w < workers && bits != ~0u; ++w) bits |= WorkerBit(w);
    FutexWake(generation_, bits);
  }

  // Claims and runs chunks of job `generation` until none is left; the number run.
  // Participant p (0: the calling thread, worker w: w + 1) owns chunks p, p + P, p + 2P
  // ... of the P participants and takes its own first, then what the others have left.
  // A pass of the same size and count of threads gives every participant the same items
  // as the pass before, so an instance's record and states stay in the cache of the
  // processor that evaluated it last time; the taking of leftovers keeps a participant
  // held up elsewhere from holding up the pass.
  int Work(std::uint32_t generation, int self, bool worker) {
    int finished = 0;
    const int participants = participants_.load(std::memory_order_relaxed);
    for (int step = 0; step < participants; ++step) {
      const int owner = (self + step) % participants;
      std::atomic<std::uint64_t>& word = claims_[owner].word;
      std::uint64_t claim = word.load(std::memory_order_acquire);
      for (;;) {
        if (static_cast<std::uint32_t>(claim >> 32) != generation) return finished;
        const int chunk = owner + static_cast<int>(claim & 0xFFFFFFFFu) * participants;
        // A worker late for an old job may read a newer job's count here; its exchange
        // then fails, since the newer job's claims were stored before its count.
        if (chunk >= chunks_.load(std::memory_order_acquire)) break;
        if (!word.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire))
          continue;
        const int begin = chunk * grain_;
        const int end = std::min(count_, begin + grain_);
        if (worker) std::feclearexcept(FE_ALL_EXCEPT);
        run_(context_, begin, end);
        if (worker)
          if (const int raised = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID))
            raised_.fetch_or(raised, std::memory_order_relaxed);
        ++finished;
        claim = word.load(std::memory_order_acquire);
      }
    }
    return finished;
  }

  // One claim word on a cache line of its own: the owner's claims do not slow the others'.
  struct alignas(64) ClaimWord {
    std::atomic<std::uint64_t> word{0};
  };

  std::vector<std::thread> threads_;
  std::atomic<int> sleepers_{0};  // workers in (or going into) the wait on the generation
  std::atomic<int> workerCount_{0};  // threads_.size(), for readers on other threads
  std::atomic<std::uint32_t> generation_{0};
  ClaimWord claims_[kMaxThreads];
  int usedClaims_ = 0;  // the words any job has used (the calling thread's count)
  std::atomic<int> done_{0};
  std::atomic<int> raised_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> anotherFollows_{false};  // the job's caller runs another one right after
  std::atomic<std::int64_t> spinTime_{kMostSpinTime};  // a worker's spin after a job (ns)
  std::atomic<std::int64_t> busyNanoseconds_{0};  // all workers' time awake so far
  // The calling thread's: when the last job ended, whether it said another follows, and
  // the running share of gaps between jobs short enough for a spin to bridge.
  std::int64_t lastEnd_ = 0;
  bool lastFollowed_ = false;
  // It starts at one: the first jobs of a series (a count being timed) are spun for
  // until their gaps show that they are too long.
  double bridgedShare_ = 1.0;
  std::atomic<int> participants_{0};
  void* context_ = nullptr;
  void (*run_)(void*, int, int) = nullptr;
  int count_ = 0, grain_ = 1;
  std::atomic<int> chunks_{0};
};

WorkerPool& Pool() {
  static WorkerPool pool;
  return pool;
}

}  // namespace

int LoadThreadCount() {
  static const int defaultThreads = DefaultThreads();
  return g_requestedThreads > 0 ? g_requestedThreads : defaultThreads;
}

void SetLoadThreadCount(int threads) { g_requestedThreads = std::clamp(threads, 0, kMaxThreads); }

bool WorthThreads(int count, double cost) { return LoadThreadCount() > 1 && count * cost >= kMinParallelWork; }

bool LoadWorkersAwake() {
  if (CountIsSet()) return true;
  return Pool().Awake();
}

std::int64_t LoadClockNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t WorkerBusyNanoseconds() { return Pool().BusyNanoseconds(); }

namespace {

// Candidate k of a machine that allows `most` threads: 1, 2, 4 ... and `most` last.
int CandidateThreads(int k, int most) { return std::min(1 << k, most); }
int CandidateCount(int most) {
  int n = 1;
  while ((1 << (n - 1)) < most) ++n;
  return n;
}
// Every kExploreEvery passes (up to kExploreEveryMost while the explorations change
// nothing) one times another candidate, over kTimedPasses passes in a row of which the
// first kWarmUpPasses are not kept.
constexpr int kExploreEvery = 128;
constexpr int kExploreEveryMost = 4096;
constexpr int kTimedPasses = 16;
constexpr int kWarmUpPasses = 4;
// Passes of a timed candidate that set something up before one is kept all the same.
constexpr int kMostSetUpPasses = 4;
// A candidate with more threads is taken when its wall time is below this share of the
// one with fewer (a gain inside the noise of the timing is no gain).
constexpr double kClearGain = 0.9;

}  // namespace

int ThreadChoice::Choose(int count, double cost, int kind) {
  if (!WorthThreads(count, cost)) return 1;
  const int most = LoadThreadCount();
  if (CountIsSet()) return most;
  if (oneUnlessSet_) return 1;
  return Pick(most, kind);
}

int ThreadChoice::Pick(int most, int kind) {
  ++passes_;
  most_ = std::max(most, 1);
  const int n = std::min(CandidateCount(most_), kCandidates);
  kind = std::clamp(kind, 0, kPassKinds - 1);
  ++kindPasses_[kind];
  ++sinceExplore_;
  if (timing_ >= n) timing_ = -1;
  if (timing_ < 0) {
    for (int k = 0; k < n && timing_ < 0; ++k)
      if (keptPasses_[k] == 0) timing_ = k;
    if (timing_ < 0) {
      const int best = Best(n);
      // An exploration that changed nothing makes the next one come later (each costs its
      // passes on another count and the workers' waiting after them); one that changed
      // the choice brings them back to the shortest interval, and so does a change the
      // chosen count's own passes show (the circuit's work has changed: the other counts'
      // times are old).
      if (exploredFrom_ >= 0) {
        exploreEvery_ = best == exploredFrom_ ? std::min(2 * exploreEvery_, kExploreEveryMost) : kExploreEvery;
        exploredFrom_ = -1;
      } else if (best != lastBest_) {
        exploreEvery_ = kExploreEvery;
      }
      lastBest_ = best;
      if (sinceExplore_ < exploreEvery_) return CandidateThreads(best, most_);
      sinceExplore_ = 0;
      exploredFrom_ = best;
      // The best is timed by its own passes all the while: the others take turns.
      explore_ = (explore_ + 1) % n;
      if (explore_ == best) explore_ = (explore_ + 1) % n;
      timing_ = explore_;
    }
    timingPasses_ = setUpPasses_ = 0;
  }
  return CandidateThreads(timing_, most_);
}

int ThreadChoice::Chosen() const { return CountIsSet() ? LoadThreadCount() : CandidateThreads(lastBest_, most_); }

int ThreadChoice::Best(int n) const {
  // A candidate's wall time and processor time (the wall time times its measured share),
  // each kind of pass weighed by how often it comes, over the kinds both candidates have
  // times for. More threads are taken where they shorten the passes clearly (a gain
  // inside the noise of the timing, large on a busy machine, is no gain) and add no more
  // processor time than the wall time they save: they take processors from other work,
  // and a user running a second simulation, or a laptop on battery, pays for them.
  struct Cost {
    double wall = 0.0, processor = 0.0;
  };
  auto cost = [this](int k, int other) {
    Cost sum;
    const double share = processorShare_[k] > 0.0 ? processorShare_[k] : static_cast<double>(k == 0 ? 1 : 1 << k);
    for (int c = 0; c < kPassKinds; ++c)
      if (nanosecondsPerItem_[c][k] > 0.0 && nanosecondsPerItem_[c][other] > 0.0) {
        const double wall = static_cast<double>(kindPasses_[c]) * nanosecondsPerItem_[c][k];
        sum.wall += wall;
        sum.processor += wall * share;
      }
    return sum;
  };
  int chosen = 0;
  for (int k = 1; k < n; ++k) {
    const Cost mine = cost(k, chosen), theirs = cost(chosen, k);
    if (mine.wall > 0.0 && mine.wall < kClearGain * theirs.wall &&
        mine.processor - theirs.processor <= theirs.wall - mine.wall)
      chosen = k;
  }
  return chosen;
}

void ThreadChoice::Record(int threads, std::int64_t nanoseconds, std::int64_t cpuNanoseconds, int count, bool setUp,
                          int kind) {
  if (count <= 0) return;
  const int n = std::min(CandidateCount(most_), kCandidates);
  kind = std::clamp(kind, 0, kPassKinds - 1);
  for (int k = 0; k < n; ++k) {
    if (CandidateThreads(k, most_) != threads) continue;
    if (k == timing_) {
      // The first passes of a timing are not kept: they wake the workers and move the
      // instances' records into their processors' caches, costs a count that stays chosen
      // does not pay; nor are passes kept that set up the count's work (the instances
      // gathered, the assembly plan made) unless they go on.
      if (setUp && ++setUpPasses_ < kMostSetUpPasses) return;
      if (++timingPasses_ >= kTimedPasses) timing_ = -1;
      if (timingPasses_ <= kWarmUpPasses) return;
    } else if (setUp) {
      return;
    }
    // A count's first pass of a kind is not kept either (the first pass of a transient
    // on two threads, 2.2 us an instance against 0.4 later, made the count lose for the
    // rest of the run: its explorations come seldom once they change nothing), and one
    // pass moves the mean by no more than a factor of two: a pass that another program
    // held up tells little of the next ones.
    if (++kindSamples_[kind][k] == 1) return;
    double& mean = nanosecondsPerItem_[kind][k];
    double x = std::max(1.0, static_cast<double>(nanoseconds) / count);
    if (mean > 0.0) x = std::clamp(x, 0.5 * mean, 2.0 * mean);
    mean = mean == 0.0 ? x : 0.875 * mean + 0.125 * x;
    if (cpuNanoseconds >= 0) {
      const double share =
          std::max(static_cast<double>(cpuNanoseconds), 1.0) / std::max(static_cast<double>(nanoseconds), 1.0);
      double& s = processorShare_[k];
      s = s == 0.0 ? share : 0.875 * s + 0.125 * share;
    }
    ++keptPasses_[k];
    return;
  }
}

int LoadChunkGrain(int count, double cost, int threads) {
  constexpr double kMinChunkWork = 32.0, kMaxChunkWork = 1024.0;
  constexpr int kChunksPerThread = 4;
  const double unit = std::max(cost, 1e-9);
  const int least = std::max(1, static_cast<int>(kMinChunkWork / unit));
  const int most = std::max(least, static_cast<int>(std::min(kMaxChunkWork / unit, 1e9)));
  const int share = kChunksPerThread * std::max(threads, 1);
  const int even = std::max(count, 0) / share + (std::max(count, 0) % share != 0);
  return std::clamp(even, least, most);
}

void RunInChunks(int threads, int count, int grain, void* context, void (*run)(void* context, int begin, int end),
                 bool anotherFollows) {
  if (count <= 0) return;
  grain = std::max(grain, 1);
  if (threads <= 1 || count <= grain) {
    run(context, 0, count);
    return;
  }
  const int chunks = (count + grain - 1) / grain;
  Pool().Run(std::min(threads, chunks) - 1, count, grain, context, run, anotherFollows);
}

}  // namespace qv
