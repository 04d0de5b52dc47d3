/*
 * Evaluates a digital primitive after a change on one of its nodes and turns its new output values
 * into node states or queued changes. EvaluateDigitalPrimitive obtains the values; TakeOutputValue
 * compares them with what is already expected and cancels pending changes they overtake; gate
 * outputs then get their delay in ScheduleGateOutput and reach the queue through
 * ScheduleOutputChange. In the operating point TakeOutputValue resolves values at once instead.
 * The projected state of a node and the scheduled value and tick of an output live in the shared
 * store and must follow the queue, since later comparisons rely on them.
 */
#include "digital/evaluate_primitive.h"

#include <algorithm>
#include <iterator>

#include "digital/converters.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/event_queue.h"
#include "digital/flip_flops.h"
#include "digital/node_resolution.h"
#include "digital/output_functions.h"
#include "digital/statement_primitives.h"
#include "digital/time_base.h"
#include "solver/event_list.h"
#include "solver/solver_state.h"
#include "solver/transient_run.h"

namespace qv {
namespace {

// Offset of the delay triplet (UTGATE order: 0 TPLH, 3 TPHL, 6 TPLZ, 9 TPHZ, 12 TPZL,
// 15 TPZH) by old level (row) and new level (column); 18: no delay of its own.
constexpr std::uint8_t kGateDelayTable[8][8] = {
    {18, 0, 18, 0, 0, 6, 18, 18},    {3, 18, 18, 0, 0, 9, 18, 18},   {3, 18, 18, 0, 0, 6, 18, 18},
    {3, 18, 3, 18, 3, 9, 18, 18},    {3, 18, 18, 0, 18, 9, 18, 18},  {12, 18, 18, 15, 12, 18, 18, 18},
    {0, 0, 0, 0, 0, 0, 0, 0},        {18, 18, 18, 18, 18, 18, 18, 18}};

bool IsDc() { return DigitalRun().dcSolution; }

// Null when the timing model has no delays, so callers test the pointer before indexing.
const std::int32_t* DelaysOf(int p, int& count) {
  const DigitalStore& d = Digital();
  count = d.prim[p].delayCount;
  return count > 0 ? &d.delays[static_cast<std::size_t>(d.prim[p].delayStart)] : nullptr;
}

// Delay of a gate-like primitive (DLYLINE: DLYMN, DLYTY, DLYMX for every transition).
struct GateContext {
  int p;
  int low, high;
};
// The delay callback for gates and delay lines; selection 0, 1 or 2 means minimum, typical or
// maximum. A delay line ignores both levels, and an entry it lacks counts as 0.
std::int32_t GateTransitionDelay(const void* context, int fromState, int toLevel, int selection) {
  const auto* g = static_cast<const GateContext*>(context);
  if (Digital().prim[g->p].modelType == kUdlyModel) {
    int count = 0;
    const std::int32_t* delays = DelaysOf(g->p, count);
    return delays && selection < count ? delays[selection] : 0;
  }
  return GateDelay(g->p, fromState, toLevel, g->low, g->high, selection);
}

MessageId ScheduleGateOutput(int p, int value, int n, int slot, int low, int high, std::int32_t tick, bool differs) {
  DigitalStore& d = Digital();
  const int selection = d.prim[p].delaySelect;
  GateContext context{p, low, high};
  // Worst case needs a minimum and a maximum delay per change, so it branches off before a single
  // one is picked. Without a full first triplet, or with 0 at both its ends, there is no ambiguity
  // interval to show.
  if (selection == 4) {
    int count = 0;
    const std::int32_t* delays = DelaysOf(p, count);
    const bool noSpread = !delays || count < 3 || (delays[0] == 0 && delays[2] == 0);
    return ScheduleWorstCase(p, n, value, low, high, tick, differs, GateTransitionDelay, &context, false, noSpread);
  }
  // The delay goes by what this output drives, not by the node's state, which another driver may
  // decide. Selections 1 to 3 become 0 to 2; anything else falls to 1, the typical delay.
  const int old = slot < 0 ? 0 : d.outputs[slot].drive;
  const int index = selection >= 1 && selection <= 3 ? selection - 1 : 1;
  const std::int32_t delay = GateTransitionDelay(&context, old, LevelOf(value), index);
  return ScheduleOutputChange(tick + delay, low, high, n, p, value, differs, slot);
}

// After pending changes of an output went away: its scheduled value and tick fall back to
// its drive value and the run's start; the node's projection to its present state, or on
// a node of several drivers to the last change still pending on it.
void FallBackAfterCancel(int n, int p) {
  DigitalStore& d = Digital();
  SetOutputScheduledValue(p, n, GetOutputDriveValue(p, n));
  SetOutputScheduledTick(p, n, static_cast<std::int32_t>(Events().g_startTick));
  int projected = d.states[n];
  // Each match overwrites the one before, so the last one walked sets the projection. A single
  // driver's own changes have just gone, which leaves nothing to look for.
  if (d.driverCounts[n] > 1) {
    ChangeBuckets& pending = PendingChanges();
    for (auto it = pending.begin(); it != pending.end(); ++it)
      for (const QueuedChange& c : pending.Bucket(it))
        if (c.node == n) projected = c.value;
  }
  d.projectedStates[n] = static_cast<std::int16_t>(projected);
}

}  // namespace

std::int32_t CurrentEventTick() { return static_cast<std::int32_t>(CurrentTick()); }

// The table gives the triplet's offset and selection the entry within it: offset 12 with selection
// 1 reads entry 13. A list too short for that, say of 6 entries, answers with entry 0, as do
// transitions without a delay of their own.
std::int32_t GateDelay(int p, int oldValue, int newLevel, int low, int high, int selection) {
  const DigitalStore& d = Digital();
  int oldLevel = LevelOf(oldValue);
  int level = newLevel & kLevelBits;
  // A tristate output without strength counts as level Z, before or after the change, so that the
  // disable and enable triplets apply instead of the rise and fall ones.
  if (d.prim[p].modelType == kUtgateModel) {
    const int strength = FinalLevelOfState(level) != kLevel0 ? high : low;
    if (strength == 0) level = kLevelZ;
    if (!HasStrength(oldValue)) oldLevel = kLevelZ;
  }
  int count = 0;
  const std::int32_t* delays = DelaysOf(p, count);
  if (!delays) return 0;
  const int offset = kGateDelayTable[oldLevel][level];
  if (offset == 18) return delays[0];
  const int index = offset + selection;
  return index < count ? delays[index] : delays[0];
}

namespace {

// The caller passes the state and projection from before the change, because the store may already
// hold the new ones.
MessageId LogTransition(std::int16_t kind, std::int32_t t, int n, int p, int stateBefore, int projectedBefore,
                        int low, int high) {
  if (!DigitalRun().undoLog) return 0;
  TransitionLogEntry entry;
  entry.kind = kind;
  entry.low = static_cast<std::uint8_t>(low);
  entry.high = static_cast<std::uint8_t>(high);
  entry.node = n;
  entry.primitive = p;
  entry.stateBefore = static_cast<std::int16_t>(stateBefore);
  entry.projectedBefore = static_cast<std::int16_t>(projectedBefore);
  entry.previousBefore = Digital().previousStates[n];
  entry.tick = t;
  return AppendTransition(entry);
}

}  // namespace

// Applies a change at once when its tick is not in the future, else queues it. A set `differs`
// queues the change even if its value equals the node's projection, which may stem from another
// driver.
MessageId ScheduleOutputChange(std::int32_t t, int low, int high, int n, int p, int value, bool differs, int slot) {
  DigitalStore& d = Digital();
  DigitalRunState& run = DigitalRun();
  const std::int32_t now = CurrentEventTick();
  if (slot == kSlotNotKnown) slot = OutputSlotOf(p, n);
  // Load delay is added only to a change that already lies ahead, so a zero delay stays zero under
  // any load. At tick 100, a delay of 10 and a load of 3 give tick 113.
  if (t > now && slot >= 0) {
    // Delays are at most kLongestTicks each: the sum stays in 32 bits up to the limit.
    const std::int64_t loaded = static_cast<std::int64_t>(t) +
                                (IsLowLevel(LevelOf(value)) ? d.outputs[slot].fallLoad : d.outputs[slot].riseLoad);
    t = static_cast<std::int32_t>(std::min<std::int64_t>(loaded, kEventLimitTick));
  }
  if (run.suppressScheduling) return 0;
  if (t <= now && !IsDc()) {
    const int stateBefore = d.states[n], projectedBefore = d.projectedStates[n];
    int resolved = value;
    if (MessageId r = ResolveNodeState(n, low, high, p, resolved, t)) return r;
    // Settling passes need only the node's state; projection, scheduled value and log stay as they
    // are.
    if (!run.transitionLogging) return 0;
    // The projection takes the node's resolved value while the output keeps its own; the two can
    // differ when several outputs drive the node.
    d.projectedStates[n] = static_cast<std::int16_t>(resolved);
    SetOutputScheduledValue(p, n, value);
    return LogTransition(kAppliedAtOnce, t, n, p, stateBefore, projectedBefore, low, high);
  }
  if (!run.transitionLogging || (value == d.projectedStates[n] && !differs) || t < 0) return 0;
  QueuedChange change;
  change.node = n;
  change.primitive = p;
  change.value = static_cast<std::int16_t>(value);
  change.low = static_cast<std::uint8_t>(low);
  change.high = static_cast<std::uint8_t>(high);
  // Only a change of this output already at that tick can be the one to replace.
  const bool again = slot >= 0 && d.outputs[slot].scheduledTick == t;
  // Queued first, so that a failure leaves the projection and the scheduled value and tick
  // untouched.
  if (MessageId r = QueueChange(t, change, again)) return r;
  const int projectedBefore = d.projectedStates[n];
  d.projectedStates[n] = static_cast<std::int16_t>(value);
  SetSlotScheduled(p, n, slot, value, t);
  return LogTransition(kScheduledAsEvent, t, n, p, d.states[n], projectedBefore, low, high);
}

// Shows a change as an interval of uncertainty: the ambiguous level at the minimum delay, the
// final one at the maximum. With delays of 5 and 9 at tick 100, going from 0 to 1 schedules a rise
// for 105 and the 1 for 109. `spreadRule` says whether equal delays or the caller's `noSpread`
// suppress the first step.
MessageId ScheduleWorstCase(int p, int n, int value, int low, int high, std::int32_t tick, bool differs,
                            TransitionDelay delay, const void* context, bool spreadRule, bool noSpread) {
  DigitalStore& d = Digital();
  const int present = d.states[n];
  const int r = LevelOf(present);
  const int f = LevelOf(value);
  int ambiguity = f;
  bool interval = true, condition = false;
  switch (f) {
    case kLevelRise:
      condition = r == kLevelFall || r == kLevelX;
      ambiguity = condition ? kLevelX : kLevelRise;
      break;
    case kLevelFall:
      condition = r == kLevelRise || r == kLevelX;
      ambiguity = condition ? kLevelX : kLevelFall;
      break;
    // From a falling or unknown node the level is already uncertain, so no rise is shown and only
    // the final 1 follows at the maximum delay. Level 0 mirrors this.
    case kLevel1:
      condition = r == kLevelFall || r == kLevelX;
      ambiguity = condition ? kLevel1 : kLevelRise;
      interval = !condition;
      break;
    case kLevel0:
      condition = r == kLevelRise || r == kLevelX;
      ambiguity = condition ? kLevel0 : kLevelFall;
      interval = !condition;
      break;
    default:
      break;
  }
  // The change reverses or settles an uncertain level, so what this output still has queued must
  // not arrive later.
  if (condition && DigitalRun().transitionLogging) VoidPendingChanges(n, p);
  const int strength = value & kStrengthBits;
  if (interval) {
    const std::int32_t mn = delay(context, present, ambiguity, 0);
    const bool skip = spreadRule ? mn == delay(context, present, ambiguity, 2) : noSpread;
    if (!skip)
      if (MessageId e = ScheduleOutputChange(tick + mn, low, high, n, p, ambiguity | strength, differs)) return e;
  }
  // Only 0, 1 and unknown have a second step; a rise or fall ends with the interval. Unknown
  // borrows the maximum delay toward 1.
  int final = -1;
  if (f == kLevel1 || f == kLevel0) final = f;
  if (f == kLevelX) final = kLevelX;
  if (final < 0) return 0;
  const std::int32_t mx = delay(context, present, final == kLevelX ? kLevel1 : final, 2);
  return ScheduleOutputChange(tick + mx, low, high, n, p, final | strength, differs);
}

// Rewrites the pending change where it stands: its tick and strength stay, only the level becomes
// unknown.
void MarkPendingChangeUnknown(int n, int p) {
  DigitalStore& d = Digital();
  ForPendingChangesOf(n, p, CurrentEventTick(), GetOutputScheduledTick(p, n), [&](std::int32_t, QueuedChange& c) {
    c.value = static_cast<std::int16_t>((c.value & kStrengthBits) | kLevelX);
    d.projectedStates[n] = c.value;
    SetOutputScheduledValue(p, n, c.value);
    return false;
  });
}

// The scheduled tick bounds the search, so it has to be read before FallBackAfterCancel resets it.
void RemovePendingChanges(int n, int p) {
  ForPendingChangesOf(n, p, CurrentEventTick(), GetOutputScheduledTick(p, n),
                      [](std::int32_t, QueuedChange&) { return true; });
  FallBackAfterCancel(n, p);
}

// Unlike RemovePendingChanges, leaves the entries queued but moves them to node 0, which is no
// real node. The projection returns straight to the present state, and the output's scheduled
// value is kept.
void VoidPendingChanges(int n, int p) {
  ForPendingChangesOf(n, p, CurrentEventTick(), GetOutputScheduledTick(p, n), [](std::int32_t, QueuedChange& c) {
    c.node = 0;
    return false;
  });
  SetOutputScheduledTick(p, n, static_cast<std::int32_t>(Events().g_startTick));
  Digital().projectedStates[n] = Digital().states[n];
}

namespace {

// The slot OutputSlotOf gives for p on n, the node of p's output i (1 the last): that
// output's own slot unless p drives the node through another output too.
int SlotOfOutput(int p, int i, int n) {
  const DigitalStore& d = Digital();
  // With outputEnd 7, output 1 has slot 6 and output 2 slot 5; if both sit on one node, both calls
  // give 6.
  return d.prim[p].sharedOutputNode ? OutputSlotOf(p, n) : d.prim[p].outputEnd - i;
}

// The new value v of output node n of p: resolved at once in the operating point, else
// scheduled (pending changes of the output superseded as inertial delay wants).
MessageId TakeOutputValue(int p, int n, int slot, int v, int low, int high, int cause, bool noChange, bool dc,
                          std::int32_t now) {
  DigitalStore& d = Digital();
  DigitalRunState& run = DigitalRun();
  // The operating point has no time: the value is resolved even when the primitive reports no
  // change, and the projection follows the result.
  if (dc) {
    int resolved = v;
    if (MessageId r = ResolveNodeState(n, low, high, p, resolved, 0)) return r;
    d.projectedStates[n] = static_cast<std::int16_t>(resolved);
    return 0;
  }
  if (noChange) return 0;
  const int modelType = d.prim[p].modelType;
  const int type = d.prim[p].type;
  const bool multi = d.driverCounts[n] > 1;
  const int scheduledValue = slot < 0 ? 0 : d.outputs[slot].scheduled;
  int vp = CheckTransitionHazard(v, n);
  // With several drivers the projection may be another output's doing, so this output's own
  // scheduled value has to agree as well before the change counts as nothing new.
  const bool differs = multi ? (scheduledValue != vp || d.projectedStates[n] != vp) : d.projectedStates[n] != vp;
  const bool worst = d.prim[p].delaySelect == 4;
  // Inertial cancellation matters only while this output has a change ahead of now. Delay lines
  // are exempt, so pulses shorter than their delay pass through.
  if ((differs || (worst && LevelOf(vp) == kLevelX)) && run.transitionLogging && run.inertial &&
      type != kDelayLineType && (slot < 0 ? 0 : d.outputs[slot].scheduledTick) > now) {
    if (LevelOf(vp) == kLevelX) {
      MarkPendingChangeUnknown(n, p);
    } else {
      const int cur = multi ? GetOutputDriveValue(p, n) : d.states[n];
      const int pend = multi ? scheduledValue : d.projectedStates[n];
      const int lv = LevelOf(vp), lc = LevelOf(cur);
      // Decides whether the new value overtakes the pending one. Example: the output is at 0 with
      // a 1 pending, and a 0 with strength arrives first. The final levels differ, so the 1 is
      // removed and the short pulse never appears.
      const bool supersede =
          lc == kLevelX || (FinalLevelOfState(LevelOf(pend)) != FinalLevelOfState(lv) && HasStrength(vp)) ||
          (!worst && ((lv == kLevelFall && lc != kLevel1) || (lv == kLevelRise && lc == kLevel0))) ||
          (!HasStrength(vp) && !HasStrength(cur));
      if (supersede) {
        // The projection goes back before the hazard check is repeated, so that the new value is
        // no longer judged against the change being cancelled.
        d.projectedStates[n] = d.states[n];
        vp = CheckTransitionHazard(v, n);
        if (multi) SetOutputScheduledValue(p, n, GetOutputDriveValue(p, n));
        RemovePendingChanges(n, p);
      }
    }
  }
  // `differs` still dates from before any cancellation, so a value equal to the present state is
  // scheduled all the same after a pending change was removed. Settling passes go on regardless,
  // to resolve changes due at once.
  if (run.transitionLogging && !differs) return 0;
  if (type == kPinDelayType) return SchedulePinDelayOutput(p, vp, n, low, high, now, differs);
  if (modelType == kUeffModel) return ScheduleEdgeFlipFlopOutput(p, vp, n, slot, low, high, now, cause, differs);
  if (modelType == kUgffModel) return ScheduleGatedFlipFlopOutput(p, vp, n, slot, low, high, now, cause, differs);
  return ScheduleGateOutput(p, vp, n, slot, low, high, now, differs);
}

}  // namespace

// Stops at the first error and returns it; outputs handled before that keep their changes.
MessageId EvaluateDigitalPrimitive(int changedNode, int p, int tick) {
  DigitalStore& d = Digital();
  const int modelType = d.prim[p].modelType;
  if (modelType == kUadcModel) return EvaluateAdcConverter(changedNode, p, tick);
  const int trailer = TrailerIndex(d, p);
  const int outputs = d.pinList[trailer];
  const bool dc = IsDc();
  const std::int32_t now = dc ? 0 : tick;
  const int type = d.prim[p].type;
  if (modelType == kUeffModel || modelType == kUgffModel) {
    // Both outputs come from one evaluation; none changes when it names no cause.
    const FlipFlopOutputs f = EvaluateFlipFlop(changedNode, p, type, now);
    // The operating point goes on without a cause, since every output still needs its value
    // resolved.
    if (f.cause == kCauseNone && !dc) return 0;
    // The pin list is read backwards: the last output takes q and the one before it qb.
    for (int i = 1; i <= outputs && i <= 2; ++i) {
      const int n = d.pinList[trailer - i];
      if (n < 1 || n > d.nodeCount) continue;
      if (MessageId r = TakeOutputValue(p, n, SlotOfOutput(p, i, n), i == 1 ? f.q : f.qb, f.low, f.high, f.cause,
                                        f.cause == kCauseNone, dc, now))
        return r;
    }
    return 0;
  }
  // Each output from the last to the first (the driver slot of an output names this
  // primitive and its type).
  for (int i = 1; i <= outputs; ++i) {
    int n = d.pinList[trailer - i];
    if (n < 1 || n > d.nodeCount) continue;
    int low = 0, high = 0, v = 0;
    bool noChange = false;
    if (modelType == kUromModel || modelType == kUramModel || modelType == kUioModel) {
      // Outside the operating point these models get no output value here.
      if (!dc) continue;
      v = kLevel0;  // no strength: they never drive
    } else {
      const OutputResult r = PrimitiveOutput(p, type, modelType, i - 1, outputs, now, changedNode, low, high);
      if (r.error) return r.error;
      // A constraint is evaluated for its error result alone and has no value to pass on.
      if (type == kConstraintType) continue;
      if (type == kPinDelayType && r.node > 0) n = r.node;
      v = r.value;
      noChange = r.noChange;
    }
    // A pin delay's result may name a node other than the one at this list position, and its slot
    // must then be searched by node.
    const int slot = n == d.pinList[trailer - i] ? SlotOfOutput(p, i, n) : OutputSlotOf(p, n);
    if (MessageId r = TakeOutputValue(p, n, slot, v, low, high, 0, noChange, dc, now)) return r;
  }
  return 0;
}

}  // namespace qv
