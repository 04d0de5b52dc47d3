// The texts of complex values in Dynamic AC: every first/second choice against the value
// 3 + 4j (magnitude 5, 13.979 dB, 53.130 degrees, 0.92730 radians), and the rules that
// keep a pair of choices consistent.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/complex_value_display.h"
#include "app/dynamic_mode_text.h"

namespace qv {
namespace {

std::string FourDigits(double v) {
  char text[32];
  std::snprintf(text, sizeof text, " %.4g ", v);  // blanks around: the text is trimmed
  return text;
}

TEST(ComplexValueDisplayTest, EachChoiceFormatsItsPart) {
  struct Case {
    int first, second;
    const char* text;
  };
  const Case cases[] = {
      {kDynamicFirstMagnitude, kDynamicSecondDegrees, "5,53.13"},
      {kDynamicFirstMagnitude, kDynamicSecondRadians, "5,0.9273"},
      {kDynamicFirstDb, kDynamicSecondNone, "13.98"},
      {kDynamicFirstReal, kDynamicSecondImaginary, "3,4"},
      {kDynamicFirstNone, kDynamicSecondDegrees, "53.13"},
      {kDynamicFirstNone, kDynamicSecondImaginary, "4"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatComplexValue(3, 4, c.first, c.second, FourDigits), c.text) << c.first << "/" << c.second;
  // A zero magnitude in dB is a very low level, not a fault.
  EXPECT_EQ(FormatComplexValue(0, 0, kDynamicFirstDb, kDynamicSecondNone, FourDigits), "-6000");
}

TEST(ComplexValueDisplayTest, ChoicesAreMadeConsistent) {
  struct Case {
    int first, second, expected;
  };
  const Case cases[] = {
      {kDynamicFirstMagnitude, kDynamicSecondImaginary, kDynamicSecondDegrees},
      {kDynamicFirstDb, kDynamicSecondImaginary, kDynamicSecondDegrees},
      {kDynamicFirstReal, kDynamicSecondDegrees, kDynamicSecondImaginary},
      {kDynamicFirstReal, kDynamicSecondRadians, kDynamicSecondImaginary},
      {kDynamicFirstNone, kDynamicSecondNone, kDynamicSecondDegrees},
      {kDynamicFirstMagnitude, kDynamicSecondNone, kDynamicSecondNone},
      {kDynamicFirstReal, kDynamicSecondNone, kDynamicSecondNone},
  };
  for (const Case& c : cases) {
    int first = c.first, second = c.second;
    MakeComplexDisplayConsistent(first, second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.expected) << c.first << "/" << c.second;
  }
  // Real displays show unsigned currents: outside Dynamic AC, and a magnitude alone.
  EXPECT_TRUE(IsRealValueDisplay(false, kDynamicFirstReal, kDynamicSecondImaginary));
  EXPECT_TRUE(IsRealValueDisplay(true, kDynamicFirstDb, kDynamicSecondNone));
  EXPECT_FALSE(IsRealValueDisplay(true, kDynamicFirstMagnitude, kDynamicSecondDegrees));
  EXPECT_FALSE(IsRealValueDisplay(true, kDynamicFirstReal, kDynamicSecondNone));
}

}  // namespace
}  // namespace qv
