// The run-time side of LOGICEXP, PINDLY and CONSTRAINT primitives: their output functions,
// the per-pin change history and the timing checks with their warnings.
#include <climits>
#include <cstdlib>
#include <string>

#include "digital/digital_records.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/digital_warnings.h"
#include "digital/evaluate_primitive.h"
#include "digital/logic_reductions.h"
#include "digital/output_functions.h"
#include "digital/statement_primitives.h"
#include "digital/time_base.h"
#include "expr/logic_eval.h"
#include "solver/event_list.h"

namespace qv {
namespace {

constexpr int kFull = kStrengthBits;

double Seconds(std::int32_t ticks) { return static_cast<double>(ticks) * DigitalTick(); }

// Copies the input levels into the first variables ('Z' for an input without strength).
void LoadInputs(int p, NameTable& names, int inputs) {
  const DigitalStore& d = Digital();
  std::uint8_t levels[256];
  const int first = d.prim[p].pinStart;
  for (int done = 0; done < inputs;) {
    const int n = std::min(256, inputs - done);
    InputLevels(first + done, first + done + n - 1, levels);
    for (int i = 0; i < n; ++i)
      names.values[static_cast<std::size_t>(done + i)] = static_cast<std::int16_t>(levels[i] | kFull);
    done += n;
  }
}

int Evaluate(const std::vector<LogicItem>& program, const NameTable& names) {
  return EvaluateLogicExpression(names.values.data(), names.Count(), program.data(), static_cast<int>(program.size()));
}
bool Condition(const TimingCheck& c, const NameTable& names) {
  return c.program.empty() || FinalLevelOfState(Evaluate(c.program, names)) == kLevel1;
}

void UpdatePinHistory(int p, std::vector<PinHistory>& history, std::int32_t tick) {
  const DigitalStore& d = Digital();
  const int first = d.prim[p].pinStart;
  for (std::size_t i = 0; i < history.size(); ++i) {
    const int n = std::abs(d.pinList[first + static_cast<int>(i)]);
    const int state = n >= 1 && n <= d.nodeCount ? d.states[n] : kStateXStrong;
    PinHistory& h = history[i];
    if (state == h.currentState && h.currentTick != tick) continue;
    h.currentState = static_cast<std::int16_t>(state);
    h.currentTick = tick;
    h.currentClass = static_cast<std::int16_t>(TransitionClass(LevelOf(h.committedState), LevelOf(state)));
  }
}

void ResetHistory(int p, std::vector<PinHistory>& history) {
  const DigitalStore& d = Digital();
  const std::int32_t start = static_cast<std::int32_t>(Events().g_startTick);
  const int first = d.prim[p].pinStart;
  for (std::size_t i = 0; i < history.size(); ++i) {
    const int n = std::abs(d.pinList[first + static_cast<int>(i)]);
    const int state = n >= 1 && n <= d.nodeCount ? d.states[n] : kStateXStrong;
    history[i] = PinHistory{start, static_cast<std::int16_t>(state), 4, start, static_cast<std::int16_t>(state), 4};
  }
}

void ResetCheck(TimingCheck& c) {
  c.errorCount = 0;
  c.clockLastLevel = -1;
  c.clockLastChange = 0;
  for (TimingCheck::Data& data : c.data) {
    data.lastLevel = -1;
    data.lastChange = data.changeBefore = 0;
  }
  c.lastRise = c.lastFall = 0;
  c.reportShort = c.reportLong = true;
  if (!(c.minFreq > 0)) c.longestPeriod.ticks = kRunEndTick;
}

// The node of variable v (an input pin) and its name.
int VariableNode(int p, int v) {
  const DigitalStore& d = Digital();
  return std::abs(d.pinList[d.prim[p].pinStart + v]);
}
std::string NodeName(int n) {
  const DigitalStore& d = Digital();
  if (n >= 1 && n < static_cast<int>(d.nodeNames.size()) && !d.nodeNames[static_cast<std::size_t>(n)].empty())
    return d.nodeNames[static_cast<std::size_t>(n)];
  return std::to_string(n);
}

void CountWarning(TimingCheck& c) {
  ++c.errorCount;
  ++DigitalRun().warningCount;
  std::string text;
  if (!c.message.empty()) text += c.message + "\n";
  WriteDigitalText(text + "\n");
}

void Warn(TimingCheck& c, int p, const std::string& first, const std::string& rest) {
  WriteWarningHeader(first, p);
  WriteDigitalText(rest);
  CountWarning(c);
}

std::string NodeLine(int n, const char* quantity, double seconds) {
  return Formatted("Node %s, measured %s was %g\n", NodeName(n).c_str(), quantity, seconds);
}

void CheckSetupHold(TimingCheck& c, int p, const NameTable& names, int changed, std::int32_t t) {
  if (c.clock < 0) return;
  const DigitalStore& d = Digital();
  const int clock = FinalLevelOfState(LevelOf(names.values[static_cast<std::size_t>(c.clock)]));
  const int active = c.node == 1 ? kLevel1 : kLevel0;
  if (Condition(c, names) && clock == active) {
    if (changed == c.clock) {
      for (TimingCheck::Data& data : c.data) {
        if (data.lastLevel < 0) continue;
        const int node = VariableNode(p, data.variable);
        if (LevelOf(d.previousStates[node]) == kLevelX) continue;
        std::int32_t measured = t - data.lastChange;
        if (t == data.lastChange && c.times[kHoldTime].ticks == 0) measured = t - data.changeBefore;
        const int level = data.lastLevel;
        auto check = [&](int which, const char* violation, const char* minimum) {
          const TimedValue& limit = c.times[which];
          if (limit.ticks <= 0 || limit.ticks <= measured) return;
          Warn(c, p, Formatted(violation, Seconds(t)),
               Formatted(minimum, limit.seconds) + NodeLine(node, "setup time", Seconds(measured)));
        };
        check(kSetupTime, "Setup time violation at t=%g\n", "Minimum setup time is %g\n");
        if (level == kLevel0)
          check(kSetupTimeLo, "Setup time low violation at t=%g\n", "Minimum setup time low is %g\n");
        if (level == kLevel1)
          check(kSetupTimeHi, "Setup time high violation at t=%g\n", "Minimum setup time high is %g\n");
      }
    } else {
      for (TimingCheck::Data& data : c.data) {
        if (data.variable != changed) continue;
        const int level = FinalLevelOfState(LevelOf(names.values[static_cast<std::size_t>(changed)]));
        if (level == kLevelX) continue;
        const int node = VariableNode(p, changed);
        const std::int32_t measured = t - c.clockLastChange;
        auto check = [&](int which, const char* violation, const char* minimum) {
          const TimedValue& limit = c.times[which];
          if (limit.ticks <= 0 || limit.ticks <= measured) return;
          Warn(c, p, Formatted(violation, Seconds(t)),
               Formatted(minimum, limit.seconds) + NodeLine(node, "hold time", Seconds(measured)));
        };
        check(kHoldTime, "*Hold time violation at t=%g\n", "Minimum hold time is %g\n");
        if (level == kLevel1) check(kHoldTimeLo, "Hold time low violation at t=%g\n", "Minimum hold time low is %g\n");
        if (level == kLevel0)
          check(kHoldTimeHi, "Hold time high violation at t=%g\n", "Minimum hold time high is %g\n");
      }
    }
  }
  for (TimingCheck::Data& data : c.data) {
    if (data.variable != changed) continue;
    const int level = LevelOf(names.values[static_cast<std::size_t>(changed)]);
    if (level == kLevelX || level == data.lastLevel) continue;
    data.changeBefore = data.lastChange;
    data.lastChange = t;
    data.lastLevel = level;
  }
  if (changed == c.clock && clock != kLevelX && clock != c.clockLastLevel) {
    c.clockLastLevel = clock;
    c.clockLastChange = t;
  }
}

void CheckWidth(TimingCheck& c, int p, const NameTable& names, int changed, std::int32_t t) {
  if (changed != c.node || c.node < 0) return;
  const int level = LevelOf(names.values[static_cast<std::size_t>(c.node)]);
  const int final = FinalLevelOfState(level);
  if (final == kLevelX) return;
  const int node = VariableNode(p, c.node);
  const bool condition = Condition(c, names);
  if (final == kLevel1) {
    if (condition && c.minLow.ticks > 0 && c.lastFall > 0 && t != c.lastFall && t - c.lastFall < c.minLow.ticks)
      Warn(c, p, Formatted("Width low violation at t=%g\n", Seconds(t)),
           Formatted("Minimum low width is %g\n", c.minLow.seconds) + NodeLine(node, "width", Seconds(t - c.lastFall)));
    if (level == kLevel1) c.lastRise = t;
  } else if (final == kLevel0) {
    if (condition && c.minHigh.ticks > 0 && c.lastRise > 0 && t != c.lastRise && t - c.lastRise < c.minHigh.ticks)
      Warn(c, p, Formatted("Width high violation at t=%g\n", Seconds(t)),
           Formatted("Minimum high width is %g\n", c.minHigh.seconds) +
               NodeLine(node, "width", Seconds(t - c.lastRise)));
    if (level == kLevel0) c.lastFall = t;
  }
}

void CheckFrequency(TimingCheck& c, int p, const NameTable& names, int changed, std::int32_t t) {
  if (changed != c.node || c.node < 0) return;
  const int level = LevelOf(names.values[static_cast<std::size_t>(c.node)]);
  if (level == kLevelX || !Condition(c, names)) return;
  std::int32_t& edge = FinalLevelOfState(level) == kLevel1 ? c.lastRise : c.lastFall;
  const std::int32_t previous = edge;
  edge = t;
  if (!(previous > 0 && previous < t)) return;
  const std::int32_t period = t - previous;
  const int node = VariableNode(p, c.node);
  if (c.shortestPeriod.ticks > 0 && period < c.shortestPeriod.ticks) {
    if (c.reportShort)
      Warn(c, p, Formatted("Maximum frequency violation at t=%g\n", Seconds(t)),
           Formatted("Minimum period is %g\n", c.shortestPeriod.seconds) + NodeLine(node, "period", Seconds(period)));
    c.reportShort = false;
  } else if (period > c.longestPeriod.ticks) {
    if (c.reportLong)
      Warn(c, p, Formatted("Minimum frequency violation at t=%g\n", Seconds(t)),
           Formatted("Maximum period is %g\n", c.longestPeriod.seconds) + NodeLine(node, "period", Seconds(period)));
    c.reportLong = false;
  } else {
    c.reportShort = c.reportLong = true;
  }
}

void ReportGeneral(TimingCheck& c, int p, const NameTable& names, std::int32_t t) {
  if (!Condition(c, names)) return;
  WriteDigitalText("\nDigital Warning\n" + Formatted("General violation at t=%g\n", Seconds(t)) +
                   Formatted("Device %s\n", Digital().partNames[static_cast<std::size_t>(p)].c_str()));
  CountWarning(c);
}

// The input variable of the changed node (-1 when none).
int ChangedVariable(int p, int inputs, int changedNode) {
  const DigitalStore& d = Digital();
  for (int i = 0; i < inputs; ++i)
    if (std::abs(d.pinList[d.prim[p].pinStart + i]) == changedNode) return i;
  return -1;
}

bool ChecksMayRun() {
  const DigitalRunState& run = DigitalRun();
  return !run.dcSolution && run.transitionLogging && DigitalWarningsAllowed();
}

// One check item: a BOOLEAN assignment always, the timed checks only when `timed`.
void RunCheck(TimingCheck& c, int p, NameTable& names, int changed, std::int32_t t, bool timed) {
  if (c.kind == kCheckBoolean) {
    if (c.node >= 0)
      names.values[static_cast<std::size_t>(c.node)] = static_cast<std::int16_t>(Evaluate(c.program, names) | kFull);
    return;
  }
  if (!timed) return;
  switch (c.kind) {
    case kCheckSetupHold: CheckSetupHold(c, p, names, changed, t); break;
    case kCheckWidth: CheckWidth(c, p, names, changed, t); break;
    case kCheckFrequency: CheckFrequency(c, p, names, changed, t); break;
    case kCheckGeneral: ReportGeneral(c, p, names, t); break;
    default: break;
  }
}

template <typename Record>
Record* RecordOf(std::vector<std::unique_ptr<Record>>& list, int p) {
  const int index = Digital().prim[p].privateIndex;
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get() : nullptr;
}

// The delay of a PINDLY output: its record's triplet for every transition.
struct PathContext {
  const TickTriple* triple;
};
std::int32_t PathDelay(const void* context, int, int, int selection) {
  const TickTriple& t = *static_cast<const PathContext*>(context)->triple;
  return selection == 0 ? t.min : selection == 1 ? t.typ : t.max;
}

}  // namespace

int LogicExpressionOutput(int p, int k) {
  LogicExpressionRecord* r = RecordOf(Digital().logicExpressions, p);
  if (!r) return kLevelQuery;
  if (k == 0) {
    LoadInputs(p, r->names, r->inputCount);
    for (const LogicAssignment& a : r->assignments)
      r->names.values[static_cast<std::size_t>(a.variable)] =
          static_cast<std::int16_t>(Evaluate(a.program, r->names) | kFull);
  }
  const int outputs = OutputCount(Digital(), p);
  const int variable = r->inputCount + outputs - 1 - k;
  if (variable < 0 || variable >= r->names.Count()) return kLevelX;
  return LevelOf(r->names.values[static_cast<std::size_t>(variable)]);
}

void ConstraintOutput(int p, int tick, int changedNode) {
  ConstraintRecord* r = RecordOf(Digital().constraints, p);
  if (!r || !ChecksMayRun()) return;
  LoadInputs(p, r->names, r->inputCount);
  UpdatePinHistory(p, r->history, tick);
  const int changed = ChangedVariable(p, r->inputCount, changedNode);
  const bool timed = DigitalRun().acceptedPoints > 0;
  for (TimingCheck& c : r->checks) {
    if (c.errorCount > c.errorLimit) break;
    RunCheck(c, p, r->names, changed, tick, timed);
  }
}

OutputResult PinDelayOutput(int p, int k, int tick, int changedNode, int& low, int& high) {
  OutputResult result;
  DigitalStore& d = Digital();
  PinDelayRecord* r = RecordOf(d.pinDelays, p);
  if (!r) {
    result.value = kLevelQuery;
    return result;
  }
  const DigitalRunState& run = DigitalRun();
  if (k == 0) {
    LoadInputs(p, r->names, r->inputCount);
    UpdatePinHistory(p, r->history, tick);
    const int changed = ChangedVariable(p, r->inputCount, changedNode);
    const bool timed = ChecksMayRun() && run.acceptedPoints > 0;
    std::vector<NodeChange> changes(static_cast<std::size_t>(r->names.Count()));
    for (std::size_t i = 0; i < r->history.size(); ++i)
      changes[i] = NodeChange{static_cast<double>(r->history[i].committedTick), r->history[i].committedClass,
                              static_cast<double>(r->history[i].currentTick), r->history[i].currentClass};
    for (TimingCheck& c : r->checks) {
      if (c.errorCount > c.errorLimit) break;
      if (c.kind != kCheckPinDelay && c.kind != kCheckTristate) {
        RunCheck(c, p, r->names, changed, tick, timed);
        continue;
      }
      bool enabled = c.enable < 0;
      if (!enabled) {
        const int level = LevelOf(r->names.values[static_cast<std::size_t>(c.enable)]);
        enabled = (c.enablePolarity == 2 && level == kLevel0) || (c.enablePolarity == 1 && level == kLevel1);
      }
      for (int o : c.outputs) {
        const int path = o - r->inputCount;
        if (path < 0 || path >= r->pathCount) continue;
        const int lo = enabled ? d.prim[p].nominalLow : 0, hi = enabled ? d.prim[p].nominalHigh : 0;
        const int inputNode = std::abs(d.pinList[d.prim[p].pinStart + path]);
        const int inState = inputNode >= 1 && inputNode <= d.nodeCount ? d.states[inputNode] : kStateXStrong;
        const int level = HasStrength(inState) ? LevelOf(inState) : kLevelX;
        const int value = MakeState(level, FinalLevelOfState(level) == kLevel0 ? lo : hi);
        // The transition is measured from the output node's present state: the stored
        // value may already be the new one (the settling passes of a tick compute it first).
        const int outputNode = d.pinList[TrailerIndex(d, p) - r->pathCount + path];
        const int old = outputNode >= 1 && outputNode <= d.nodeCount ? d.states[outputNode] : kStateXStrong;
        r->values[static_cast<std::size_t>(path)] = value;
        if (run.transitionLogging) {
          // The output's strengths on its node: the node's drivers' tree takes them again.
          if (r->lowStrengths[static_cast<std::size_t>(path)] != lo || r->highStrengths[static_cast<std::size_t>(path)] != hi)
            ++d.driveGeneration;
          r->lowStrengths[static_cast<std::size_t>(path)] = lo;
          r->highStrengths[static_cast<std::size_t>(path)] = hi;
        }
        if (!run.dcSolution) {
          TimingExpression e;
          e.primitiveKind = c.kind;
          e.count = static_cast<int>(c.program.size());
          e.items = c.program.data();
          e.nodeStates = r->names.values.data();
          e.nodeCount = r->names.Count();
          e.changes = changes.data();
          int delay[3] = {0, 0, 0};
          if (EvaluateTimingExpression(e, value, old, delay, nullptr) == 0)
            r->delays[static_cast<std::size_t>(path)] = TickTriple{delay[0], delay[1], delay[2]};
        }
      }
    }
  }
  const int trailer = TrailerIndex(d, p);
  const int path = k;
  if (path < 0 || path >= r->pathCount) {
    result.value = kLevelQuery;
    return result;
  }
  result.node = d.pinList[trailer - r->pathCount + path];
  result.value = r->values[static_cast<std::size_t>(path)];
  low = r->lowStrengths[static_cast<std::size_t>(path)];
  high = r->highStrengths[static_cast<std::size_t>(path)];
  return result;
}

MessageId SchedulePinDelayOutput(int p, int value, int n, int low, int high, std::int32_t tick, bool differs) {
  DigitalStore& d = Digital();
  PinDelayRecord* r = RecordOf(d.pinDelays, p);
  if (!r) return 0;
  const int trailer = TrailerIndex(d, p);
  int path = -1;
  for (int i = 0; i < r->pathCount; ++i)
    if (d.pinList[trailer - r->pathCount + i] == n) path = i;
  if (path < 0) return 0;
  const TickTriple& triple = r->delays[static_cast<std::size_t>(path)];
  PathContext context{&triple};
  const int selection = d.prim[p].delaySelect;
  if (selection == 4)
    return ScheduleWorstCase(p, n, value, low, high, tick, differs, PathDelay, &context, true, false);
  const int index = selection >= 1 && selection <= 3 ? selection - 1 : 1;
  return ScheduleOutputChange(tick + PathDelay(&context, 0, 0, index), low, high, n, p, value, differs);
}

void ResetPinDelays() {
  ++Digital().driveGeneration;
  for (auto& r : Digital().pinDelays) {
    ResetHistory(r->primitive, r->history);
    for (TimingCheck& c : r->checks) ResetCheck(c);
    for (std::size_t i = 0; i < r->values.size(); ++i) {
      r->values[i] = kStateXStrong;
      r->lowStrengths[i] = Digital().prim[static_cast<std::size_t>(r->primitive)].nominalLow;
      r->highStrengths[i] = Digital().prim[static_cast<std::size_t>(r->primitive)].nominalHigh;
    }
  }
}

void ResetConstraints() {
  for (auto& r : Digital().constraints) {
    ResetHistory(r->primitive, r->history);
    for (TimingCheck& c : r->checks) ResetCheck(c);
  }
}

void AdvanceConstraintHistory() {
  for (auto& r : Digital().constraints)
    for (PinHistory& h : r->history) {
      h.committedTick = h.currentTick;
      h.committedState = h.currentState;
      h.committedClass = h.currentClass;
    }
}

void AdvancePinDelayHistory() {
  for (auto& r : Digital().pinDelays)
    for (PinHistory& h : r->history) {
      h.committedTick = h.currentTick;
      h.committedState = h.currentState;
      h.committedClass = h.currentClass;
    }
}

}  // namespace qv
