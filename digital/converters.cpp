/*
 * Couples analog node voltages to digital states in both directions. On a rising convert input an
 * ADC samples its analog nodes, turns the voltage into a code and schedules the status, over-range
 * and data output changes. A DAC turns its input states into a code and ramps the gain of an
 * analog source from the old code to the new one. Both kinds live in file-level lists: records are
 * added first, then ResetConverters sets their starting values. During a transient,
 * DacInputsChanged starts ramps, LoadDacOutputs applies them on each solver pass, and
 * AcceptDacPoint and RejectDacPoint save and restore the DAC list.
 */
#include "digital/converters.h"

#include <algorithm>
#include <cmath>

#include "devices/controlled_source_records.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/evaluate_primitive.h"
#include "digital/node_resolution.h"
#include "digital/time_base.h"
#include "solver/event_list.h"
#include "solver/solver_state.h"
#include "solver/source_breakpoints.h"

namespace qv {
namespace {

std::vector<AdcConverterRecord> g_adcs;
std::vector<DacConverterRecord> g_dacs;
std::vector<DacConverterRecord> g_dacsSaved;  // as at the last accepted point

// Lower bound in seconds, so a zero delay still gives a ramp of non-zero length.
constexpr double kShortestDacSwitch = 1e-12;

// Node 0 is ground and reads 0 V, as does an index beyond the solution vector.
double NodeVoltage(int node) {
  const std::vector<double>& x = Solver().g_solution;
  return node > 0 && static_cast<std::size_t>(node) < x.size() ? x[static_cast<std::size_t>(node)] : 0.0;
}

// A node number outside 1..nodeCount reads as a strong unknown, so an unconnected input adds half
// its bit weight to a DAC code.
int StateOf(int node) {
  const DigitalStore& d = Digital();
  return node >= 1 && node <= d.nodeCount ? d.states[static_cast<std::size_t>(node)] : kStateXStrong;
}

// Delay selection 1 MN, 2 TY, 3 MX; worst case counts as MX.
int SelectionIndex(int p) { return std::clamp<int>(Digital().prim[p].delaySelect, 1, 3) - 1; }

// Delays lie in groups of three (MN, TY, MX) and first is the start of a group: with first 3 and
// TY selected, index 4 is read. A delay the primitive doesn't have counts as 0 ticks.
std::int32_t DelayOf(int p, int first) {
  const DigitalStore& d = Digital();
  const int index = first + SelectionIndex(p);
  if (index >= d.prim[p].delayCount) return 0;
  return d.delays[static_cast<std::size_t>(d.prim[p].delayStart + index)];
}

const AdcConverterRecord* AdcOf(int p) {
  for (const AdcConverterRecord& a : g_adcs)
    if (a.primitive == p) return &a;
  return nullptr;
}

AdcConverterRecord* AdcOfMutable(int p) { return const_cast<AdcConverterRecord*>(AdcOf(p)); }

int DacCodeNow(const DacConverterRecord& c) {
  const DigitalStore& d = Digital();
  std::vector<int> states;
  const int first = d.prim[c.primitive].pinStart;
  const int end = InputEnd(d, c.primitive);
  for (int e = first; e < end; ++e) states.push_back(StateOf(d.pinList[static_cast<std::size_t>(e)]));
  return DacHalfStepCode(states);
}

// Falls back to 10 ns when the primitive number is out of range or the primitive has no full group
// of three delays.
double DacSwitchTime(int p) {
  const DigitalStore& d = Digital();
  if (p < 1 || p > d.primitiveCount || d.prim[p].delayCount < 3) return 1e-8;
  return std::max(kShortestDacSwitch, DelayOf(p, 0) * DigitalTick());
}

// The gain of a DAC's source at time t: old code to new code over the switching time.
double DacGainAt(const DacConverterRecord& c, double t, bool dc) {
  // In a DC solution the new code applies at once. Otherwise the code moves linearly: from 0 to 16
  // over 10 ns, 2.5 ns after the start gives 4.
  double a = 1.0;
  if (!dc && c.switchTime > 0.0) a = std::clamp((t - c.start) / c.switchTime, 0.0, 1.0);
  return DacGainOfCode(c.oldCode + a * (c.code - c.oldCode), c.bits);
}

}  // namespace

void ForgetConverters() {
  g_adcs.clear();
  g_dacs.clear();
  g_dacsSaved.clear();
}
void AddAdcConverter(const AdcConverterRecord& record) { g_adcs.push_back(record); }
void AddDacConverter(const DacConverterRecord& record) { g_dacs.push_back(record); }
std::vector<DacConverterRecord>& DacConverters() { return g_dacs; }

// Rounds to the nearest step. With 8 bits, a 5 V reference and ground at 0, 2.5 V gives 128, while
// 5 V would give 256, so it returns 255 with overRange set. Inputs up to half a step below ground
// still give 0 without overRange.
int AdcCode(double input, double reference, double ground, int bits, bool& overRange) {
  overRange = false;
  const double levels = std::ldexp(1.0, bits);
  const double span = reference - ground;
  // A zero span can't be divided by; it reads as full scale without over-range.
  if (span == 0.0) return static_cast<int>(levels - 1.0);
  const double code = std::floor((input - ground) / span * levels + 0.5);
  if (!(code >= 0.0)) {  // also a NaN
    overRange = true;
    return 0;
  }
  if (code > levels - 1.0) {
    overRange = true;
    return static_cast<int>(levels - 1.0);
  }
  return static_cast<int>(code);
}

// Counts in half steps so that an unknown input can stand midway between 0 and 1: a 1 adds twice
// its bit weight, an X adds it once. Inputs 1, 0, X give 8 + 0 + 1 = 9, which is 4.5 steps.
int DacHalfStepCode(const std::vector<int>& inputStates) {
  int code = 0;
  const int count = static_cast<int>(inputStates.size());
  for (int i = 0; i < count; ++i) {
    const int j = count - 1 - i;  // the last input is the least significant
    const int level = FinalLevelOfState(LevelOf(inputStates[static_cast<std::size_t>(i)]));
    if (level == kLevel1) code += 2 << j;
    else if (level == kLevelX) code += 1 << j;
  }
  return code;
}

// Pins are convert, status, over-range, then data. With tick 100 and delays tpcs 2, tpsd 3, tpds
// 4, status rises and the data go unknown at 102, the data become valid at 105 and status falls at
// 109. A non-zero return is an error message and stops the remaining outputs.
MessageId EvaluateAdcConverter(int changedNode, int p, int tick) {
  DigitalStore& d = Digital();
  AdcConverterRecord* adc = AdcOfMutable(p);
  if (!adc) return 0;
  const int first = d.prim[p].pinStart;
  const int end = TrailerIndex(d, p);
  const auto pin = [&](int k) { return first + k < end ? d.pinList[static_cast<std::size_t>(first + k)] : 0; };
  const int convert = pin(0), status = pin(1), over = pin(2);
  const int low = d.prim[p].nominalLow, high = d.prim[p].nominalHigh;
  const std::int32_t tpsd = DelayOf(p, 3);
  // The operating point has no event times, so there the state is resolved and written directly to
  // the projected states, and the time is ignored. Missing pins come as node 0 and are skipped.
  auto drive = [&](int n, int state, std::int32_t at, int strengthLow, int strengthHigh) -> MessageId {
    if (n < 1 || n > d.nodeCount) return 0;
    if (DigitalRun().dcSolution) {
      int resolved = state;
      if (MessageId r = ResolveNodeState(n, strengthLow, strengthHigh, p, resolved, 0)) return r;
      d.projectedStates[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(resolved);
      return 0;
    }
    return ScheduleOutputChange(at, strengthLow, strengthHigh, n, p, state, true);
  };
  if (DigitalRun().dcSolution) {
    // The operating point shows no code: status low, over-range and (with a sampling
    // delay) the data unknown.
    if (MessageId r = drive(status, MakeState(kLevel0, low), 0, low, high)) return r;
    if (MessageId r = drive(over, MakeState(kLevelX, high), 0, low, high)) return r;
    if (tpsd > 0)
      for (int k = 3; first + k < end; ++k)
        if (MessageId r = drive(pin(k), MakeState(kLevelX, high), 0, low, high)) return r;
    return 0;
  }
  if (changedNode != convert || !DigitalRun().transitionLogging) return 0;
  // A rising convert input ('0' at the previous tick, '1' now) starts a conversion.
  if (LevelOf(d.previousStates[static_cast<std::size_t>(convert)]) != kLevel0 ||
      FinalLevelOfState(LevelOf(d.states[static_cast<std::size_t>(convert)])) != kLevel1)
    return 0;
  // Events are taken at a converged analog point: the input is sampled as solved there.
  bool overRange = false;
  const int code = AdcCode(NodeVoltage(adc->input), NodeVoltage(adc->reference), NodeVoltage(adc->ground),
                           adc->bits, overRange);
  // Must be compared before adc->code is overwritten below.
  const bool changed = code != adc->code;
  adc->lastCode = adc->code;
  adc->code = code;
  const std::int32_t tpcs = DelayOf(p, 0), tpds = DelayOf(p, 6);
  const std::int32_t started = tick + tpcs;
  if (MessageId r = drive(status, MakeState(kLevel1, high), started, low, high)) return r;
  std::int32_t dataTime = started;
  const int dataPins = end - first - 3;
  if (tpsd > 0) {
    for (int k = 3; k < 3 + dataPins; ++k)
      if (MessageId r = drive(pin(k), MakeState(kLevelX, high), started, low, high)) return r;
    if (MessageId r = drive(over, MakeState(kLevelX, high), started, low, high)) return r;
    dataTime = started + tpsd;
  }
  // With a sampling delay the data outputs have just been made unknown, so they need driving even
  // when the code repeats.
  if (tpsd > 0 || changed) {
    for (int k = 0; k < dataPins; ++k) {
      const int bit = dataPins - 1 - k;  // the first data pin is the most significant
      // Data pins above bit 30 read 0, which also keeps the shift within the width of an int.
      const bool set = bit < 31 && ((code >> bit) & 1) != 0;
      if (MessageId r = drive(pin(3 + k), set ? MakeState(kLevel1, high) : MakeState(kLevel0, low), dataTime, low,
                              high))
        return r;
    }
    if (MessageId r = drive(over, overRange ? MakeState(kLevel1, low) : MakeState(kLevel0, low), dataTime, low, high))
      return r;
  }
  return drive(status, MakeState(kLevel0, low), dataTime + tpds, low, high);
}

void ResetConverters() {
  for (AdcConverterRecord& a : g_adcs) a.code = a.lastCode = 0;
  for (DacConverterRecord& c : g_dacs) {
    c.code = c.oldCode = 0;
    c.start = 0.0;
    c.switchTime = DacSwitchTime(c.primitive);
  }
  // The snapshot must match the list in size, or RejectDacPoint would restore nothing.
  g_dacsSaved = g_dacs;
}

MessageId LoadDacOutputs() {
  SolverState& s = Solver();
  for (DacConverterRecord& c : g_dacs) {
    if (s.g_dcSolution) {
      const int code = DacCodeNow(c);
      // Equal codes leave no ramp to run when the transient begins.
      c.code = c.oldCode = code;
      c.start = 0.0;
    }
    if (!c.source) continue;
    const double gain = DacGainAt(c, s.g_time, s.g_dcSolution);
    // The sources stamped before this pass, so a new gain reaches the matrix in the next
    // pass and the solution in the solve after it: the point is not converged before the
    // pass that follows that solve (with one pass more the output lagged a point behind).
    if (c.gainUnsolved) {
      c.gainUnsolved = false;
      ++s.g_nonConvergedCount;
    }
    // At a fixed time and code a new gain costs two unconverged passes: this one, and the next
    // through gainUnsolved. The third adds none.
    if (gain != c.source->gain) {
      c.source->gain = gain;
      c.gainUnsolved = true;
      ++s.g_nonConvergedCount;
    }
  }
  return 0;
}

// Puts a breakpoint event at the tick where a ramp ends. In a DC solution, or when the time has no
// tick, it does nothing and reports no error.
MessageId MarkTransitionEnd(double end) {
  std::uint32_t tick = 0;
  if (Solver().g_dcSolution || !TimeToTick(end, tick)) return 0;
  return ScheduleEvent(tick, 0, 0, kEventBreakpoint, 0, 0, 0);
}

// Sets changed only to true, so the caller must clear it first; it may be null.
MessageId DacInputsChanged(bool* changed) {
  const SolverState& s = Solver();
  for (DacConverterRecord& c : g_dacs) {
    const int code = DacCodeNow(c);
    if (code == c.code) continue;
    // The new transition starts from where the running one has brought the output.
    const double a = c.switchTime > 0.0 ? std::clamp((s.g_time - c.start) / c.switchTime, 0.0, 1.0) : 1.0;
    const double reached = c.oldCode + a * (c.code - c.oldCode);
    // The start is rounded to a whole half step. A ramp from 0 to 16 interrupted at 30 percent has
    // reached 4.8, so the next one starts from 5 and takes the full switching time.
    c.oldCode = static_cast<int>(std::lround(reached));
    c.code = code;
    c.start = s.g_time;
    c.switchTime = DacSwitchTime(c.primitive);
    if (changed) *changed = true;
    if (MessageId r = MarkTransitionEnd(c.start + c.switchTime)) return r;
  }
  return 0;
}

// Only ever lowers limit and sets firstOrder, so calls for several sources combine. With a 10 ns
// switch and 4 parts, steps are held to 2.5 ns during the ramp; from 10 to 20 ns firstOrder stays
// set while the step taken is still below 2.5 ns.
void FoldTransitionSteps(double elapsed, double switchTime, double parts, double stepTaken, double& limit,
                         bool& firstOrder) {
  const double step = switchTime / parts;
  if (elapsed < switchTime) {
    limit = std::min(limit, step);
    firstOrder = true;
  } else if (elapsed < 2.0 * switchTime && stepTaken < step) {
    firstOrder = true;
  }
}

void FoldDacTransitionSteps(double parts, double stepTaken, double& limit, bool& firstOrder) {
  for (const DacConverterRecord& c : g_dacs)
    FoldTransitionSteps(Solver().g_time - c.start, c.switchTime, parts, stepTaken, limit, firstOrder);
}

void AcceptDacPoint() { g_dacsSaved = g_dacs; }

// Brings back codes, ramp starts and gainUnsolved together. The source's own gain isn't in the
// record; the next LoadDacOutputs recomputes it.
void RejectDacPoint() {
  if (g_dacsSaved.size() == g_dacs.size()) g_dacs = g_dacsSaved;
}

}  // namespace qv
