// Digital time in ticks of TMAX x 1e-9 and the completion of minimum, typical and maximum
// delays from the scale options.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "digital/digital_store.h"
#include "digital/time_base.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

class TimeBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SetDigitalTimeScale(1e-6);  // one tick is a femtosecond
  }
  void TearDown() override { ResetAllState(); }
};

constexpr double kNs = 1e-9;
constexpr double kMissing = -1;
constexpr int kTicksPerNs = 1000000;

TEST_F(TimeBase, TickIsABillionthOfTheRun) {
  EXPECT_DOUBLE_EQ(DigitalTick(), 1e-15);
  EXPECT_EQ(SecondsToTicks(10 * kNs), 10 * kTicksPerNs);
  EXPECT_EQ(SecondsToTicks(0.5e-15), 0);  // shorter than a tick
  EXPECT_EQ(SecondsToTicks(-1), 0);
}

// A time that is a whole number of ticks gives that number, though the quotient in floating
// point may fall a rounding short of it; a real fraction of a tick is still cut off.
TEST_F(TimeBase, WholeTicksSurviveRounding) {
  SetDigitalTimeScale(20e-6);  // 20 fs: 1 ns / 20 fs divides to 49999.99999999999
  EXPECT_EQ(SecondsToTicks(1 * kNs), 50000);
  EXPECT_EQ(SecondsToTicks(10 * kNs), 500000);
  for (int k = 1; k <= 2000; ++k) EXPECT_EQ(SecondsToTicks(k * 10 * kNs), k * 500000) << k;
  EXPECT_EQ(SecondsToTicks(1.5 * DigitalTick()), 1);
  EXPECT_EQ(SecondsToTicks(0.999 * DigitalTick()), 0);
  EXPECT_EQ(SecondsToTicks(49999.9 * DigitalTick()), 49999);
}

TEST_F(TimeBase, PropagationTriplets) {
  struct Case { double mn, ty, mx; int emn, ety, emx; };  // expected in ns
  const Case cases[] = {
      {kMissing, 10 * kNs, kMissing, 4, 10, 16},  // DIGMNTYSCALE 0.4, DIGTYMXSCALE 1.6
      {kMissing, kMissing, 8 * kNs, 2, 5, 8},
      {2 * kNs, kMissing, 8 * kNs, 2, 5, 8},
      {2 * kNs, kMissing, kMissing, 2, 5, 8},
      {kMissing, kMissing, kMissing, 0, 0, 0},
      {1 * kNs, 3 * kNs, 5 * kNs, 1, 3, 5},
  };
  for (const Case& c : cases) {
    const TickTriple t = ResolveDelayTriplet(c.mn, c.ty, c.mx);
    EXPECT_NEAR(t.min, c.emn * kTicksPerNs, 1) << c.mn << " " << c.ty << " " << c.mx;
    EXPECT_NEAR(t.typ, c.ety * kTicksPerNs, 1);
    EXPECT_NEAR(t.max, c.emx * kTicksPerNs, 1);
  }
}

TEST_F(TimeBase, ScalesFromTheOptions) {
  DigitalRun().options.DIGMNTYSCALE = 0.5;
  DigitalRun().options.DIGTYMXSCALE = 1.5;
  const TickTriple t = ResolveDelayTriplet(kMissing, 10 * kNs, kMissing);
  EXPECT_NEAR(t.min, 5 * kTicksPerNs, 1);
  EXPECT_NEAR(t.max, 15 * kTicksPerNs, 1);
}

TEST_F(TimeBase, LimitTriplets) {
  struct Case { double mn, ty, mx; int emn, ety, emx; };
  const Case cases[] = {
      {kMissing, 4 * kNs, kMissing, 0, 4, 4},   // a missing maximum is the typical value
      {2 * kNs, kMissing, kMissing, 2, 2, 2},   // ... else the minimum; typical is the mean
      {2 * kNs, kMissing, 6 * kNs, 2, 4, 6},
      {kMissing, kMissing, kMissing, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TickTriple t = ResolveLimitTriplet(c.mn, c.ty, c.mx);
    EXPECT_NEAR(t.min, c.emn * kTicksPerNs, 1) << c.mn << " " << c.ty << " " << c.mx;
    EXPECT_NEAR(t.typ, c.ety * kTicksPerNs, 1);
    EXPECT_NEAR(t.max, c.emx * kTicksPerNs, 1);
  }
}

}  // namespace
}  // namespace qv
