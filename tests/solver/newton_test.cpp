#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/report_message.h"
#include "core/state_registry.h"
#include "solver/newton.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "tests/solver/test_devices.h"
#include "tests/support/recording_ui.h"
#include "expr/run_data.h"

namespace qv {
namespace {

using test::TestDevices;

// Diode current balance of source V, resistor R and an ideal diode, solved by bisection.
double DiodeVoltageByBisection(double v, double r, double is) {
  double low = std::min(0.0, v), high = std::max(0.0, v);
  for (int i = 0; i < 200; ++i) {
    double mid = 0.5 * (low + high);
    double excess = (v - mid) / r - is * (std::exp(mid / test::kTestVt) - 1.0);
    (excess > 0 ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

class NewtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    TestDevices::Install();
  }
  void TearDown() override { ResetAllState(); }

  // Source V at node 1, R from 1 to 2, diode from 2 to ground.
  test::TestDiode* BuildDiodeCircuit(double v, double r, double is) {
    Solver().g_nodeCount = 2;
    TestDevices::AddSource(1, 0, v);
    TestDevices::AddResistor(1, 2, r);
    return TestDevices::AddDiode(2, 0, is);
  }

  // What the operating-point driver does before iterating.
  MessageId PrepareOperatingPoint() {
    SolverState& s = Solver();
    s.g_runPhase = 1;
    s.g_solverAnalysis = 1;
    s.g_dcSolution = 1;
    MessageId r = InitSolverGlobals(true, s.g_operatingPointMatrix);
    s.g_devicesSetUp = 1;
    s.g_initMode = kInitJunction;
    return r;
  }
};

struct DiodeCase {
  const char* name;
  double v, r, is;
};

class DiodeOperatingPointTest : public NewtonTest, public ::testing::WithParamInterface<DiodeCase> {};

TEST_P(DiodeOperatingPointTest, ConvergesToTheBisectionSolution) {
  const DiodeCase& c = GetParam();
  // Tight tolerances, so the converged point can be compared closely with the truth.
  Options().RELTOL = 1e-10;
  Options().VNTOL = 1e-12;
  Options().ABSTOL = 1e-18;
  BuildDiodeCircuit(c.v, c.r, c.is);
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  EXPECT_EQ(Solver().g_equationCount, 3);
  ASSERT_EQ(NewtonIterate(nullptr, Options().ITL1, Options().GMIN), 0);
  double vd = DiodeVoltageByBisection(c.v, c.r, c.is);
  EXPECT_NEAR(Solver().g_solution[2], vd, 1e-9);
  EXPECT_DOUBLE_EQ(Solver().g_solution[1], c.v);
  EXPECT_NEAR(Solver().g_solution[3], -(c.v - vd) / c.r, 1e-9 / c.r) << "source branch current";
  EXPECT_GE(Solver().g_iterationCount, 3) << "an operating point takes at least three passes";
}

INSTANTIATE_TEST_SUITE_P(Circuits, DiodeOperatingPointTest,
                         ::testing::Values(DiodeCase{"Forward5V", 5.0, 1e3, 1e-14},
                                           DiodeCase{"Forward1V", 1.0, 1e2, 1e-12},
                                           DiodeCase{"SmallCurrent", 0.3, 1e4, 1e-14},
                                           DiodeCase{"Reverse", -3.0, 1e3, 1e-14}),
                         [](const auto& info) { return std::string(info.param.name); });

// (V - v) / R = k v^3 by bisection.
double CubicVoltageByBisection(double v, double r, double k) {
  double low = 0.0, high = v;
  for (int i = 0; i < 200; ++i) {
    double mid = 0.5 * (low + high);
    ((v - mid) / r - k * mid * mid * mid > 0 ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

// Source 50 V, 1 ohm, cubic conductance k = 1 whose voltage moves 0.2 V per iteration at
// most: about twenty iterations from zero, a few per source step.
void BuildSlowCircuit() {
  Solver().g_nodeCount = 2;
  TestDevices::AddSource(1, 0, 50.0);
  TestDevices::AddResistor(1, 2, 1.0);
  TestDevices::AddCubic(2, 0, 1.0, 0.2);
}

TEST_F(NewtonTest, IterationLimitGivesTheOperatingPointMessage) {
  BuildSlowCircuit();
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  EXPECT_EQ(NewtonIterate(nullptr, 4, Options().GMIN), kMsgNoConvergence);
  EXPECT_EQ(Solver().g_stepLimitReached, 1);
  test::RecordingUi ui;
  ReportMessage("E", kMsgNoConvergence, 0.0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Failed to converge in specified number of iterations at time=0.");
}

TEST_F(NewtonTest, TimeLoopReachingTheLimitReturnsZeroWithTheFlagSet) {
  BuildSlowCircuit();
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  Solver().g_runPhase = 2;
  EXPECT_EQ(NewtonIterate(nullptr, 2, Options().GMIN), 0);
  EXPECT_EQ(Solver().g_stepLimitReached, 1);
}

// Source 1 V, 1 ohm, a cubic conductance i = v^3 that tests nothing itself, and a device
// that fails in the second load pass of a point. From 0 V Newton's iterates are about
// 1 V (first solve), 0.75 V (second) and then converge on the root 0.6823 V.
void BuildCubicWithFailingSecondPass() {
  Solver().g_nodeCount = 2;
  TestDevices::AddSource(1, 0, 1.0);
  TestDevices::AddResistor(1, 2, 1.0);
  TestDevices::AddCubic(2, 0, 1.0, 1e9)->untested = true;
  TestDevices::AddStubborn()->failingPass = 2;
}

// A time point whose second pass counted a failure ends at the third pass when nothing
// fails there: the solve after the failing pass is judged by the devices' tests of the
// third pass alone, so the point keeps the second solve's 0.75 V.
TEST_F(NewtonTest, TimePointEndsAtThePassAfterAFailureWhenNothingFailsThere) {
  BuildCubicWithFailingSecondPass();
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  SolverState& s = Solver();
  s.g_runPhase = 2;
  s.g_solverAnalysis = 2;
  s.g_dcSolution = 0;
  s.g_initMode = kInitPredict;
  ASSERT_EQ(NewtonIterate(nullptr, Options().ITL4, Options().GMIN), 0);
  EXPECT_EQ(s.g_stepLimitReached, 0);
  EXPECT_EQ(s.g_iterationCount, 3);
  EXPECT_NEAR(s.g_solution[2], 0.75, 1e-9);
}

// The same circuit at an operating point: every solve after the first must also leave the
// nodes in place, so the iteration goes on to the root of 1 - v = v^3.
TEST_F(NewtonTest, OperatingPointAfterAFailureWaitsForTheNodesToSettle) {
  BuildCubicWithFailingSecondPass();
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  Solver().g_initMode = kInitNormal;
  ASSERT_EQ(NewtonIterate(nullptr, Options().ITL1, Options().GMIN), 0);
  EXPECT_GT(Solver().g_iterationCount, 3);
  const double root = CubicVoltageByBisection(1.0, 1.0, 1.0);
  EXPECT_NEAR(Solver().g_solution[2], root, 2e-3 * root);
}

TEST_F(NewtonTest, SourceSteppingRecoversWhenThePlainIterationFails) {
  BuildSlowCircuit();
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  const int limit = 10;
  ASSERT_EQ(NewtonIterate(nullptr, limit, Options().GMIN), kMsgNoConvergence);
  test::RecordingUi ui;  // the stepping shows its factor on the status bar
  EXPECT_EQ(SourceStepping(nullptr, limit), 0);
  const std::vector<std::string>& log = ui.statusTexts;
  EXPECT_EQ(Solver().g_sourceFactor, 1.0);
  EXPECT_EQ(Solver().g_initMode, kInitJunction);
  EXPECT_NEAR(Solver().g_solution[2], CubicVoltageByBisection(50.0, 1.0, 1.0), 1e-3);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Sources at 3.125%.");
  EXPECT_GT(Solver().g_steppingIterations, 0);
}

TEST_F(NewtonTest, SourceSteppingGivesUpAfterOneTwoHundredFiftySixth) {
  BuildSlowCircuit();
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  ASSERT_EQ(NewtonIterate(nullptr, 1, Options().GMIN), kMsgNoConvergence);
  std::vector<double> factors;
  test::RecordingUi ui;
  EXPECT_EQ(SourceStepping(nullptr, 1), kMsgNoConvergence);  // one pass can never converge
  std::vector<std::string> log;
  for (const std::string& text : ui.statusTexts)
    if (text.rfind("Sources at", 0) == 0) log.push_back(text);
  EXPECT_EQ(log, (std::vector<std::string>{"Sources at 3.125%.", "Sources at 1.5625%.", "Sources at 0.78125%.",
                                           "Sources at 0.390625%."}));
  EXPECT_EQ(Solver().g_sourceFactor, 1.0);
  EXPECT_EQ(Solver().g_initMode, kInitJunction);
  EXPECT_EQ(Solver().g_stepLimitReached, 1);
}

TEST_F(NewtonTest, EscapeStopsTheIteration) {
  BuildSlowCircuit();  // needs many iterations: the keyboard is read on every sixth poll
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  test::RecordingUi ui;
  ui.keysToPress = {27, 27, 27, 27, 27, 27, 27};
  EXPECT_EQ(NewtonIterate(nullptr, 100, Options().GMIN), kMsgStoppedByUser);
  EXPECT_TRUE(RunStopRequested());
}

TEST_F(NewtonTest, IterationTextIsShownInTheStatusBar) {
  BuildDiodeCircuit(5.0, 1e3, 1e-14);
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  test::RecordingUi ui;
  ASSERT_EQ(NewtonIterate(nullptr, 100, Options().GMIN), 0);
  ASSERT_FALSE(ui.statusTexts.empty());
  EXPECT_EQ(ui.statusTexts.front(), "Operating point, iteration 0");
}

TEST_F(NewtonTest, UicTransientOperatingPointIsOneLoadWithoutSolve) {
  BuildDiodeCircuit(5.0, 1e3, 1e-14);
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  Solver().g_solverAnalysis = 2;
  Solver().g_useInitialConditions = 1;
  EXPECT_EQ(NewtonIterate(nullptr, 100, Options().GMIN), 0);
  EXPECT_EQ(Solver().g_iterationCount, 0);
  EXPECT_EQ(Solver().g_solution[2], 0.0);
}

TEST_F(NewtonTest, AcAnalysisWithoutOperatingPointMakesOnePass) {
  BuildDiodeCircuit(5.0, 1e3, 1e-14);
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  Solver().g_solveKind = 1;
  Solver().g_acOperatingPoint = 0;
  EXPECT_EQ(NewtonIterate(nullptr, 100, Options().GMIN), 0);
  EXPECT_EQ(Solver().g_iterationCount, 1);
}

TEST_F(NewtonTest, CircuitWithoutAnalogNodes) {
  Solver().g_nodeCount = 0;
  MatrixHolder holder;
  EXPECT_EQ(InitSolverGlobals(true, holder), 0);
  EXPECT_EQ(holder.matrix, nullptr);
  EXPECT_EQ(Solver().g_dcSolution, 0);
  Solver().g_noAnalogNodes = 1;
  static int settled = 0;
  settled = 0;
  Solver().g_settleDigital = 1;
  Hooks().settleDigitalOperatingPoint = [] { return ++settled, MessageId{0}; };
  EXPECT_EQ(NewtonIterate(nullptr, 100, 0.0), 0);
  Hooks().settleDigitalOperatingPoint = nullptr;
  EXPECT_EQ(settled, 1);
}

TEST_F(NewtonTest, SolveSetsGroundEvenWhenTheMatrixIsSingular) {
  Solver().g_nodeCount = 2;
  TestDevices::AddResistor(1, 2, 1e3);  // floating: singular
  PrepareOperatingPoint();
  std::vector<double> x(3, 9.0);
  EXPECT_EQ(SolveMatrix(x.data(), 0.0), kMsgMatrixSingular);
  EXPECT_EQ(x[0], 0.0);
}

// Gmin goes onto the diagonal only while the operating point steps it.
TEST_F(NewtonTest, SolveAddsGminOnlyWhileGminSteppingIsActive) {
  Solver().g_nodeCount = 1;
  TestDevices::AddResistor(1, 0, 1.0);
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  SolverState& s = Solver();
  for (int stepping : {0, 1}) {
    ASSERT_EQ(LoadAllDevices(), 0);
    s.g_rhsVector[1] = 1.0;  // 1 A into node 1
    s.g_gminSteppingActive = stepping;
    std::vector<double> x(2);
    ASSERT_EQ(SolveMatrix(x.data(), 1.0), 0);
    EXPECT_DOUBLE_EQ(x[1], stepping ? 0.5 : 1.0) << "stepping " << stepping;
  }
}

TEST_F(NewtonTest, NonConvergenceTableKeepsTwentyEntries) {
  for (int i = 0; i < 25; ++i) RecordNonConvergence(nullptr, 6, i);
  EXPECT_EQ(Solver().g_nonConvergence.count, 20);
  EXPECT_EQ(Solver().g_nonConvergence.entries[19].value, 19.0);
}

TEST_F(NewtonTest, NonConvergenceReportLines) {
  Solver().g_time = 2e-6;
  Solver().g_previousSolution = {0.0, 0.0, 0.0, 1.25};
  int dummy = 0;
  RecordNonConvergence(&dummy, 7, 1.5e-3);
  RecordNonConvergence(reinterpret_cast<const void*>(std::intptr_t{3}), 25, 0.0);
  RecordNonConvergence(&dummy, 40, 0.0);  // outside the codes: prints nothing
  static std::vector<std::string>* out = nullptr;
  std::vector<std::string> lines;
  out = &lines;
  Hooks().writeReportLine = [](std::string_view line, bool* numeric) {
    *numeric = true;
    if (!line.empty()) out->emplace_back(line);
    return true;
  };
  Hooks().partName = [](const DeviceInstance*) { return std::string_view("D1"); };
  ExprCircuit circuit;  // node names come from the published circuit
  circuit.nodeNames = {"0", "IN", "MID", "OUT"};
  RunData().circuit = &circuit;
  Hooks().nonConvergenceValues = [](const void*, int, double v[4]) { v[0] = 2.5e-3; };
  ReportNonConvergence();
  Hooks().writeReportLine = nullptr;
  Hooks().partName = nullptr;
  RunData().circuit = nullptr;
  Hooks().nonConvergenceValues = nullptr;
  EXPECT_EQ(lines, (std::vector<std::string>{"At Time= 2e-06 the following devices failed to converge.\n",
                                             "Diode D1 failed cdhat=1.500000e-03 id=2.500000e-03\n",
                                             "Failed On node OUT 1.250000e+00\n"}));
}

TEST_F(NewtonTest, AcceptedStateRotationKeepsThePriorPoint) {
  Solver().g_solution = {0.0, 1.0};
  SaveAcceptedState();
  Solver().g_solution = {0.0, 2.0};
  RotateAcceptedState();
  EXPECT_EQ(Solver().g_acceptedSolution[1], 2.0);
  EXPECT_EQ(Solver().g_priorAcceptedSolution[1], 1.0);
  EXPECT_EQ(Solver().g_previousSolution[1], 2.0);
}

TEST_F(NewtonTest, FreeSimulationDataEmptiesTheRun) {
  BuildDiodeCircuit(5.0, 1e3, 1e-14);
  ASSERT_EQ(PrepareOperatingPoint(), 0);
  ASSERT_NE(Solver().g_operatingPointMatrix.matrix, nullptr);
  FreeSimulationData();
  EXPECT_EQ(Solver().g_operatingPointMatrix.matrix, nullptr);
  EXPECT_EQ(Solver().g_circuitMatrix, nullptr);
  EXPECT_EQ(DeviceCount(DeviceKind::Diode), 0);
  EXPECT_TRUE(Solver().g_solution.empty());
}

}  // namespace
}  // namespace qv
