// Constant stamps: in a time loop the resistors given by a number stamp from one base per
// matrix instead of loading one by one, and plain capacitors load from a table. The waveforms must be those of the device-by-device
// load to the bit, with resistors given by expressions and resistors whose current is asked
// for mixed in, and the base must follow a change of value between two runs. A circuit of
// such resistors and capacitors and sources leaves the matrix alone in the pass that ends
// each point (no factorisation reads it), and in every pass whose capacitors' a0 is that of
// the matrix last factored (the solve reuses its factors), again to the bit.
#include <gtest/gtest.h>

#include <cstring>

#include "solver/constant_stamps.h"
#include "tests/models/run_fixture.h"

namespace qv {
namespace {

class ConstantStampsTest : public test::RunFixture {
 protected:
  void TearDown() override {
    g_constantStampsOff = false;
    g_matrixSkipOff = false;
    RunFixture::TearDown();
  }
  // An RC ladder driven by a pulse; the resistors are returned in list order (the
  // capacitors in `capacitors`).
  std::vector<Resistor*> Ladder(int sections) {
    Solver().g_nodeCount = sections + 1;
    AddVoltage(1, 0, kFormPulse, {0.0, 1.0, 1e-9, 1e-9, 1e-9, 20e-9, 50e-9});
    std::vector<Resistor*> resistors;
    for (int i = 1; i <= sections; ++i) {
      resistors.push_back(AddResistor(i, i + 1, 100.0 * i));
      capacitors.push_back(AddCapacitor(i + 1, i == 3 ? 2 : 0, 1e-12));  // one floating capacitor
    }
    return resistors;
  }
  std::vector<Capacitor*> capacitors;
  // The accepted points of one run, with or without constant stamps.
  // skipped: the load passes that left the matrix alone.
  std::vector<test::RecordedWavePoint> Run(bool constants, bool matrixSkip = true, long long* skipped = nullptr) {
    g_constantStampsOff = !constants;
    g_matrixSkipOff = !matrixSkip;
    sink.points.clear();
    FreeSecondaryMatrices();
    const long long before = Solver().g_matrixLoadsSkipped;
    EXPECT_EQ(RunTo(100e-9, 0.5e-9), 0);
    if (skipped) *skipped = Solver().g_matrixLoadsSkipped - before;
    return sink.points;
  }
  static void ExpectSameBits(const std::vector<test::RecordedWavePoint>& a,
                             const std::vector<test::RecordedWavePoint>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t p = 0; p < a.size(); ++p) {
      ASSERT_EQ(a[p].at, b[p].at) << "point " << p;
      ASSERT_EQ(a[p].solution.size(), b[p].solution.size());
      ASSERT_EQ(std::memcmp(a[p].solution.data(), b[p].solution.data(), a[p].solution.size() * sizeof(double)), 0)
          << "point " << p << " at " << a[p].at;
    }
  }
};

TEST_F(ConstantStampsTest, LadderWaveformIsTheSameToTheBit) {
  Ladder(12);
  long long skippedByDevice = 0, skippedWithMatrix = 0, skipped = 0;
  const auto byDevice = Run(false, true, &skippedByDevice);
  const auto withMatrix = Run(true, false, &skippedWithMatrix);
  const auto fromBase = Run(true, true, &skipped);
  ASSERT_GT(fromBase.size(), 150u);
  ExpectSameBits(byDevice, withMatrix);
  ExpectSameBits(byDevice, fromBase);
  EXPECT_EQ(skippedByDevice, 0);
  EXPECT_EQ(skippedWithMatrix, 0);
  // The pass that ends each point, from the loop's second point on, and the predicting
  // pass of every point whose step (so the capacitors' a0) is that of the point before:
  // those solve with the factors already made.
  EXPECT_GE(skipped, static_cast<long long>(fromBase.size()) - 2);
  // Steps change only around the pulse's corners here: most points keep their factors.
  EXPECT_GT(skipped, 3 * static_cast<long long>(fromBase.size()) / 2);
}

TEST_F(ConstantStampsTest, ExpressionResistorsAndAskedCurrentsStillLoadEachPass) {
  std::vector<Resistor*> r = Ladder(8);
  capacitors[4]->header.flagsA = 1;  // a capacitor's current asked for: no capacitor table
  r[2]->v.valueRecord = new DeviceExpression(Compile("300"));  // the same value, each pass
  r[5]->header.flagsA = 1;                   // its current is asked for
  r[6]->header.flagsB = 1;                   // its power is asked for
  ASSERT_NE(OwnDevicePowers(DeviceKind::Resistor, r[6]->header), nullptr);
  const auto byDevice = Run(false);
  const double current = r[5]->header.deviceCurrent.real;
  const double power = r[6]->header.powers->dissipatedPower.real;
  const double capacitorCurrent = capacitors[4]->header.deviceCurrent.real;
  long long skipped = -1;
  const auto fromBase = Run(true, true, &skipped);
  ExpectSameBits(byDevice, fromBase);
  EXPECT_EQ(skipped, 0) << "a resistor given by an expression may report non-convergence";
  EXPECT_EQ(capacitors[4]->header.deviceCurrent.real, capacitorCurrent);
  EXPECT_EQ(r[5]->header.deviceCurrent.real, current);
  EXPECT_EQ(r[6]->header.powers->dissipatedPower.real, power);
  // The current is that of the last solution, not of the pass that built the base.
  const double v = Solver().g_solution[6] - Solver().g_solution[7];
  EXPECT_DOUBLE_EQ(current, v / 600.0);
}

// A device kind that may report non-convergence (an inductor here) keeps every pass's
// matrix load.
TEST_F(ConstantStampsTest, AnyOtherDeviceKindKeepsTheMatrixLoad) {
  Ladder(6);
  Solver().g_nodeCount += 1;
  AddInductor(7, 8, 1e-9);
  AddResistor(8, 0, 50.0);
  long long skipped = -1;
  const auto withMatrix = Run(true, false);
  const auto loaded = Run(true, true, &skipped);
  ExpectSameBits(withMatrix, loaded);
  EXPECT_EQ(skipped, 0);
}

TEST_F(ConstantStampsTest, NextRunOnTheSameMatrixTakesNewValues) {
  std::vector<Resistor*> r = Ladder(6);
  Run(true);
  MatrixHolder& loop = Solver().g_timeLoopMatrix;
  ASSERT_TRUE(loop.matrix);
  // A stepped value between two runs that keep their matrices.
  for (Resistor* x : r) x->v.value = x->v.workingValue = 2 * x->v.workingValue;
  capacitors[1]->v.value = capacitors[1]->v.workingValue = 3e-12;
  sink.points.clear();
  ASSERT_EQ(RunTo(100e-9, 0.5e-9), 0);
  const auto kept = sink.points;
  const auto fresh = Run(false);
  ExpectSameBits(fresh, kept);
}

}  // namespace
}  // namespace qv
