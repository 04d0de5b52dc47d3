#pragma once
// The walk of one MOSFET family's instances in a load pass: each instance is evaluated
// into an output of its own (its record, its charge states and the output are all it
// writes), and the outputs are added into the matrix and the right-hand side in list
// order. A pass large enough for several threads evaluates all instances first, spread
// over the threads, and adds the outputs afterwards; a smaller one adds each output right
// after its instance. The additions are the same either way (solver/load_output.h).
#include <algorithm>
#include <vector>

#include "core/message_id.h"
#include "devices/device_list.h"
#include "solver/load_output.h"
#include "solver/parallel_loads.h"
#include "solver/solver_state.h"

namespace qv {

template <class Record>
struct FamilyInstance {
  Record* record;
  int stateBase;  // the first state slot of the instance
};

// What a family keeps from pass to pass: the instances of the pass and their outputs
// (both keep their room, so only the first passes allocate) and its choice of threads,
// one for each kind of pass of a point: the first (predicted: every instance computed),
// the second and the later ones (where more instances are bypassed), whose costs differ.
template <class Record, class Output>
struct FamilyPass {
  std::vector<FamilyInstance<Record>> instances;
  std::vector<Output> outputs;
  ThreadChoice threads[3];
  ThreadChoice& Choice() { return threads[std::min(Solver().g_iterationCount, 2)]; }
};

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
  const int threads = timed ? choice.Choose(count, cost) : 1;
  const std::int64_t start = timed ? LoadClockNanoseconds() : 0;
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
    if (timed && !result) choice.Record(threads, LoadClockNanoseconds() - start, count);
    return result;
  }
  pass.instances.clear();
  int base = firstState;
  for (Record* d : Devices<Record>(kind)) {
    if (select(*d)) pass.instances.push_back({d, base});
    base += statesPerInstance * kHistorySlots;
  }
  const int n = static_cast<int>(pass.instances.size());
  if (static_cast<int>(pass.outputs.size()) < n) pass.outputs.resize(n);
  auto body = [&](int i) {
    Output& out = pass.outputs[i];
    out.Clear();
    evaluate(*pass.instances[i].record, pass.instances[i].stateBase, out);
  };
  ParallelForEach(threads, n, std::max(1, static_cast<int>(32.0 / cost)), body);
  for (int i = 0; i < n; ++i) {
    Record& d = *pass.instances[i].record;
    const Output& out = pass.outputs[i];
    AddLoadOutput(out, &d);
    if (MessageId r = finish(d, out)) return r;
  }
  choice.Record(threads, LoadClockNanoseconds() - start, count);
  return 0;
}

}  // namespace qv
