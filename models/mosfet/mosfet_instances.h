#pragma once
// The walk of one MOSFET family's instances in a load pass: each instance is evaluated
// into an output of its own (its record, its charge states and the output are all it
// writes), and the outputs are added into the matrix and the right-hand side in list
// order. A pass large enough for several threads evaluates all instances first, spread
// over the threads, then adds the right-hand sides on the calling thread in list order
// and the matrix values on the threads, each thread a set of elements of its own, each
// element's values in list order (solver/stamp_assembly.h); a smaller pass adds each
// output right after its instance. The additions are the same either way.
#include <algorithm>
#include <vector>

#include "core/message_id.h"
#include "devices/device_list.h"
#include "solver/load_output.h"
#include "solver/parallel_loads.h"
#include "solver/run_counts.h"
#include "solver/solver_state.h"
#include "solver/stamp_assembly.h"

namespace qv {

template <class Record>
struct FamilyInstance {
  Record* record;
  int stateBase;  // the first state slot of the instance
};

// What a family keeps from pass to pass: the instances of the pass and their outputs
// (both keep their room, so only the first passes allocate), the plan of the matrix
// additions and its choice of threads, one for each kind of pass of a point: the first
// (predicted: every instance computed), the second and the later ones (where more
// instances are bypassed), whose costs differ.
template <class Record, class Output>
struct FamilyPass {
  std::vector<FamilyInstance<Record>> instances;
  std::vector<Output> outputs;
  std::vector<int> stampCounts;
  // The assembly plans of the last two chunkings: a family timing another count of
  // threads now and then goes back to its chosen count without making that plan again.
  StampAssembly assemblies[2];
  int lastAssembly = 0;
  // What `instances` was gathered for: the handles' serial (a new set-up renews it), the
  // list's first instance and its length.
  std::uint64_t instancesSerial = 0;
  const void* instancesHead = nullptr;
  int instancesCount = -1;
  // One choice for every pass of the family: passes on different counts of threads in
  // turn (by iteration, as once made) move the instances' records between processors'
  // caches, and a count timed that way never shows what it gives when kept.
  ThreadChoice choice;
  ThreadChoice& Choice() { return choice; }
};

// Adds the matrix values of a pass's outputs: on the threads through the plan made for
// these handles and outputs (made now when there is none), else through the cursor.
// True when a plan was made.
template <class Record, class Output>
bool AddFamilyStamps(FamilyPass<Record, Output>& pass, StampAssembly::Chunks chunks) {
  SolverState& s = Solver();
  ElementHandle* first = s.g_stampCursor;
  const std::uint64_t serial = s.g_elementHandles ? s.g_elementHandles->serial() : 0;
  const void* base = pass.outputs.data();
  int slot = pass.lastAssembly;
  if (serial != 0 && !pass.assemblies[slot].Fits(serial, first, base, pass.stampCounts, chunks)) slot = 1 - slot;
  StampAssembly& plan = pass.assemblies[slot];
  bool ready = serial != 0 && plan.Fits(serial, first, base, pass.stampCounts, chunks);
  bool made = false;
  if (!ready && serial != 0) {
    // Neither plan fits: the one used less recently gives way. The other stays only while
    // more threads are chosen (the chooser times another count now and then and goes
    // back): while one thread is chosen no plan serves the chosen count, and two plans of
    // timed counts side by side (a 10,000-transistor chain's about 1.1 MB each) only raise
    // the run's peak.
    slot = 1 - pass.lastAssembly;
    if (pass.choice.Chosen() <= 1) pass.assemblies[pass.lastAssembly].Release();
    StampAssembly& fresh = pass.assemblies[slot];
    std::vector<std::int64_t> offsets(pass.stampCounts.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
      offsets[i] = (reinterpret_cast<const char*>(pass.outputs[i].stamps) - static_cast<const char*>(base)) /
                   static_cast<std::int64_t>(sizeof(double));
    ready = made = fresh.Make(serial, first, base, pass.stampCounts, offsets, chunks);
  }
  if (ready) {
    pass.lastAssembly = slot;
    const StampAssembly& used = pass.assemblies[slot];
    used.Add();
    s.g_stampCursor = used.end();
    return made;
  }
  for (std::size_t i = 0; i < pass.stampCounts.size(); ++i) AddLoadOutputStamps(pass.outputs[i]);
  return false;
}

// Evaluates the kind's instances that `select` accepts (the state slots advancing by
// `statesPerInstance` for every instance of the list) and adds their values:
// evaluate(record, stateBase, out) puts them into `out`, a Direct sink (one thread: into
// the matrix at once) or an Output (several threads: kept and added afterwards, in list
// order); finish(record, out) then adds what the family adds itself (the power totals)
// and returns 0 or an error that ends the pass. `cost`: an instance's work in level-1
// evaluations.
template <class Record, class Output, class Direct, class Select, class Evaluate, class Finish>
MessageId LoadFamilyInstances(FamilyPass<Record, Output>& pass, DeviceKind kind, int firstState,
                              int statesPerInstance, double cost, Select select, Evaluate evaluate, Finish finish) {
  const int count = DeviceCount(kind);
  const bool timed = WorthThreads(count, cost);
  ThreadChoice& choice = pass.Choice();
  // The first Newton iteration of a time point costs more than the later ones.
  const int passKind = std::min(Solver().g_iterationCount, ThreadChoice::kPassKinds - 1);
  const int threads = timed ? choice.Choose(count, cost, passKind) : 1;
  const std::int64_t start = timed ? LoadClockNanoseconds() : 0;
  const std::int64_t busyStart = timed ? WorkerBusyNanoseconds() : 0;
  if (threads <= 1) {
    Direct out;
    int base = firstState;
    MessageId result = 0;
    for (Record* d : Devices<Record>(kind)) {
      const int b0 = base;
      base += statesPerInstance * kHistorySlots;
      if (!select(*d)) continue;
      out.Clear();
      out.device = d;
      evaluate(*d, b0, out);
      if ((result = finish(*d, out))) break;
    }
    out.Finish();
    if (timed && !result) {
      const std::int64_t wall = LoadClockNanoseconds() - start, cpu = PassProcessorNanoseconds(wall, busyStart);
      choice.Record(threads, wall, cpu, count, false, passKind);
      CountFamilyPassThreads(threads, wall, cpu, count);
    }
    return result;
  }
  // The instances of the pass: gathered again only after a new set-up (which any change
  // of the list or of an instance's family needs), so that the calling thread does not
  // read every record on every pass (a record's lines stay with the processor that
  // evaluates it).
  const std::uint64_t serial = Solver().g_elementHandles ? Solver().g_elementHandles->serial() : 0;
  const void* head = DeviceListOf(kind).head;
  const bool gathered =
      serial == 0 || serial != pass.instancesSerial || head != pass.instancesHead || count != pass.instancesCount;
  if (gathered) {
    pass.instances.clear();
    int base = firstState;
    for (Record* d : Devices<Record>(kind)) {
      if (select(*d)) pass.instances.push_back({d, base});
      base += statesPerInstance * kHistorySlots;
    }
    pass.instancesSerial = serial;
    pass.instancesHead = head;
    pass.instancesCount = count;
  }
  const int n = static_cast<int>(pass.instances.size());
  if (static_cast<int>(pass.outputs.size()) < n) pass.outputs.resize(n);
  const int grain = LoadChunkGrain(n, cost, threads);
  struct Job {
    FamilyPass<Record, Output>* pass;
    const Evaluate* evaluate;
  } job{&pass, &evaluate};
  // The matrix additions follow on the threads as soon as the right-hand sides are added
  // (when the handles allow a plan): the workers wait for them awake.
  const bool additionsFollow = serial != 0;
  RunInChunks(
      threads, n, grain, &job,
      [](void* context, int begin, int end) {
        const Job& j = *static_cast<const Job*>(context);
        // A copy of the evaluation's shared values on this thread's own stack: the calling
        // thread's frame, where they were made, is written on all the while.
        const Evaluate evaluateHere = *j.evaluate;
        for (int i = begin; i < end; ++i) {
          Output& out = j.pass->outputs[i];
          out.Clear();
          evaluateHere(*j.pass->instances[i].record, j.pass->instances[i].stateBase, out);
        }
      },
      additionsFollow);
  // The right-hand sides, the failures and the family's own additions in list order.
  pass.stampCounts.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Record& d = *pass.instances[i].record;
    const Output& out = pass.outputs[i];
    AddLoadOutputRhs(out, &d);
    pass.stampCounts[static_cast<std::size_t>(i)] = out.stampCount;
    if (MessageId r = finish(d, out)) {
      // The pass ends here: the matrix values up to this instance, as on one thread.
      for (int j = 0; j <= i; ++j) AddLoadOutputStamps(pass.outputs[j]);
      return r;
    }
  }
  const bool planMade = AddFamilyStamps(pass, StampAssembly::Chunks{std::min(threads, (n + grain - 1) / grain), grain});
  const std::int64_t wall = LoadClockNanoseconds() - start, cpu = PassProcessorNanoseconds(wall, busyStart);
  choice.Record(threads, wall, cpu, count, gathered || planMade, passKind);
  CountFamilyPassThreads(threads, wall, cpu, count);
  return 0;
}

}  // namespace qv
