#include "digital/interface_bridges.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/bridge_records.h"
#include "devices/device_list.h"
#include "devices/model_records.h"
#include "devices/passive_records.h"
#include "digital/converters.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/digital_warnings.h"
#include "digital/event_processing.h"
#include "digital/event_queue.h"
#include "solver/interface_step_limit.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"

namespace qv {
namespace {

// Parameter slots of the two model types: a name, then the entry's numbers.
constexpr int kAtodFirst = 3, kAtodStride = 3, kAtodOutsideName = 63;
constexpr int kDtoaFirst = 2, kDtoaStride = 4;
constexpr double kShortestSwitch = 1e-11;

double Slot(const ModelInstance* model, int index, double fallback) {
  if (!model || index < 0 || static_cast<std::size_t>(index) >= model->working.values.size()) return fallback;
  return model->working.values[static_cast<std::size_t>(index)];
}

// A state name is held as its character code (a quoted text gives its first character).
char StateName(const ModelInstance* model, int index) {
  if (!model) return 0;
  if (static_cast<std::size_t>(index) < model->working.texts.size()) {
    const std::string& text = model->working.texts[static_cast<std::size_t>(index)];
    std::size_t at = text.find_first_not_of(" \"'");
    if (at != std::string::npos) return static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
  }
  const double code = Slot(model, index, 0.0);
  if (code <= 0.0 || code > 255.0) return 0;
  return static_cast<char>(std::toupper(static_cast<int>(code)));
}

struct AtodInfo {
  const AtodBridge* bridge;
  std::string part, node;
};
std::vector<AtodInfo> g_atodNames;

// What a rejected step returns a D/A bridge to.
struct DtoaSaved {
  std::int32_t present, lastApplied;
  double switchTime, start, oldLow, oldHigh, newLow, newHigh;
};
std::vector<DtoaSaved> g_dtoaSaved;
std::vector<std::int32_t> g_atodSaved;  // the last applied entry of each A/D bridge

// The input voltage of each A/D bridge at the last accepted points since the last restart
// of the integration (newest first), for the truncation error of its waveform.
struct AtodHistory {
  double time[3], volts[3];
  int count = 0;
};
std::vector<AtodHistory> g_atodHistory;
// Each local truncation error of an input's waveform is held to this fraction of RELTOL x
// max(|threshold|, 1): the errors of the steps before a crossing add up.
constexpr double kAtodErrorShare = 0.1;

bool BeforeFirstPoint() { return DigitalRun().acceptedPoints == 0; }

double InputVoltage(const std::vector<double>& x, const AtodBridge& b) {
  auto at = [&](int node) { return node > 0 && static_cast<std::size_t>(node) < x.size() ? x[node] : 0.0; };
  return std::clamp(at(b.plus) - at(b.minus), -100.0, 100.0);
}

// The step for which the local truncation error of the bridge's input waveform over the
// step being solved stays within its share of RELTOL x max(|threshold|, 1), the threshold
// being the nearer one of the present state's range (the one its next crossing is at).
// The error comes from the divided difference of order+1 through the new point and the
// accepted ones behind it (none before enough points lie behind the last restart, where
// the waveform may have a corner).
double InputErrorStep(const AtodBridge& b, const AtodHistory& history) {
  const SolverState& s = Solver();
  const int order = s.g_integrationOrder;
  if (order < 1 || order > 2 || history.count < order + 1) return 1e30;
  const double v = InputVoltage(s.g_solution, b);
  const double t[4] = {s.g_time, history.time[0], history.time[1], history.time[2]};
  double dd[4] = {v, history.volts[0], history.volts[1], history.volts[2]};
  const double h = t[0] - t[1];
  if (!(h > 0.0)) return 1e30;
  for (int level = 1; level <= order + 1; ++level)
    for (int i = 0; i + level <= order + 1; ++i) dd[i] = (dd[i] - dd[i + 1]) / (t[i] - t[i + level]);
  // x^(order+1) = (order+1)! x DD; error constants of backward Euler, the trapezoidal
  // rule and second-order Gear.
  const double constant = order == 1 ? 0.5 : s.g_integrationMethod == 1 ? 1.0 / 12.0 : 2.0 / 9.0;
  const double error = std::fabs(constant * std::pow(h, order + 1) * (order == 1 ? 2.0 : 6.0) * dd[0]);
  const AtodStateEntry& last = b.entries[b.lastApplied];
  const double threshold = std::fabs(v - last.low) < std::fabs(v - last.high) ? last.low : last.high;
  const double tolerance = kAtodErrorShare * Options().RELTOL * std::max(std::fabs(threshold), 1.0);
  if (error <= 0.0) return 1e30;
  return h * std::pow(tolerance / error, 1.0 / (order + 1));
}

int StartEntry(const char* names, int count) {
  for (int i = 0; i < count; ++i)
    if (names[i] == 'X') return i;
  for (int i = 0; i < count; ++i)
    if (names[i] == '0') return i;
  return -1;
}

int LevelOfName(char name) { return StateLevelTable[static_cast<unsigned char>(name)]; }

// The entry of a D/A bridge for its node's state; an unknown character takes the last
// entry (an error once the point has iterated past ITL4).
MessageId DtoaEntry(const DtoaBridge& b, int& entry) {
  const DigitalStore& d = Digital();
  const int state = b.digitalNode > 0 && b.digitalNode <= d.nodeCount ? d.states[b.digitalNode] : kStateXStrong;
  const char name = DigitalNodeStateChar(state);
  for (int i = 0; i < b.count; ++i)
    if (b.entries[i].name == name) {
      entry = i;
      return 0;
    }
  entry = b.count - 1;
  if (Solver().g_iterationCount > Options().ITL4) return kMsgIllegalDtoaState;
  return 0;
}

void ApplyAtOnce(DtoaBridge& b, int entry) {
  b.present = b.lastApplied = entry;
  b.oldLow = b.newLow = b.entries[entry].toLow;
  b.oldHigh = b.newHigh = b.entries[entry].toHigh;
  b.start = 0.0;
  b.switchTime = kShortestSwitch;
}

double Interpolation(const DtoaBridge& b) {
  const SolverState& s = Solver();
  if (s.g_dcSolution) return 0.0;
  return std::clamp(1.0 - (s.g_time - b.start) / b.switchTime, 0.0, 1.0);
}

}  // namespace

void ReadAtodTable(AtodBridge& b, const ModelInstance* model) {
  b.count = 0;
  for (int i = 0; i < kBridgeStateCount; ++i) {
    const int at = kAtodFirst + kAtodStride * i;
    const char name = StateName(model, at);
    if (!name) break;
    b.entries[i] = {name, Slot(model, at + 1, 0.0), Slot(model, at + 2, 0.0)};
    ++b.count;
  }
  b.outsideName = StateName(model, kAtodOutsideName);
}

void ReadDtoaTable(DtoaBridge& b, const ModelInstance* model) {
  b.count = 0;
  for (int i = 0; i < kBridgeStateCount; ++i) {
    const int at = kDtoaFirst + kDtoaStride * i;
    const char name = StateName(model, at);
    if (!name) break;
    b.entries[i] = {name, Slot(model, at + 1, 0.0), Slot(model, at + 2, 1e30), Slot(model, at + 3, 1e30)};
    ++b.count;
  }
}

void ForgetAtodNames() { g_atodNames.clear(); }

void NameAtodBridge(const AtodBridge* bridge, const std::string& part, const std::string& node) {
  g_atodNames.push_back({bridge, part, node});
}

int FindAtodStateEntry(AtodBridge& b, bool reportHazard) {
  if (b.count <= 0) return 0;
  const double v = InputVoltage(Solver().g_solution, b);
  // From the present entry round the table once: the present state keeps overlapping ranges.
  for (int k = 0; k < b.count; ++k) {
    const int i = (b.present + k) % b.count;
    if (b.entries[i].low <= v && v < b.entries[i].high) {
      b.hazard = 0;
      return i;
    }
  }
  int chosen = -1;
  if (b.outsideName)
    for (int i = 0; i < b.count && chosen < 0; ++i)
      if (b.entries[i].name == b.outsideName) chosen = i;
  if (chosen < 0) {
    double nearest = 1e300;
    for (int i = 0; i < b.count; ++i) {
      const double distance = std::fabs(0.5 * (b.entries[i].low + b.entries[i].high) - v);
      if (distance < nearest) nearest = distance, chosen = i;
    }
  }
  if (reportHazard && !b.hazard) {
    b.hazard = 1;
    if (DigitalWarningsAllowed()) {
      std::string part = "?", node = "?";
      for (const AtodInfo& info : g_atodNames)
        if (info.bridge == &b) part = info.part, node = info.node;
      WriteDigitalText("\nDigital Warning\nInput voltage hazard on ATOD interface device " + part + ".\n" +
                       Formatted("Analog input node %s is at %3.3e volts at T=%3.3e\n", node.c_str(), v,
                                 Solver().g_time));
      ++DigitalRun().warningCount;
    }
  }
  return chosen;
}

MessageId ResetInterfaceBridges() {
  ResetConverters();
  g_atodSaved.clear();
  g_atodHistory.clear();
  for (AtodBridge* b : Devices<AtodBridge>(DeviceKind::AtodBridge)) {
    char names[kBridgeStateCount];
    for (int i = 0; i < b->count; ++i) names[i] = b->entries[i].name;
    const int start = StartEntry(names, b->count);
    if (start < 0) return kMsgNoAtodStartState;
    b->present = b->lastApplied = start;
    b->hazard = 0;
    g_atodSaved.push_back(start);
    g_atodHistory.emplace_back();
  }
  g_dtoaSaved.clear();
  for (DtoaBridge* b : Devices<DtoaBridge>(DeviceKind::DtoaBridge)) {
    char names[kBridgeStateCount];
    for (int i = 0; i < b->count; ++i) names[i] = b->entries[i].name;
    const int start = StartEntry(names, b->count);
    if (start < 0) return kMsgNoDtoaStartState;
    ApplyAtOnce(*b, start);
    g_dtoaSaved.push_back({b->present, b->lastApplied, b->switchTime, b->start, b->oldLow, b->oldHigh,
                           b->newLow, b->newHigh});
  }
  return 0;
}

MessageId LoadDtoaBridges() {
  SolverState& s = Solver();
  if (MessageId r = LoadDacOutputs()) return r;
  for (DtoaBridge* b : Devices<DtoaBridge>(DeviceKind::DtoaBridge)) {
    if (s.g_dcSolution || BeforeFirstPoint()) {
      int entry = b->present;
      if (MessageId r = DtoaEntry(*b, entry)) return r;
      // The digital side settles after this pass: a new state asks for one more iteration.
      if (entry != b->present) ++s.g_nonConvergedCount;
      ApplyAtOnce(*b, entry);
    }
    const double a = Interpolation(*b);
    if (b->toLow) b->toLow->v.workingValue = b->newLow + a * (b->oldLow - b->newLow);
    if (b->toHigh) b->toHigh->v.workingValue = b->newHigh + a * (b->oldHigh - b->newHigh);
  }
  return 0;
}

MessageId DtoaNodesChanged(bool* changed) {
  const SolverState& s = Solver();
  for (DtoaBridge* b : Devices<DtoaBridge>(DeviceKind::DtoaBridge)) {
    int entry = b->present;
    if (MessageId r = DtoaEntry(*b, entry)) return r;
    if (entry == b->present) continue;
    if (changed) *changed = true;
    // The new transition starts from where the running one has brought the resistances.
    const double a = Interpolation(*b);
    b->oldLow = b->newLow + a * (b->oldLow - b->newLow);
    b->oldHigh = b->newHigh + a * (b->oldHigh - b->newHigh);
    b->present = b->lastApplied = entry;
    b->start = s.g_time;
    b->switchTime = std::max(b->entries[entry].switchTime, kShortestSwitch);
    b->newLow = b->entries[entry].toLow;
    b->newHigh = b->entries[entry].toHigh;
    if (MessageId r = MarkTransitionEnd(b->start + b->switchTime)) return r;
  }
  return 0;
}

MessageId LoadAtodBridges() {
  SolverState& s = Solver();
  const double reltol = Options().RELTOL;
  s.g_atodStepFactor = 1e30;
  AtodErrorStep() = 1e30;
  DigitalStore& d = Digital();
  std::size_t k = 0;
  for (AtodBridge* b : Devices<AtodBridge>(DeviceKind::AtodBridge)) {
    if (!s.g_dcSolution && k < g_atodHistory.size())
      AtodErrorStep() = std::min(AtodErrorStep(), InputErrorStep(*b, g_atodHistory[k]));
    ++k;
    const int entry = FindAtodStateEntry(*b, false);
    const int level = LevelOfName(b->entries[entry].name);
    if (level == 0xFF) return kMsgIllegalStateChar;
    if (s.g_dcSolution) {
      const int n = b->digitalNode;
      if (n > 0 && n <= d.nodeCount)
        d.states[n] = d.previousStates[n] = d.projectedStates[n] = static_cast<std::int16_t>(level | kStrengthBits);
      b->present = b->lastApplied = entry;
      continue;
    }
    b->present = entry;
    if (b->entries[entry].name == b->entries[b->lastApplied].name) continue;
    const double u0 = InputVoltage(s.g_acceptedSolution, *b);
    const double u1 = InputVoltage(s.g_solution, *b);
    const double du = u1 - u0;
    if (du == 0.0) continue;
    const AtodStateEntry& last = b->entries[b->lastApplied];
    const double threshold = du > 0.0 ? last.high : last.low;
    double f = (threshold - u0) / du * (2.0 * reltol + 1.0);
    if (f < 0.01) f = 0.01;
    const double overshoot = std::fabs(u1 - threshold) / std::max(std::fabs(threshold), 1.0);
    if (f < 1.0 - reltol && overshoot > reltol) s.g_atodStepFactor = std::min(s.g_atodStepFactor, f);
  }
  return 0;
}

namespace {
// An accepted point joins the input's history; a restart of the integration (a breakpoint)
// starts it afresh.
void RecordInput(AtodHistory& history, double volts) {
  const SolverState& s = Solver();
  if (s.g_smoothPoints <= 1 || s.g_dcSolution) history.count = 0;
  for (int i = 2; i > 0; --i) history.time[i] = history.time[i - 1], history.volts[i] = history.volts[i - 1];
  history.time[0] = s.g_time;
  history.volts[0] = volts;
  history.count = std::min(history.count + 1, 3);
}
}  // namespace

MessageId AcceptBridgePoint(bool* nodeChanged) {
  SolverState& s = Solver();
  DigitalStore& d = Digital();
  s.g_atodStepFactor = 1e30;
  bool any = false;
  std::size_t k = 0;
  if (DeviceCount(DeviceKind::AtodBridge) > 0) ClearChangedNodes();
  for (AtodBridge* b : Devices<AtodBridge>(DeviceKind::AtodBridge)) {
    const int entry = FindAtodStateEntry(*b, true);
    const int level = LevelOfName(b->entries[entry].name);
    if (level == 0xFF) return kMsgIllegalStateChar;
    const int n = b->digitalNode;
    if ((BeforeFirstPoint() || b->entries[entry].name != b->entries[b->lastApplied].name) && n > 0 &&
        n <= d.nodeCount) {
      if (MessageId r = AddChangedNode(n)) return r;
      const auto state = static_cast<std::int16_t>(level | kStrengthBits);
      if (nodeChanged && d.states[n] != state) *nodeChanged = true;
      d.states[n] = d.projectedStates[n] = state;
      any = true;
    }
    b->present = b->lastApplied = entry;
    if (k < g_atodSaved.size()) g_atodSaved[k] = entry;
    if (k < g_atodHistory.size()) RecordInput(g_atodHistory[k], InputVoltage(s.g_solution, *b));
    ++k;
  }
  if (any && d.primitiveCount > 0) {
    const auto tick = static_cast<std::int32_t>(CurrentTick());
    if (MessageId r = EvaluateChangedNodes(tick)) return r;
    CommitChangedNodes();
    if (MessageId r = MarkEarliestPendingTick()) return r;
    // A path without delay from the input to an interface output switched it at this
    // point: its transition starts here (from the resistances this point was solved with).
    if (MessageId r = DacInputsChanged(nullptr)) return r;
    if (MessageId r = DtoaNodesChanged(nullptr)) return r;
  } else if (any) {
    CommitChangedNodes();
  }
  // The transitions still running limit the next step to a fraction of their switching
  // time and keep it of the first order (also while the steps grow back after their end).
  double limit = 1e30;
  bool firstOrder = false;
  const double parts = std::max(20.0, 6.0 * std::fabs(std::log10(Options().RELTOL)) + 2.0);
  k = 0;
  for (DtoaBridge* b : Devices<DtoaBridge>(DeviceKind::DtoaBridge)) {
    FoldTransitionSteps(s.g_time - b->start, b->switchTime, parts, s.g_timeStep, limit, firstOrder);
    if (k < g_dtoaSaved.size())
      g_dtoaSaved[k] = {b->present, b->lastApplied, b->switchTime, b->start, b->oldLow, b->oldHigh, b->newLow, b->newHigh};
    ++k;
  }
  FoldDacTransitionSteps(parts, s.g_timeStep, limit, firstOrder);
  DtoaStepLimit() = limit;
  InterfaceFirstOrder() = firstOrder;
  AcceptDacPoint();
  return 0;
}

void RejectBridgePoint() {
  RejectDacPoint();
  std::size_t k = 0;
  for (AtodBridge* b : Devices<AtodBridge>(DeviceKind::AtodBridge)) {
    if (k < g_atodSaved.size()) b->present = b->lastApplied = g_atodSaved[k];
    ++k;
  }
  k = 0;
  for (DtoaBridge* b : Devices<DtoaBridge>(DeviceKind::DtoaBridge)) {
    if (k < g_dtoaSaved.size()) {
      const DtoaSaved& v = g_dtoaSaved[k];
      b->present = v.present, b->lastApplied = v.lastApplied, b->switchTime = v.switchTime, b->start = v.start;
      b->oldLow = v.oldLow, b->oldHigh = v.oldHigh, b->newLow = v.newLow, b->newHigh = v.newHigh;
    }
    ++k;
  }
}

void InstallInterfaceBridges() {
  RegisterLoadRoutine(LoadStep::DtoaBridges, LoadDtoaBridges);
  RegisterLoadRoutine(LoadStep::AtodBridges, LoadAtodBridges);
}

}  // namespace qv
