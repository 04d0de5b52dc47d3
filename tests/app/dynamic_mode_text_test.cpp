// The lines of the dynamic modes' text object: which lines each mode has, the displayed
// items in their order, and the complex value format of Dynamic AC.
#include <gtest/gtest.h>

#include "app/dynamic_mode_text.h"

namespace qv {
namespace {

TEST(DynamicModeText, LinesOfEachMode) {
  DynamicTextFacts ac;
  ac.ac = true;
  ac.frequency = 1000;
  ac.temperature = 27;
  ac.voltages = ac.currents = true;
  ac.condition = true;  // Dynamic AC never shows conditions
  EXPECT_EQ(DynamicModeText(ac),
            "Dynamic AC\r\nFrequency=1000\r\nTemperature=27\r\nDisplaying AC Voltages, Currents\r\nFormat: Mag, Degrees");

  DynamicTextFacts dc;
  dc.temperature = 50.5;
  dc.branchLabel = "R1=2K";
  dc.voltages = dc.power = dc.condition = true;
  EXPECT_EQ(DynamicModeText(dc),
            "Dynamic DC\r\nTemperature=50.5\r\nR1=2K\r\nDisplaying DC Voltages, Power Terms, Condition");
  // Nothing displayed: no Displaying line, and the last line has no line end.
  EXPECT_EQ(DynamicModeText(DynamicTextFacts{}), "Dynamic DC\r\nTemperature=27");
}

TEST(DynamicModeText, FormatLineOfTheComplexValues) {
  const struct {
    int first, second;
    const char* format;
  } cases[] = {
      {kDynamicFirstMagnitude, kDynamicSecondDegrees, "Format: Mag, Degrees"},
      {kDynamicFirstDb, kDynamicSecondRadians, "Format: dB, Radians"},
      {kDynamicFirstReal, kDynamicSecondImaginary, "Format: Real, Imag"},
      {kDynamicFirstNone, kDynamicSecondDegrees, "Format: Degrees"},
      {kDynamicFirstMagnitude, kDynamicSecondNone, "Format: Mag"},
  };
  for (const auto& c : cases) {
    DynamicTextFacts facts;
    facts.ac = true;
    facts.frequency = 2.5e6;
    facts.firstValue = c.first;
    facts.secondValue = c.second;
    EXPECT_EQ(DynamicModeText(facts), std::string("Dynamic AC\r\nFrequency=2.5e+06\r\nTemperature=27\r\n") + c.format)
        << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace qv
