// When a time point may end on its last solve: only where every kind of the circuit is
// linear without tests or judges the solve itself, and only when every unknown moved by
// less than its tolerance (nodes by VNTOL, branch currents by ABSTOL, both plus RELTOL of
// the larger value) and each kind's test passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/state_registry.h"
#include "devices/device_list.h"
#include "solver/solved_point_test.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

bool g_kindPasses = true;
bool KindTest() { return g_kindPasses; }

class SolvedPointTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    for (DeviceKind kind : {DeviceKind::Resistor, DeviceKind::Capacitor, DeviceKind::Bsim4Mosfet, DeviceKind::Diode})
      RegisterDeviceKind(kind, sizeof(DeviceInstance), nullptr);
    RegisterSolvedPointTest(DeviceKind::Bsim4Mosfet, KindTest);
    g_kindPasses = true;
    // Two nodes and one branch current: 1 V, 0.5 V and 1 mA, the same in both solutions.
    SolverState& s = Solver();
    s.g_nodeCount = 2;
    s.g_equationCount = 3;
    s.g_solution = {0.0, 1.0, 0.5, 1e-3};
    s.g_previousSolution = s.g_solution;
  }
  void TearDown() override {
    RegisterSolvedPointTest(DeviceKind::Bsim4Mosfet, nullptr);
    ResetAllState();
  }
  static void Add(DeviceKind kind) { NewDeviceInstance(kind, 1); }
  // Moves unknown k by `factor` times its tolerance.
  static void Move(int k, double factor) {
    SolverState& s = Solver();
    const SolverOptions& o = Options();
    const double floor = k <= s.g_nodeCount ? o.VNTOL : o.ABSTOL;
    const double value = s.g_previousSolution[k];
    s.g_solution[k] = value + factor * (floor + o.RELTOL * std::fabs(value)) / (1.0 - o.RELTOL);
  }
};

TEST_F(SolvedPointTestTest, LinearCircuitsEndOnTheirLoad) {
  Add(DeviceKind::Resistor);
  Add(DeviceKind::Capacitor);
  EXPECT_FALSE(SolvedPointConverged());
}

TEST_F(SolvedPointTestTest, SettledUnknownsAndPassingDevicesEndThePoint) {
  Add(DeviceKind::Resistor);
  Add(DeviceKind::Bsim4Mosfet);
  EXPECT_TRUE(SolvedPointConverged());
  g_kindPasses = false;
  EXPECT_FALSE(SolvedPointConverged());
}

TEST_F(SolvedPointTestTest, EveryUnknownIsHeldToItsTolerance) {
  Add(DeviceKind::Bsim4Mosfet);
  const struct {
    int unknown;
    double factor;  // of the unknown's tolerance
    bool ends;
  } cases[] = {
      {1, 0.9, true}, {1, 1.1, false},  // a node: VNTOL + RELTOL |v|
      {2, 0.9, true}, {2, 1.1, false},
      {3, 0.9, true}, {3, 1.1, false},  // the branch current: ABSTOL + RELTOL |i|
      {3, -1.1, false},
  };
  for (const auto& c : cases) {
    Solver().g_solution = Solver().g_previousSolution;
    Move(c.unknown, c.factor);
    EXPECT_EQ(SolvedPointConverged(), c.ends) << "unknown " << c.unknown << " moved by " << c.factor;
  }
}

TEST_F(SolvedPointTestTest, AKindWithoutATestAsksForTheLoad) {
  Add(DeviceKind::Bsim4Mosfet);
  Add(DeviceKind::Diode);
  EXPECT_FALSE(SolvedPointConverged());
}

}  // namespace
}  // namespace qv
