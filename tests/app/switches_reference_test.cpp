// The S and W switches compiled from netlists and run in transient and DC sweeps: their
// on and off states against closed forms and against ngspice's numbers for the same
// netlists, away from the switching instants where the two simulators' transitions differ.
#include <cmath>

#include "tests/app/compiled_circuit_fixture.h"

namespace qv::test {
namespace {

// 5 V through 1k into the switch: the output with the switch's resistance.
double SwitchDivided(double resistance) { return 5.0 * resistance / (resistance + 1e3); }

// The switching levels of both switches: the control (V(C) in volts, or the sensed current
// in mA) turns them on at 1.2 and off at 0.8.
constexpr double kOnLevel = 1.2, kOffLevel = 0.8;

using SwitchTest = CompiledCircuitTest;

TEST_F(SwitchTest, HysteresisSwitchesInATransient) {
  CompileFile("switches_tran");
  ASSERT_EQ(Transient(2e-3, 10e-6), kMsgOk) << Messages();
  const int out = Node("OUT"), out2 = Node("OUT2");
  // The control ramps 0 -> 2 over 1 ms and back; on at 0.6 ms, off at 1.6 ms.
  struct Case {
    double time;
    bool on;
  } cases[] = {
      {0.2e-3, false}, {0.45e-3, false},  // rising inside the band: still off
      {0.8e-3, true},  {1.3e-3, true},    // falling inside the band: still on
      {1.5e-3, true},  {1.8e-3, false},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(VoltageAt(out, c.time), SwitchDivided(c.on ? 1.0 : 1e6), 1e-6) << c.time;
    EXPECT_NEAR(VoltageAt(out2, c.time), SwitchDivided(c.on ? 2.0 : 1e6), 1e-6) << c.time;
  }
  const auto reference = ReadReferenceRows("switches_tran");
  ASSERT_GT(reference.size(), 100u);
  const double switchTimes[] = {kOnLevel / 2 * 1e-3, (2.0 - kOffLevel) / 2 * 1e-3 + 1e-3};
  int compared = 0;
  for (const auto& row : reference) {
    bool nearSwitching = false;
    for (double t : switchTimes) nearSwitching = nearSwitching || std::abs(row[0] - t) < 30e-6;
    if (nearSwitching) continue;
    EXPECT_NEAR(VoltageAt(out, row[0]), row[1], 1e-6) << row[0];
    EXPECT_NEAR(VoltageAt(out2, row[0]), row[2], 1e-6) << row[0];
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

struct SweepCase {
  const char* label;
  const char* range;  // end, start, step
  bool rising;
};

class SwitchSweepTest : public SwitchTest, public ::testing::WithParamInterface<SweepCase> {};

// A rising sweep turns the switches on only at the band's upper end, a falling one off
// only at its lower end: each point starts from the last one's state.
TEST_P(SwitchSweepTest, HysteresisSwitchesInADcSweep) {
  const SweepCase& c = GetParam();
  CompileFile(c.label);
  ASSERT_EQ(DcSweep("V1", c.range), kMsgOk) << Messages();
  const auto reference = ReadReferenceRows(c.label);
  ASSERT_EQ(sink.points.size(), reference.size());
  const int out = Node("OUT"), out2 = Node("OUT2");
  const double threshold = c.rising ? kOnLevel : kOffLevel;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const double x = sink.points[i].point.sweep1;
    ASSERT_NEAR(x, reference[i][0], 1e-12);
    if (std::abs(x - threshold) < 0.01) continue;
    const bool on = x > threshold;
    EXPECT_NEAR(sink.points[i].solution[out], SwitchDivided(on ? 1.0 : 1e6), 1e-9) << x;
    EXPECT_NEAR(sink.points[i].solution[out2], SwitchDivided(on ? 2.0 : 1e6), 1e-9) << x;
    EXPECT_NEAR(sink.points[i].solution[out], reference[i][1], 1e-9) << x;
    EXPECT_NEAR(sink.points[i].solution[out2], reference[i][2], 1e-9) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, SwitchSweepTest,
                         ::testing::Values(SweepCase{"switches_dc", "2,0,0.05", true},
                                           SweepCase{"switches_dc_down", "0,2,-0.05", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The smooth switch between VOFF 0 and VON 1: ln R follows a cubic from ln ROFF to ln RON
// (RON 1, ROFF 1e6 here), so R(0.5) = sqrt(RON ROFF).
double SmoothResistance(double x, double von, double voff) {
  const double ron = 1.0, roff = 1e6;
  if ((voff < von && x >= von) || (voff > von && x <= von)) return ron;
  if ((voff < von && x <= voff) || (voff > von && x >= voff)) return roff;
  const double ratio = std::log(ron / roff), width = von - voff, d = x - (von + voff) / 2;
  const double logMean = std::log(std::sqrt(ron * roff));
  return std::exp(1.5 * ratio * d / width + logMean - 2 * ratio * std::pow(d / width, 3));
}

TEST_F(SwitchTest, SmoothSwitchesFollowTheirTransitionInADcSweep) {
  ASSERT_EQ(CompileText("Smooth S switches, one inverted\r\n"
                        "V1 C 0 DC 0\r\n"
                        "V2 IN 0 DC 5\r\n"
                        "R1 IN OUT 1K\r\n"
                        "S1 OUT 0 C 0 SMOOTH\r\n"
                        "R2 IN OUT2 1K\r\n"
                        "S2 OUT2 0 C 0 INVERTED\r\n"
                        ".MODEL SMOOTH VSWITCH(RON=1 ROFF=1MEG VON=1 VOFF=0)\r\n"
                        ".MODEL INVERTED VSWITCH(RON=1 ROFF=1MEG VON=0 VOFF=1)\r\n"
                        ".OPTIONS RELTOL=1E-9 VNTOL=1E-12\r\n"
                        ".END\r\n"),
            kMsgOk)
      << Messages();
  ASSERT_EQ(DcSweep("V1", "1.5,-0.5,0.05"), kMsgOk) << Messages();
  ASSERT_EQ(sink.points.size(), 41u);
  const int out = Node("OUT"), out2 = Node("OUT2");
  for (const RecordedPoint& p : sink.points) {
    const double x = p.point.sweep1;
    const double expected = SwitchDivided(SmoothResistance(x, 1.0, 0.0));
    const double inverted = SwitchDivided(SmoothResistance(x, 0.0, 1.0));
    EXPECT_NEAR(p.solution[out], expected, 1e-7 * expected) << x;
    EXPECT_NEAR(p.solution[out2], inverted, 1e-7 * inverted) << x;
  }
  // Half way, both switches take sqrt(RON ROFF) = 1k: half the supply.
  const RecordedPoint& middle = sink.points[20];
  ASSERT_NEAR(middle.point.sweep1, 0.5, 1e-12);
  EXPECT_NEAR(middle.solution[out], 2.5, 1e-7);
  EXPECT_NEAR(middle.solution[out2], 2.5, 1e-7);
}

}  // namespace
}  // namespace qv::test
