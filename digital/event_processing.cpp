#include "digital/event_processing.h"

#include <algorithm>

#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/evaluate_primitive.h"
#include "digital/node_resolution.h"
#include "digital/time_base.h"
#include "solver/event_list.h"
#include "solver/solver_options.h"

namespace qv {
namespace {

MessageId EvaluateFanout(int n, std::int32_t t) {
  DigitalStore& d = Digital();
  const int end = d.nodeFanoutStart[n + 1];
  for (int s = d.nodeFanoutStart[n]; s < end; ++s) {
    const int q = d.nodeFanout[s];
    if (q == 0) continue;
    if (MessageId r = EvaluateDigitalPrimitive(n, q, t)) return r;
  }
  return 0;
}

// The first event of p on n still in the list gives its scheduled tick, else 0.
void RestoreScheduledTick(int n, int p) {
  std::int32_t tick = 0;
  for (const DigitalEvent& e : Events().g_eventList)
    if (e.kind == kEventNodeChange && e.node == n && e.pin == p) {
      tick = static_cast<std::int32_t>(e.tick);
      break;
    }
  SetOutputScheduledTick(p, n, tick);
}

void RemoveFirstEvent(std::int32_t tick, int n) {
  auto& list = Events().g_eventList;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->kind == kEventNodeChange && static_cast<std::int32_t>(it->tick) == tick && it->node == n) {
      if (Events().g_eventHintSet && Events().g_eventHint == it) ClearEventHint();
      list.erase(it);
      return;
    }
  }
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
  auto& events = Events().g_eventList;
  ClearChangedNodes();
  for (const DigitalEvent& e : events) {
    if (static_cast<std::int32_t>(e.tick) != t) break;
    if (e.kind != kEventNodeChange || e.node <= 0) continue;
    int value = e.state;
    if (MessageId r = ResolveNodeState(e.node, e.attrA, e.attrB, e.pin, value, t)) return r;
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
  while (!events.empty() && static_cast<std::int32_t>(events.front().tick) == t) {
    const DigitalEvent e = events.front();
    if (e.kind == kEventNodeChange && e.node > 0) {
      TransitionLogEntry entry;
      entry.kind = kEventTaken;
      entry.tick = t;
      entry.node = e.node;
      entry.primitive = e.pin;
      entry.value = static_cast<std::int16_t>(e.state);
      entry.low = e.attrA;
      entry.high = e.attrB;
      entry.stateBefore = d.states[e.node];
      entry.projectedBefore = d.projectedStates[e.node];
      entry.previousBefore = d.previousStates[e.node];
      int value = e.state;
      if (MessageId r = ResolveNodeState(e.node, e.attrA, e.attrB, e.pin, value, t)) return r;
      if (MessageId r = AppendTransition(entry)) return r;
      ++run.eventsTaken;
    }
    PopFirstEvent();
  }
  MessageId result = EvaluateChangedNodes(t);
  CommitChangedNodes();
  return result;
}

void ApplyInitialDigitalEvents() {
  DigitalStore& d = Digital();
  for (const DigitalEvent& e : Events().g_eventList) {
    if (e.tick != 0) break;
    if (e.kind != kEventNodeChange || e.node < 1 || e.node > d.nodeCount) continue;
    const int state = LevelOf(e.state) | kStrengthBits;
    d.states[e.node] = d.previousStates[e.node] = d.projectedStates[e.node] = static_cast<std::int16_t>(state);
    SetOutputValues(e.pin, e.node, state);
  }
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
        RemoveFirstEvent(e.tick, e.node);
        break;
      case kEventTaken:
        ScheduleEvent(static_cast<std::uint32_t>(e.tick), e.low, e.high, kEventNodeChange, e.node, e.primitive,
                      e.value);
        d.projectedStates[e.node] = e.projectedBefore;
        d.previousStates[e.node] = e.previousBefore;
        break;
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

MessageId ReplayDigitalChanges(EmitDigitalPoint emit, void* context) {
  DigitalStore& d = Digital();
  auto& log = d.resolutionLog;
  if (log.empty()) return 0;
  for (auto it = log.rbegin(); it != log.rend(); ++it)
    if (it->node >= 1 && it->node <= d.nodeCount) d.states[it->node] = it->stateBefore;
  MessageId result = 0;
  std::size_t i = 0;
  for (; i < log.size(); ++i) {
    const ResolutionLogEntry& e = log[i];
    if (e.node < 1 || e.node > d.nodeCount) continue;
    d.states[e.node] = e.value;
    if ((result = emit(static_cast<double>(e.tick) * DigitalTick(), context))) break;
  }
  // Whatever an error left unreplayed still takes its final state.
  for (; i < log.size(); ++i)
    if (log[i].node >= 1 && log[i].node <= d.nodeCount) d.states[log[i].node] = log[i].value;
  return result;
}

}  // namespace qv
