#pragma once
// Runs hand-built circuits through the analysis drivers (RunTransient, RunAc) with the
// device models installed, at the default tolerances, and records the accepted points.
// Also builds the parts of the lines, sample-and-hold and timer tests and compiles node
// expressions against the solver's solution vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <string>
#include <vector>

#include "expr/compiled_expression.h"
#include "devices/line_records.h"
#include "devices/timed_part_records.h"
#include "solver/ac_run.h"
#include "solver/source_breakpoints.h"
#include "solver/transient_run.h"
#include "tests/expr/expr_test_support.h"
#include "tests/models/model_fixture.h"
#include "core/analysis_kind.h"

namespace qv::test {

struct RecordedWavePoint {
  double at = 0.0;  // time or frequency
  std::vector<double> solution;  // complex pairs in AC
};

class PointRecorder : public RunSink {
 public:
  MessageId BeginRun(RunKind) override { return 0; }
  MessageId AcceptPoint(const RunPoint& point) override {
    const bool ac = point.kind == RunKind::Ac;
    const int width = ac ? 2 : 1;
    points.push_back({ac ? point.frequency : point.time,
                      std::vector<double>(point.solution, point.solution + width * (point.unknowns + 1))});
    return 0;
  }
  void EndRun(MessageId r) override { result = r; }
  // Node voltage at a time, linear between the recorded points.
  double VoltageAt(int node, double t) const {
    auto after = std::lower_bound(points.begin(), points.end(), t,
                                  [](const RecordedWavePoint& p, double x) { return p.at < x; });
    if (after == points.begin()) return after->solution[node];
    if (after == points.end()) return points.back().solution[node];
    auto before = std::prev(after);
    if (after->at == before->at) return after->solution[node];
    double f = (t - before->at) / (after->at - before->at);
    return before->solution[node] + f * (after->solution[node] - before->solution[node]);
  }
  std::complex<double> Phasor(std::size_t point, int node) const {
    return {points[point].solution[2 * node], points[point].solution[2 * node + 1]};
  }
  std::vector<RecordedWavePoint> points;
  MessageId result = -1;
};

// The SPICE PULSE corners as breakpoints, the sources' part of the breakpoint pass.
inline MessageId SchedulePulseCorners() {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (s->form != kFormPulse) continue;
    const double* p = s->parameters;
    SpicePulse pulse{p[0], p[1], p[2], p[3], p[4], p[5], p[6], s->lastParameter};
    CompleteSpicePulse(pulse);
    if (MessageId r = ScheduleSpicePulseBreakpoints(pulse)) return r;
  }
  return 0;
}

class RunFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    Options() = SolverOptions{};
    RegisterBreakpointRoutine(BreakpointSource::SpiceSources, SchedulePulseCorners);
  }
  void TearDown() override {
    FreeSecondaryMatrices();
    RunData() = ExprRunData{};
    ModelFixture::TearDown();
  }

  // A transient run from 0 to stop with the given maximum step (0: the default).
  MessageId RunTo(double stop, double maxStep = 0.0) {
    TransientLimits limits;
    limits.stopTime = stop;
    limits.maxTimeStep = maxStep;
    return RunTransient(limits, sink);
  }
  // An AC run over a list of frequencies.
  MessageId AcList(const std::string& frequencies) {
    AcLimits limits;
    limits.stepMethod = kAcList;
    limits.frequencyRange = frequencies;
    AcSweepRecord sweep;
    return RunAc(limits, sweep, sink);
  }

  TransmissionLine* AddLine(int plus1, int minus1, int plus2, int minus2, int internal1, int internal2, double zo,
                            double td) {
    ModelInstance& model = models.emplace_back();
    model.working.values = {zo, td};
    auto* line = reinterpret_cast<TransmissionLine*>(NewDeviceInstance(DeviceKind::TransmissionLine, 0));
    line->header.model = &model;
    line->plus1 = plus1;
    line->minus1 = minus1;
    line->plus2 = plus2;
    line->minus2 = minus2;
    line->internal1 = internal1;
    line->internal2 = internal2;
    return line;
  }

  // Node expressions read the solver's solution, which therefore must not move: it is
  // sized for the circuit before anything is compiled.
  void BindNodeNames(std::vector<std::string> names) {
    circuit.nodeNames = std::move(names);
    SolverState& s = Solver();
    s.g_solution.assign(2 * (static_cast<std::size_t>(NumberBranchEquations()) + 1), 0.0);
    ExprRunData& rd = RunData();
    rd.circuit = &circuit;
    CurrentAnalysis().g_analysisKind = 0;
    rd.solution.solution = s.g_solution.data();
    rd.solution.size = static_cast<int>(s.g_solution.size());
    rd.solution.exists = true;
  }
  static DeviceExpression Compile(const std::string& text) {
    auto* e = new CompiledExpression;
    EXPECT_EQ(CompileText(*e, text, 0x01), 0) << text;
    return {e, static_cast<std::int32_t>(e->tokens.size()), nullptr};
  }

  PointRecorder sink;
  std::deque<ModelInstance> models;
  ExprCircuit circuit;
};

}  // namespace qv::test
