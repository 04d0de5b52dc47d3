// Lossless transmission lines run through the transient and AC drivers, checked against
// the closed forms of wave propagation (delay, reflection at the far end, the lattice of
// reflections between two mismatched ends, the input impedance of a terminated stub)
// and against ngspice on a line with a capacitive load.
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

#include "models/transmission_lines.h"
#include "solver/event_list.h"
#include "solver/transient_state.h"
#include "tests/models/run_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::RecordedWavePoint;

// Source node 1, line from node 2 to node 3, internal nodes 4 and 5.
constexpr int kSource = 1, kNear = 2, kFar = 3, kInternal1 = 4, kInternal2 = 5;
constexpr double kZ0 = 50.0, kTd = 5e-9;
// The drive: 0 to 1 V from 1 ns, 0.1 ns edges, 3 ns wide.
constexpr double kDelay = 1e-9, kEdge = 1e-10, kWidth = 3e-9;

// Breakpoints land on whole ticks (a billionth of the run), up to a tick after a corner:
// the waves are exact up to that offset times the edge slope.
constexpr double kTolerance = 1e-6;

double Drive(double t) {
  double x = t - kDelay;
  if (x <= 0.0) return 0.0;
  if (x < kEdge) return x / kEdge;
  if (x <= kEdge + kWidth) return 1.0;
  if (x < 2.0 * kEdge + kWidth) return 1.0 - (x - kEdge - kWidth) / kEdge;
  return 0.0;
}

class LineTest : public test::RunFixture {
 protected:
  // Source resistance rs, far end: load (0 for none), or shorted.
  TransmissionLine* Build(double rs, double load, bool shorted = false, double td = kTd, double zo = kZ0) {
    Solver().g_nodeCount = 5;
    source = AddVoltage(kSource, 0, kFormPulse, {0.0, 1.0, kDelay, kEdge, kEdge, kWidth, 1.0});
    source->parameters[kParamAcMagnitude] = 1.0;
    AddResistor(kSource, kNear, rs);
    if (load > 0.0) AddResistor(kFar, 0, load);
    return AddLine(kNear, 0, shorted ? 0 : kFar, 0, kInternal1, kInternal2, zo, td);
  }
  SpiceSource* source = nullptr;
};

// Far-end terminations with a matched source: the near end sees the incident half of the
// drive plus its reflection 2 TD later; the far end sees (1 + reflection) times it, TD late.
struct ReflectionCase {
  const char* name;
  double load;  // 0: open
  bool shorted;
  double gamma;
};
class ReflectionTest : public LineTest, public ::testing::WithParamInterface<ReflectionCase> {};

TEST_P(ReflectionTest, EndsFollowTheReflectedWave) {
  const ReflectionCase& c = GetParam();
  Build(kZ0, c.load, c.shorted);
  ASSERT_EQ(RunTo(30e-9), 0);
  ASSERT_GT(sink.points.size(), 30u);
  for (const RecordedWavePoint& p : sink.points) {
    const double t = p.at;
    const double incident = 0.5 * Drive(t);
    EXPECT_NEAR(p.solution[kNear], incident + c.gamma * 0.5 * Drive(t - 2.0 * kTd), kTolerance) << "t=" << t;
    if (!c.shorted) {
      EXPECT_NEAR(p.solution[kFar], (1.0 + c.gamma) * 0.5 * Drive(t - kTd), kTolerance) << "t=" << t;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Terminations, ReflectionTest,
                         ::testing::Values(ReflectionCase{"Matched", kZ0, false, 0.0},
                                           ReflectionCase{"Open", 0.0, false, 1.0},
                                           ReflectionCase{"Shorted", 0.0, true, -1.0},
                                           ReflectionCase{"ThreeTimesZ0", 3.0 * kZ0, false, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both ends mismatched: the forward wave at the near end obeys
// f(t) = vi(t) + Gs GL f(t - 2 TD), with vi the divided drive.
TEST_F(LineTest, MismatchedEndsBuildTheLatticeOfReflections) {
  const double rs = 25.0, rl = 200.0;
  const double gs = (rs - kZ0) / (rs + kZ0), gl = (rl - kZ0) / (rl + kZ0);
  Build(rs, rl);
  ASSERT_EQ(RunTo(60e-9), 0);
  auto forward = [&](double t) {
    double f = 0.0, weight = 1.0;
    for (double u = t; u > 0.0; u -= 2.0 * kTd, weight *= gs * gl) f += weight * Drive(u) * kZ0 / (rs + kZ0);
    return f;
  };
  for (const RecordedWavePoint& p : sink.points) {
    const double t = p.at;
    EXPECT_NEAR(p.solution[kNear], forward(t) + gl * forward(t - 2.0 * kTd), kTolerance) << "t=" << t;
    EXPECT_NEAR(p.solution[kFar], (1.0 + gl) * forward(t - kTd), kTolerance) << "t=" << t;
  }
}

TEST_F(LineTest, OperatingPointPassesDcUnchanged) {
  Solver().g_nodeCount = 5;
  AddVoltage(kSource, 0, kFormDc, {}, 5.0);
  AddResistor(kSource, kNear, 100.0);
  AddResistor(kFar, 0, 400.0);
  TransmissionLine* line = AddLine(kNear, 0, kFar, 0, kInternal1, kInternal2, kZ0, 1e-9);
  TransientLimits limits;
  limits.stopTime = 1e-8;
  limits.flagWord = 0xC0;  // operating point only
  ASSERT_EQ(RunTransient(limits, sink), 0);
  ASSERT_FALSE(sink.points.empty());
  const std::vector<double>& x = sink.points[0].solution;
  EXPECT_NEAR(x[kNear], 4.0, 1e-9);
  EXPECT_NEAR(x[kFar], 4.0, 1e-9);
  EXPECT_NEAR(x[line->branch1], 0.01, 1e-10) << "into port 1";
  EXPECT_NEAR(x[line->branch2], -0.01, 1e-10) << "out of port 2";
}

TEST_F(LineTest, StepStaysBelowHalfTheDelay) {
  Build(kZ0, kZ0, false, 1e-9);
  ASSERT_EQ(RunTo(20e-9, 5e-9), 0);
  ASSERT_GT(sink.points.size(), 40u);
  for (std::size_t i = 1; i < sink.points.size(); ++i)
    EXPECT_LE(sink.points[i].at - sink.points[i - 1].at, 0.5e-9 * (1.0 + 1e-9)) << "at " << sink.points[i].at;
}

// A corner of the wave entering port 1 gets a time point when it reaches port 2.
TEST_F(LineTest, CornersArriveOnTimePoints) {
  const double td = 5.37e-9, stop = 30e-9;
  Build(kZ0, kZ0, false, td);
  ASSERT_EQ(RunTo(stop), 0);
  const double tick = stop * 1e-9;
  for (double corner : {kDelay, kDelay + kEdge, kDelay + kEdge + kWidth, kDelay + 2.0 * kEdge + kWidth}) {
    const double arrival = corner + td;
    bool found = std::any_of(sink.points.begin(), sink.points.end(),
                             [&](const RecordedWavePoint& p) { return std::fabs(p.at - arrival) <= 2.0 * tick; });
    EXPECT_TRUE(found) << "no point at " << arrival;
  }
}

TEST_F(LineTest, HistoryKeepsOnlyTheWavesStillTravelling) {
  TransmissionLine* line = Build(kZ0, kZ0, false, 1e-9);
  ASSERT_EQ(RunTo(100e-9), 0);
  ASSERT_GT(sink.points.size(), 200u);
  // One wave is dropped per accepted point, so the history holds at most the most points
  // any one delay ever saw, plus the bracket of the present point.
  std::ptrdiff_t busiest = 0;
  for (auto p = sink.points.begin(); p != sink.points.end(); ++p)
    busiest = std::max(busiest, std::count_if(p, sink.points.end(),
                                              [&](const RecordedWavePoint& q) { return q.at <= p->at + 1e-9; }));
  EXPECT_LE(LineHistorySize(line), busiest + 3);
  FreeTransmissionLineHistories();
  EXPECT_EQ(LineHistorySize(line), 0);
}

// Characteristic impedances below RMIN load as RMIN, in the time loop and in AC: a line
// between matching resistors of that value halves the drive at the near end.
struct LineClampCase {
  const char* name;
  double zo, rmin, matching;
};
class LineClampTest : public LineTest, public ::testing::WithParamInterface<LineClampCase> {};

TEST_P(LineClampTest, PortsSeeAtLeastRmin) {
  const LineClampCase& c = GetParam();
  Options().RMIN = c.rmin;
  Build(c.matching, c.matching, false, kTd, c.zo);
  ASSERT_EQ(RunTo(20e-9), 0);
  for (const RecordedWavePoint& p : sink.points) EXPECT_NEAR(p.solution[kNear], 0.5 * Drive(p.at), kTolerance) << p.at;
  sink.points.clear();
  ASSERT_EQ(AcList("1e7,1.3e8,7e8"), 0);
  ASSERT_EQ(sink.points.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(sink.Phasor(i, kNear) - 0.5), 0.0, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Values, LineClampTest,
                         ::testing::Values(LineClampCase{"BelowRmin", 1.0, 10.0, 10.0},
                                           LineClampCase{"ZeroImpedance", 0.0, 10.0, 10.0},
                                           LineClampCase{"AboveRmin", 50.0, 10.0, 50.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The input impedance of a line of delay TD terminated in ZL at angular frequency w:
// Z0 (ZL + j Z0 tan(w TD)) / (Z0 + j ZL tan(w TD)).
struct StubCase {
  const char* name;
  double load;  // ohms; 0 open; negative shorted
};
class StubTest : public LineTest, public ::testing::WithParamInterface<StubCase> {};

TEST_P(StubTest, InputImpedanceMatchesTheLineEquation) {
  const double rs = 50.0, td = 1e-9;
  const double load = GetParam().load;
  Solver().g_nodeCount = 5;
  SpiceSource* v = AddVoltage(kSource, 0, kFormDc, {}, 0.0);
  v->parameters[kParamAcMagnitude] = 1.0;
  AddResistor(kSource, kNear, rs);
  if (load > 0.0) AddResistor(kFar, 0, load);
  AddLine(kNear, 0, load < 0.0 ? 0 : kFar, 0, kInternal1, kInternal2, kZ0, td);
  const double frequencies[] = {1e7, 1e8, 1.37e8, 2.6e8, 1e9};
  ASSERT_EQ(AcList("1e7,1e8,1.37e8,2.6e8,1e9"), 0);
  ASSERT_EQ(sink.points.size(), 5u);
  const std::complex<double> j(0.0, 1.0);
  for (std::size_t i = 0; i < 5; ++i) {
    const double tangent = std::tan(2.0 * M_PI * frequencies[i] * td);
    std::complex<double> expected;
    if (load > 0.0) expected = kZ0 * (load + j * kZ0 * tangent) / (kZ0 + j * load * tangent);
    else if (load < 0.0) expected = j * kZ0 * tangent;
    else expected = -j * kZ0 / tangent;
    const std::complex<double> vNear = sink.Phasor(i, kNear);
    const std::complex<double> current = (sink.Phasor(i, kSource) - vNear) / rs;
    const std::complex<double> measured = vNear / current;
    EXPECT_NEAR(std::abs(measured - expected), 0.0, 1e-9 * std::abs(expected)) << frequencies[i];
  }
}
INSTANTIATE_TEST_SUITE_P(Terminations, StubTest,
                         ::testing::Values(StubCase{"Open", 0.0}, StubCase{"Shorted", -1.0},
                                           StubCase{"Resistive100", 100.0}, StubCase{"Resistive20", 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineTest, AcCurrentsAreThePortBranchCurrents) {
  Solver().g_nodeCount = 5;
  SpiceSource* v = AddVoltage(kSource, 0, kFormDc, {}, 0.0);
  v->parameters[kParamAcMagnitude] = 1.0;
  AddResistor(kSource, kNear, 50.0);
  AddResistor(kFar, 0, 50.0);
  TransmissionLine* line = AddLine(kNear, 0, kFar, 0, kInternal1, kInternal2, kZ0, 1e-9);
  ASSERT_EQ(AcList("2.5e8"), 0);
  const std::complex<double> in = (sink.Phasor(0, kSource) - sink.Phasor(0, kNear)) / 50.0;
  const std::complex<double> out = -sink.Phasor(0, kFar) / 50.0;
  EXPECT_NEAR(std::abs(std::complex<double>(line->header.acDeviceCurrent.real, line->header.acDeviceCurrent.imaginary) - in),
              0.0, 1e-12);
  EXPECT_NEAR(std::abs(std::complex<double>(line->acPort2Current.real, line->acPort2Current.imaginary) - out), 0.0,
              1e-12);
  // A quarter wave: the far end lags the near end by 90 degrees.
  EXPECT_NEAR(std::arg(sink.Phasor(0, kFar) / sink.Phasor(0, kNear)), -M_PI / 2.0, 1e-9);
}

// At the first point of a run the port sources start from the waves of the solution,
// unless the run continues the previous one's state ("Leave").
TEST_F(LineTest, LeaveKeepsTheDelayedValuesAtTheRunStart) {
  TransmissionLine* line = Build(kZ0, kZ0);
  Solver().g_nodeCount = 5;
  ASSERT_EQ(OperatingPoint(), 0);
  for (int mode : {kStateZero, kStateLeave}) {
    Transient().g_stateVariablesMode = mode;
    line->delayedWave[0] = line->delayedWave[1] = 7.0;
    Solver().g_solution[kNear] = 0.25;
    ASSERT_EQ(LoadAllDevices(), 0);
    const double expected = mode == kStateLeave ? 7.0 : PortWave(kNear, 0, kInternal1);
    EXPECT_EQ(line->delayedWave[1], expected) << mode;
  }
}

// ngspice on the same circuit: a 25 ohm source drives the line into 200 ohms || 2 pF.
// tests/data/models/tline_rc_load.cir holds the netlist and the command.
TEST_F(LineTest, CapacitiveLoadMatchesNgspice) {
  Solver().g_nodeCount = 5;
  AddVoltage(kSource, 0, kFormPulse, {0.0, 1.0, 1.25e-9, 1e-9, 1e-9, 20e-9, 100e-9});
  AddResistor(kSource, kNear, 25.0);
  AddResistor(kFar, 0, 200.0);
  AddCapacitor(kFar, 0, 2e-12);
  AddLine(kNear, 0, kFar, 0, kInternal1, kInternal2, kZ0, 5e-9);
  Options().RELTOL = 1e-4;
  ASSERT_EQ(RunTo(60e-9, 0.05e-9), 0);
  std::ifstream reference(test::TestDataDir() / "models" / "tline_rc_load.txt");
  ASSERT_TRUE(reference.good());
  std::string header;
  std::getline(reference, header);
  int rows = 0;
  // The corners lie between the compared instants, so interpolating either run is
  // smooth there. The remaining difference (below 0.3 mV) is the capacitor's integration
  // just after a corner; an RC driven by the line's Thevenin source shows the same.
  for (double t, near, far; reference >> t >> near >> far; ++rows) {
    EXPECT_NEAR(sink.VoltageAt(kNear, t), near, 1e-3) << "t=" << t;
    EXPECT_NEAR(sink.VoltageAt(kFar, t), far, 1e-3) << "t=" << t;
  }
  EXPECT_EQ(rows, 121);
}

}  // namespace
}  // namespace qv
