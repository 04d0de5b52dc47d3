#include "digital/event_processing.h"

#include <algorithm>
#include <vector>

#include "core/state_registry.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/evaluate_primitive.h"
#include "digital/event_queue.h"
#include "digital/imported_states.h"
#include "digital/node_resolution.h"
#include "digital/stimulus.h"
#include "digital/time_base.h"
#include "solver/event_list.h"
#include "solver/solver_options.h"

namespace qv {
namespace {

MessageId EvaluateFanout(int n, std::int32_t t) {
  DigitalStore& d = Digital();
  const int end = d.nodeFanoutStart[n + 1];
  const std::int32_t* fanout = d.nodeFanout.data();
  for (int s = d.nodeFanoutStart[n]; s < end; ++s) {
    // A wide fan-out reads primitives far apart: their records and pins are asked for
    // ahead of their turn.
    if (s + 4 < end) __builtin_prefetch(&d.prim[static_cast<std::size_t>(fanout[s + 4])]);
    if (s + 2 < end)
      __builtin_prefetch(
          &d.pinList[static_cast<std::size_t>(d.prim[static_cast<std::size_t>(fanout[s + 2])].pinStart)]);
    const int q = fanout[s];
    if (q == 0) continue;
    if (MessageId r = EvaluateDigitalPrimitive(n, q, t)) return r;
  }
  return 0;
}

// The first pending change of p on n gives its scheduled tick, else 0.
void RestoreScheduledTick(int n, int p) {
  std::int32_t tick = 0;
  ChangeBuckets& buckets = PendingChanges();
  for (auto it = buckets.begin(); it != buckets.end() && !tick; ++it)
    for (const QueuedChange& c : buckets.Bucket(it))
      if (c.node == n && c.primitive == p) {
        tick = ChangeBuckets::Tick(it);
        break;
      }
  SetOutputScheduledTick(p, n, tick);
}

void RemoveFirstChange(std::int32_t tick, int n) {
  ChangeBuckets& buckets = PendingChanges();
  const auto it = buckets.find(tick);
  if (it == buckets.end()) return;
  ChangeBucket& bucket = buckets.Bucket(it);
  for (std::size_t i = 0; i < bucket.size(); ++i)
    if (bucket[i].node == n) {
      bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (bucket.empty()) RemoveBucket(it);
}

struct LoggingOff {
  LoggingOff() { DigitalRun().transitionLogging = false; }
  ~LoggingOff() { DigitalRun().transitionLogging = true; }
};

}  // namespace

MessageId EvaluateAllNodes() {
  DigitalStore& d = Digital();
  d.scanPosition = -1;
  for (int n = 1; n <= d.nodeCount; ++n)
    if (MessageId r = EvaluateFanout(n, 0)) return r;
  return 0;
}

MessageId SettleDigitalOperatingPoint() {
  DigitalStore& d = Digital();
  DigitalRunState& run = DigitalRun();
  if (d.primitiveCount == 0) return 0;
  run.dcSolution = true;
  int passes = 0;
  MessageId result = 0;
  do {
    run.settled = true;
    if ((result = EvaluateAllNodes())) break;
    if (++passes >= Options().ITL1) {
      result = kMsgDigitalNoConvergence;
      break;
    }
  } while (!run.settled);
  run.dcSolution = false;
  if (result) return result;
  for (int n = 1; n <= d.nodeCount; ++n) d.projectedStates[n] = d.previousStates[n] = d.states[n];
  return 0;
}

MessageId EvaluateChangedNodes(std::int32_t t) {
  DigitalStore& d = Digital();
  // Zero-delay changes join the list while it is walked, so a zero-delay loop that
  // oscillates would make one pass endless: a pass that has visited ITL1 times as many
  // entries as there are nodes ends as not settling.
  const std::size_t limit = static_cast<std::size_t>(std::max(1, Options().ITL1)) *
                            (static_cast<std::size_t>(d.nodeCount) + 1);
  for (std::size_t position = 0; position < d.changedNodes.size(); ++position) {
    if (position > limit) return kMsgDigitalNoConvergence;
    d.scanPosition = static_cast<int>(position);
    const int n = d.changedNodes[position];
    if (n == 0) continue;
    if (MessageId r = EvaluateFanout(n, t)) return r;
  }
  return 0;
}

MessageId ProcessDigitalEvents(std::int32_t t, bool* changed) {
  if (changed) *changed = false;
  DigitalStore& d = Digital();
  DigitalRunState& run = DigitalRun();
  ChangeBuckets& pending = PendingChanges();
  ClearChangedNodes();
  // Takes the changes due now into their nodes with a log entry each (a change whose own
  // tick was merged away in the time loop's list is taken at the next tick processed).
  auto take = [&]() -> MessageId {
    while (!pending.empty() && ChangeBuckets::Tick(pending.begin()) <= t) {
      const std::int32_t at = ChangeBuckets::Tick(pending.begin());
      for (const QueuedChange& c : pending.Bucket(pending.begin())) {
        if (c.node <= 0) continue;
        TransitionLogEntry entry;
        if (run.undoLog) {
          entry.kind = kEventTaken;
          entry.tick = at;
          entry.node = c.node;
          entry.primitive = c.primitive;
          entry.value = c.value;
          entry.low = c.low;
          entry.high = c.high;
          entry.stateBefore = d.states[c.node];
          entry.projectedBefore = d.projectedStates[c.node];
          entry.previousBefore = d.previousStates[c.node];
        }
        int value = c.value;
        if (MessageId r = ResolveNodeState(c.node, c.low, c.high, c.primitive, value, t)) return r;
        if (run.undoLog)
          if (MessageId r = AppendTransition(entry)) return r;
        ++run.eventsTaken;
      }
      RemoveBucket(pending.begin());
    }
    return 0;
  };
  if (run.zeroDelayPaths) {
    // All changes of the tick reach their nodes first; then the zero-delay changes they
    // cause ripple until the nodes are stable, scheduling nothing.
    for (auto it = pending.begin(); it != pending.end() && ChangeBuckets::Tick(it) <= t; ++it)
      for (const QueuedChange& c : pending.Bucket(it)) {
        if (c.node <= 0) continue;
        int value = c.value;
        if (MessageId r = ResolveNodeState(c.node, c.low, c.high, c.primitive, value, t)) return r;
      }
    const std::size_t last = d.changedNodes.size();
    {
      LoggingOff off;
      int passes = 0;
      do {
        if (++passes > Options().ITL1) return kMsgDigitalNoConvergence;
        run.settled = true;
        if (MessageId r = EvaluateChangedNodes(t)) return r;
      } while (!run.settled);
    }
    for (std::size_t i = last; i < d.changedNodes.size(); ++i) {
      const int n = d.changedNodes[i];
      if (n > 0 && d.projectedStates[n] == d.states[n]) d.changedNodes[i] = 0;
    }
  }
  // The changes leave the queue with their log entries (resolved again after the settling
  // passes; without zero delays such a pass could only repeat what the pass below does, so
  // none runs and this is their one resolution).
  if (MessageId r = take()) return r;
  auto& events = Events().g_eventList;
  while (!events.empty() && static_cast<std::int32_t>(events.front().tick) <= t) PopFirstEvent();
  MessageId result = EvaluateChangedNodes(t);
  CommitChangedNodes();
  if (!result) result = MarkEarliestPendingTick();
  return result;
}

MessageId ApplyInitialDigitalEvents() {
  DigitalStore& d = Digital();
  if (d.primitiveCount == 0) return 0;
  // The values of a run's start stand at the start's tick (a pin whose first item comes
  // later) or at the stimuli's first tick (items at the start). Later ticks are changes.
  const std::int64_t start = RunStartTick(), first = StimulusStartTick();
  DigitalRunState& run = DigitalRun();
  ChangeBuckets& pending = PendingChanges();
  // Resolved as at the operating point: no change logged, no output point.
  const bool wasDc = run.dcSolution;
  run.dcSolution = true;
  MessageId result = 0;
  for (auto it = pending.begin(); it != pending.end() && !result; ++it) {
    const std::int64_t tick = ChangeBuckets::Tick(it);
    if (tick > first) break;
    if (tick != start && tick != first) continue;
    for (const QueuedChange& c : pending.Bucket(it)) {
      if (c.node < 1 || c.node > d.nodeCount) continue;
      const bool stimulus = c.primitive >= 1 && c.primitive <= d.primitiveCount &&
                            IsStimulusType(d.prim[static_cast<std::size_t>(c.primitive)].type);
      if (!stimulus && c.primitive != kImportedDriver) continue;  // pull-ups settle with the rest
      int value = c.value;
      if ((result = ResolveNodeState(c.node, c.low, c.high, c.primitive, value, 0))) break;
      d.previousStates[c.node] = d.projectedStates[c.node] = d.states[c.node];
    }
  }
  run.dcSolution = wasDc;
  return result;
}

void UndoDigitalTransitions() {
  DigitalStore& d = Digital();
  for (auto it = d.transitionLog.rbegin(); it != d.transitionLog.rend(); ++it) {
    const TransitionLogEntry& e = *it;
    if (e.node < 1 || e.node > d.nodeCount) continue;
    switch (e.kind) {
      case kScheduledAsEvent:
        d.states[e.node] = e.stateBefore;
        d.projectedStates[e.node] = e.projectedBefore;
        d.previousStates[e.node] = e.previousBefore;
        RemoveFirstChange(e.tick, e.node);
        break;
      case kEventTaken: {
        QueuedChange change;
        change.node = e.node;
        change.primitive = e.primitive;
        change.value = e.value;
        change.low = e.low;
        change.high = e.high;
        QueueChange(e.tick, change, false);
        d.projectedStates[e.node] = e.projectedBefore;
        d.previousStates[e.node] = e.previousBefore;
        break;
      }
      default:
        d.states[e.node] = e.stateBefore;
        d.projectedStates[e.node] = e.projectedBefore;
        break;
    }
    RestoreScheduledTick(e.node, e.primitive);
  }
  for (auto it = d.resolutionLog.rbegin(); it != d.resolutionLog.rend(); ++it) {
    if (it->node < 1 || it->node > d.nodeCount) continue;
    d.states[it->node] = it->stateBefore;
    d.projectedStates[it->node] = it->projectedBefore;
    RestoreScheduledTick(it->node, it->primitive);
  }
}

namespace {

// The nodes whose states a replay's reader reads, as a mask by node, made again only when
// the states read change (a run asks before every tick).
struct ReadNodeMask {
  std::vector<const void*> states;  // as last asked
  const std::int16_t* base = nullptr;
  std::size_t nodes = 0;
  std::vector<std::uint8_t> read;  // by node
  bool usable = false;             // every state read is a node's state
};
ReadNodeMask g_readMask;
const bool g_readMaskRegistered = RegisterStateReset([] { g_readMask = ReadNodeMask{}; });

// The mask of `only`, or null when some state read is none of the node states.
const std::uint8_t* ReadMaskOf(const DigitalStatesRead& only) {
  DigitalStore& d = Digital();
  ReadNodeMask& m = g_readMask;
  const std::size_t count = static_cast<std::size_t>(std::max(only.count, 0));
  const bool same = m.base == d.states.data() && m.nodes == d.states.size() && m.states.size() == count &&
                    std::equal(m.states.begin(), m.states.end(), only.states);
  if (!same) {
    m.states.assign(only.states, only.states + count);
    m.base = d.states.data();
    m.nodes = d.states.size();
    m.read.assign(m.nodes, 0);
    m.usable = true;
    for (const void* state : m.states) {
      const auto* at = static_cast<const std::int16_t*>(state);
      if (at < m.base || at >= m.base + m.nodes) {
        m.usable = false;
        break;
      }
      m.read[static_cast<std::size_t>(at - m.base)] = 1;
    }
  }
  return m.usable ? m.read.data() : nullptr;
}

}  // namespace

MessageId ReplayDigitalChanges(EmitDigitalPoint emit, void* context, const DigitalStatesRead* only) {
  DigitalStore& d = Digital();
  auto& log = d.resolutionLog;
  if (log.empty()) return 0;
  const std::uint8_t* read = only ? ReadMaskOf(*only) : nullptr;
  for (auto it = log.rbegin(); it != log.rend(); ++it)
    if (it->node >= 1 && it->node <= d.nodeCount) d.states[it->node] = it->stateBefore;
  MessageId result = 0;
  std::size_t i = 0;
  bool emitted = false;
  std::int32_t emittedTick = 0;  // the tick of the last point emitted
  for (; i < log.size(); ++i) {
    const ResolutionLogEntry& e = log[i];
    if (e.node < 1 || e.node > d.nodeCount) continue;
    d.states[e.node] = e.value;
    if (read && !read[e.node] && emitted && e.tick == emittedTick) continue;
    emitted = true;
    emittedTick = e.tick;
    if ((result = emit(static_cast<double>(e.tick) * DigitalTick(), context))) break;
  }
  // Whatever an error left unreplayed still takes its final state.
  for (; i < log.size(); ++i)
    if (log[i].node >= 1 && log[i].node <= d.nodeCount) d.states[log[i].node] = log[i].value;
  return result;
}

}  // namespace qv
