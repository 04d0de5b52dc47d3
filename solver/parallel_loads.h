#pragma once
// Device evaluation on several threads. A load pass of a family with many nonlinear
// instances evaluates them on a pool of worker threads and the calling thread together;
// each instance writes only its own record, its own charge states and its own output,
// and the family then adds the outputs into the matrix and the right-hand side on the
// calling thread, instance by instance in list order. The sums are therefore the same to
// the bit for any number of threads.
//
// Small passes stay on the calling thread: waking the workers costs more than they give.
// On a machine whose processors are busy with other work a worker that loses its
// processor holds up the whole pass: the default count leaves out the busy processors, and
// unless the count is set each family also times its passes and keeps to the number of
// threads that has served it best.
#include <cstdint>

namespace qv {

// Threads a load pass may use, the calling thread included: the count set with
// SetLoadThreadCount, else the QUASIVOLT_THREADS environment variable when it holds
// 1 .. 64, else the processors the process may run on (at most 64) less the threads of
// other work runnable when the program starts its first pass.
int LoadThreadCount();
// Sets the count for the passes that follow, which then use exactly that many threads
// wherever the pass is large enough (tests run a circuit with several counts); 0 goes
// back to the default.
void SetLoadThreadCount(int threads);
// The count QUASIVOLT_THREADS sets (1 .. 64); 0 when it sets none.
int LoadThreadCountFromEnvironment();

// True when `count` items of `cost` each (in units of one level-1 MOSFET evaluation) are
// worth threads: more than one thread is allowed and the pass is large enough.
bool WorthThreads(int count, double cost);

// True when a pass too short to pay for the workers' waiting may still use them: the
// count is set (tests, QUASIVOLT_THREADS), or the workers are awake because a device pass
// ran on them a moment ago. Workers kept awake for such a pass alone spin between time
// points while the calling thread solves: a 10,000-section RC ladder whose error estimate
// kept them so took 2.3 times the processor time of one thread for 8 % less wall time.
bool LoadWorkersAwake();

// The number of threads one family's passes use: a count that is set (the environment
// variable or SetLoadThreadCount) is used as it is; otherwise each candidate (1, 2, 4 ...
// up to the machine's processors) is timed now and then, over a few passes in a row, and
// the one of least cost so far is used for all the family's passes. More threads are
// taken only where they shorten the passes clearly and the processor time they add (all
// threads, the workers' spin between passes included) is no more than the wall time they
// save: a thread that shortens a pass by a tenth while adding its own time for the whole
// pass does not pay (a user running a second simulation, or a laptop on battery, pays
// for it). Passes of different kinds (the first Newton iteration of a time point costs
// more than the later ones) are timed apart and weighed by how often they come.
class ThreadChoice {
 public:
  static constexpr int kPassKinds = 3;
  // Threads for a pass of `count` items of `cost` each, of kind 0 .. kPassKinds - 1.
  int Choose(int count, double cost, int kind = 0);
  // The timed choice among the candidates up to `most` threads (what Choose makes of a pass
  // large enough for threads when the count is not set).
  int Pick(int most, int kind);
  // The pass just made with `threads` took `nanoseconds` of wall time and
  // `cpuNanoseconds` of processor time (PassProcessorNanoseconds; negative: not measured)
  // for `count`
  // items; `setUp`: it also set up its threads' work (gathered its instances, made its
  // assembly plan).
  void Record(int threads, std::int64_t nanoseconds, std::int64_t cpuNanoseconds, int count, bool setUp = false,
              int kind = 0);
  // Keeps the family's passes on one thread unless the count is set: for a family whose
  // passes on threads cost more than they give wherever they were measured, so that the
  // timing of other counts costs neither their passes nor their memory.
  void KeepToOneThreadUnlessSet() { oneUnlessSet_ = true; }
  // The count chosen for the family's passes (1 until a candidate with more threads has
  // shown a clear gain), whatever another count's timing passes take meanwhile.
  int Chosen() const;

 private:
  static constexpr int kCandidates = 7;  // 1, 2, 4, ... 64
  // Running means per kind of pass (0: not timed yet) and how often each kind came.
  double nanosecondsPerItem_[kPassKinds][kCandidates] = {};
  // Running mean of each candidate's processor time over its wall time (0: not measured).
  double processorShare_[kCandidates] = {};
  std::int64_t kindPasses_[kPassKinds] = {};
  int keptPasses_[kCandidates] = {};  // passes kept as times, per candidate
  int kindSamples_[kPassKinds][kCandidates] = {};  // passes recorded, per kind and candidate
  // The candidate of least weighed time among the first n (fewer threads unless more
  // are clearly faster).
  int Best(int n) const;

  bool oneUnlessSet_ = false;  // KeepToOneThreadUnlessSet
  int most_ = 1;           // the largest candidate of the last choice
  int sinceExplore_ = 0;   // passes since the last exploration began
  int exploreEvery_ = 128; // passes between explorations
  int exploredFrom_ = -1;  // the best candidate when the running exploration began
  int lastBest_ = 0;       // the best candidate of the last pass
  int explore_ = 0;        // the candidate the last exploring passes timed
  int timing_ = -1;        // the candidate being timed, -1 none
  int timingPasses_ = 0;   // its passes timed so far
  int passes_ = 0;         // passes chosen so far
  int setUpPasses_ = 0;    // its passes that set something up so far
};

// Items per chunk for a pass of `count` items of `cost` each on `threads` threads: about
// four chunks a thread, each of at least 32 and at most 1024 units of work (as far as the
// count allows). Few chunks leave few places where instances next to each other in the
// list, whose records, states and shared matrix elements lie on common cache lines, fall
// to different threads; several a thread leave another thread chunks to take over from
// one that is slower or held up, and the cap keeps that so for large circuits. With two a
// thread the calling thread of the BSIM3 ring's passes waited for the worker's last
// chunk (a quarter of the pass) a tenth of the run: its passes on two threads took 0.55
// us an instance, with four 0.49 (medians of 14 alternating runs, load 6).
int LoadChunkGrain(int count, double cost, int threads);

// Runs run(context, begin, end) over [0, count) in chunks of at most `grain` items, on
// `threads` threads (the calling thread and threads - 1 workers), each item exactly once;
// returns when every chunk has run. With one thread, it runs [0, count) on the calling
// thread. `anotherFollows`: the caller runs another job on the threads right after this
// one, with only a short part of its own between (the workers then wait for it awake).
void RunInChunks(int threads, int count, int grain, void* context,
                 void (*run)(void* context, int begin, int end), bool anotherFollows = false);

// body(i) for every i in [0, count), in chunks as above.
template <class Body>
void ParallelForEach(int threads, int count, int grain, Body& body) {
  RunInChunks(threads, count, grain, &body, [](void* context, int begin, int end) {
    Body& work = *static_cast<Body*>(context);
    for (int i = begin; i < end; ++i) work(i);
  });
}

// A monotonic clock in nanoseconds (for the timing of passes).
std::int64_t LoadClockNanoseconds();
// The time the pool's workers have spent awake so far (working, or spinning while they
// wait for the next job), all workers together, in nanoseconds: their processor time
// (more, where the system took a processor from one meanwhile), read without a system
// call. The process's processor clock does not serve: the kernel brings a running
// thread's figure up to date only at a scheduler tick or switch, so a worker still
// spinning at the end of a pass had most of its share left out.
std::int64_t WorkerBusyNanoseconds();
// The processor time of a pass on the calling thread that took `wall` nanoseconds while
// the workers' busy time went from `busyBefore` to now: the calling thread's wall time
// (it works or waits for the workers all the while) and the workers' time.
inline std::int64_t PassProcessorNanoseconds(std::int64_t wall, std::int64_t busyBefore) {
  return wall + (WorkerBusyNanoseconds() - busyBefore);
}

}  // namespace qv
