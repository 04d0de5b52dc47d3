// Table sources: the output follows the table's straight segments through the input; each
// pass stamps the segment's slope as the gain and its offset as the source term.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "models/function_sources.h"
#include "models/controlled_pins.h"
#include "solver/ac_stamping.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

// Replaces each table source, pass by pass, by the straight line through the segment its input
// lies on. LoadTableSources reads the controlling voltage or current from the present solution,
// looks up the segment and stores segment, slope and input in the device, then stamps slope and
// offset. LoadAcTableSources has no lookup of its own and uses the slope left by the last such
// pass, so it depends on one having run. The helpers in between work on ControlledPins alone and
// know nothing of tables.
constexpr int kTableNonConvergence = 29;

}  // namespace

// Takes the last branch number in use and returns the new one, so calls chain from device to
// device. With last = 7, pattern 3 gets sense branch 8 and output branch 9 and returns 9; a
// pattern without a branch returns 7 unchanged.
int NumberControlledPinsBranches(ControlledPins& pins, int last) {
  switch (pins.pattern) {
    case 1:
    case 2:
      pins.branch = last + 1;
      return last + 1;
    case 3:
      pins.branch = last + 1;  // the sense branch; the output branch follows it
      return last + 2;
    default:
      pins.branch = 0;
      return last;
  }
}

double ControlledInput(const ControlledPins& pins) {
  const std::vector<double>& x = Solver().g_solution;
  return PatternIsCurrentControlled(pins.pattern) ? x[pins.branch] : x[pins.controlPlus] - x[pins.controlMinus];
}

int OutputBranch(const ControlledPins& pins) { return pins.pattern == 3 ? pins.branch + 1 : pins.branch; }

// Stores the output term g: a voltage output's branch right-hand side, or the current
// leaving out+ through the source to out-.
void StoreOutputTerm(const ControlledPins& pins, double g) {
  std::vector<double>& rhs = Solver().g_rhsVector;
  if (PatternHasVoltageOutput(pins.pattern)) {
    // Adds instead of assigning, so terms already in the row survive.
    rhs[OutputBranch(pins)] += g;
  } else {
    rhs[pins.outputPlus] -= g;
    rhs[pins.outputMinus] += g;
  }
}

void KeepOutputs(DeviceInstance& h, const ControlledPins& pins, double currentOutput) {
  if (!h.flagsA && !h.flagsB) return;
  SolverState& s = Solver();
  const double current = PatternHasVoltageOutput(pins.pattern) ? s.g_solution[OutputBranch(pins)] : currentOutput;
  h.deviceCurrent.real = current;
  if (!h.flagsB) return;
  // The current counts from out+ through the source to out-, so a delivering source has a negative
  // product: 5 V and -2 A give +10 W.
  const double generated = -(s.g_solution[pins.outputPlus] - s.g_solution[pins.outputMinus]) * current;
  h.powers->generatedPower.real = generated;
  s.g_generatedTotal.real += generated;
}

// Overwrites the stored value even on failure, so each test compares two successive passes.
bool TestControlledValue(const ControlledPins& pins, double value, double* stored) {
  const SolverOptions& o = Options();
  const double a = PatternHasVoltageOutput(pins.pattern) ? o.VNTOL : o.ABSTOL;
  const bool failed = std::fabs(value - *stored) > a + o.RELTOL * std::max(std::fabs(value), std::fabs(*stored));
  if (failed) ++Solver().g_nonConvergedCount;
  *stored = value;
  return failed;
}

// Needs two points or more, with x ascending. Segment i joins points i-1 and i, and inputs beyond
// either end extend the end segment. For (0,0), (1,2), (3,3) and a = 2 the result is segment 2,
// slope 0.5, value 2.5.
double TableValue(const TableSource& source, double a, int* segment, double* slope) {
  const TablePoint* p = source.points;
  int i = 1;
  while (i < source.pointCount - 1 && a > p[i].x) ++i;
  const double width = p[i].x - p[i - 1].x;
  double s = width != 0.0 ? (p[i].y - p[i - 1].y) / width : 0.0;
  const double gmin = Options().GMIN;
  // Flat and zero-width segments get a slope of size GMIN, keeping the sign of a small negative
  // one.
  if (std::fabs(s) < gmin) s = s < 0.0 ? -gmin : gmin;
  *segment = i;
  *slope = s;
  return s * (a - p[i - 1].x) + p[i - 1].y;
}

void DestroyTableSource(DeviceInstance* d) {
  auto* t = reinterpret_cast<TableSource*>(d);
  // The points must come from the malloc family; the device itself is not freed here.
  std::free(t->points);
  t->points = nullptr;
  t->pointCount = 0;
}

MessageId LoadAcControlledPins(DeviceInstance& h, const ControlledPins& p, ComplexValue gain, int powerPass) {
  if (!powerPass)
    return StampAcControlledSource(1, p.branch, p.branch + 1, p.controlPlus, p.outputPlus, p.outputMinus, gain.real,
                                   gain.imaginary, p.pattern, 1, p.controlMinus);
  h.acDeviceCurrent = h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{};
  AcTransferSourcePower(&h.acDeviceCurrent, gain, &h.powers->acGeneratedPower, p.pattern, p.branch, OutputBranch(p),
                        p.controlPlus, p.controlMinus, p.outputPlus, p.outputMinus);
  return 0;
}

MessageId SetUpTableSources() {
  for (TableSource* t : Devices<TableSource>(DeviceKind::TableSource)) {
    const ControlledPins& p = t->pins;
    if (MessageId r = SetUpControlledSource(p.pattern, p.branch, p.controlPlus, p.controlMinus, p.outputPlus,
                                            p.outputMinus))
      return r;
  }
  return 0;
}

MessageId LoadTableSources() {
  for (TableSource* t : Devices<TableSource>(DeviceKind::TableSource)) {
    if (t->pointCount < 2) continue;
    const ControlledPins& p = t->pins;
    const double a = ControlledInput(p);
    const double f = TableValue(*t, a, &t->segment, &t->slope);
    t->input = a;
    // The gain term contributes slope times input, so only the rest goes here: value 2.5 at input
    // 2 with slope 0.5 leaves 1.5.
    StoreOutputTerm(p, f - a * t->slope);
    if (TestControlledValue(p, f, &t->lastValue)) RecordNonConvergence(t, kTableNonConvergence, f);
    StampControlledSource(p.pattern, t->slope);
    KeepOutputs(t->header, p, f);
  }
  return 0;
}

MessageId LoadAcTableSources(int powerPass) {
  for (TableSource* t : Devices<TableSource>(DeviceKind::TableSource)) {
    const ControlledPins& p = t->pins;
    if (MessageId r = LoadAcControlledPins(t->header, p, ComplexValue{t->slope, 0.0}, powerPass)) return r;
  }
  return 0;
}

}  // namespace qv
