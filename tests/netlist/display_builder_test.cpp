// The displays of digital nodes: a seven-segment display and a digital LED build their
// display devices alone, linked to their parts.
#include <gtest/gtest.h>

#include "devices/display_records.h"
#include "tests/netlist/builder_fixture.h"

namespace qv {
namespace {

class DisplayBuilderTest : public test::BuilderFixture {};

TEST_F(DisplayBuilderTest, DigitalDisplaysBuildTheirDevicesAlone) {
  CircuitElement& segments = AddPart(127, "D1", {1, 2, 3, 4, 5, 6, 7}, "");
  CircuitElement& led = AddPart(125, "DL1", {8}, "");
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  const SevenSegmentDisplay* display = First<SevenSegmentDisplay>(DeviceKind::SevenSegmentDisplay);
  ASSERT_NE(display, nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(display->segments[i], i + 1);
  EXPECT_EQ(display->header.part, &segments);
  EXPECT_EQ(segments.device, &display->header);
  const DigitalLed* digital = First<DigitalLed>(DeviceKind::DigitalLed);
  ASSERT_NE(digital, nullptr);
  EXPECT_EQ(digital->pin, 8);
  EXPECT_EQ(led.device, &digital->header);
  // Nothing else: no sense sources, no resistors.
  EXPECT_EQ(DeviceCount(DeviceKind::SpiceSource), 0);
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 0);
}

}  // namespace
}  // namespace qv
