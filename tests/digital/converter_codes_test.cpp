// The codes of the converter primitives: an A/D conversion rounds (v - gnd) / span x 2^n to
// the nearest step and holds it to the range, flagging over-range; a D/A code counts half
// steps, an unknown input counting as half its bit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "digital/converters.h"
#include "digital/digital_state.h"

namespace qv {
namespace {

TEST(ConverterCodes, AdcRoundsToTheNearestStepAndFlagsOverRange) {
  struct Case {
    double input, reference, ground;
    int bits, code;
    bool over;
  };
  const Case cases[] = {
      {2.5, 5.0, 0.0, 8, 128, false},     // half scale
      {6.0, 5.0, 0.0, 8, 255, true},      // above the reference
      {-0.1, 5.0, 0.0, 8, 0, true},       // below ground
      {3.0, 3.0, 3.0, 8, 255, false},     // no span: full scale without over-range
      {0.0, 5.0, 0.0, 4, 0, false},
      {5.0 * 7.49 / 16, 5.0, 0.0, 4, 7, false},   // just below a half step rounds down
      {5.0 * 7.51 / 16, 5.0, 0.0, 4, 8, false},   // just above rounds up
      {5.0 * 15.4 / 16, 5.0, 0.0, 4, 15, false},  // the top step, not yet over
      {5.0 * 15.6 / 16, 5.0, 0.0, 4, 15, true},   // rounds to 16: held, over range
      {3.5, 6.0, 1.0, 4, 8, false},       // measured from the ground input
      {1.0, -4.0, 0.0, 3, 0, true},       // a negative span
      {2.5, 5.0, 0.0, 1, 1, false},
  };
  for (const Case& c : cases) {
    bool over = !c.over;
    EXPECT_EQ(AdcCode(c.input, c.reference, c.ground, c.bits, over), c.code) << c.input << " of " << c.reference;
    EXPECT_EQ(over, c.over) << c.input << " of " << c.reference;
  }
  bool over = false;
  EXPECT_EQ(AdcCode(std::nan(""), 5.0, 0.0, 4, over), 0);
  EXPECT_TRUE(over);
}

TEST(ConverterCodes, DacCountsHalfStepsFromTheLastInput) {
  const int one = MakeState(kLevel1, 4), zero = MakeState(kLevel0, 4), x = MakeState(kLevelX, 4);
  const int rise = MakeState(kLevelRise, 4), fall = MakeState(kLevelFall, 4);
  struct Case {
    std::vector<int> inputs;  // first input most significant
    int halfSteps;
  };
  const Case cases[] = {
      {{one, x, zero, zero}, 16 + 4},
      {{one, one, one, one}, 30},
      {{zero, zero, zero, zero}, 0},
      {{zero, zero, zero, one}, 2},
      {{x, x, x, x}, 15},
      {{rise, fall}, 4},  // a rising input counts at its final level
  };
  for (const Case& c : cases) EXPECT_EQ(DacHalfStepCode(c.inputs), c.halfSteps);
  // Full scale of n bits is (2^n - 1) / 2^n of the reference.
  EXPECT_DOUBLE_EQ(DacGainOfCode(30, 4), 15.0 / 16.0);
  EXPECT_DOUBLE_EQ(DacGainOfCode(20, 4), 10.0 / 16.0);
}

// A step rejected at the time a DAC transition started returns the DAC to the codes and
// start of the last accepted point.
TEST(ConverterCodes, RejectedStepRestoresTheDacTransition) {
  ForgetConverters();
  DacConverterRecord c;
  c.bits = 4;
  c.code = 4;
  c.oldCode = 2;
  c.start = 1e-6;
  AddDacConverter(c);
  AcceptDacPoint();
  DacConverterRecord& live = DacConverters().front();
  live.oldCode = live.code;
  live.code = 20;
  live.start = 2e-6;
  RejectDacPoint();
  EXPECT_EQ(DacConverters().front().code, 4);
  EXPECT_EQ(DacConverters().front().oldCode, 2);
  EXPECT_DOUBLE_EQ(DacConverters().front().start, 1e-6);
  ForgetConverters();
}

}  // namespace
}  // namespace qv
