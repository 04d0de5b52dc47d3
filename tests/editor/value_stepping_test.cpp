// Stepping a part's value with Up and Down and setting it with its slider: equal steps
// measured from the first value, the sign of a negative origin, parameters after the
// number kept, the range and the quantised slider values.
#include <gtest/gtest.h>

#include "editor/value_stepping.h"
#include "tests/editor/editor_fixture.h"

namespace qv::test {
namespace {

class ValueSteppingTest : public ::testing::Test {
 protected:
  Drawing d;
  CircuitElement& Resistor(const std::string& value, int rotation = 0) {
    CircuitElement& e = d.Part(*d.lib.resistor, 10, 10, rotation);
    SetAttributeValue(d.doc.circuit, e, kAttrPart, "R1");
    SetAttributeValue(d.doc.circuit, e, kAttrValue, value);
    e.style.flags |= kStyleSelected;
    return e;
  }
  static std::string Value(const CircuitElement& e) { return GetAttributeValue(&e, kAttrValue); }
};

TEST_F(ValueSteppingTest, UpAndDownAddEqualStepsOfTheFirstValue) {
  CircuitElement& r = Resistor("1k");
  EXPECT_TRUE(IsSliderType(r.definition));
  ASSERT_TRUE(StepSelectedValues(d.doc, true, 5));
  EXPECT_EQ(Value(r), "1050");
  ASSERT_TRUE(StepSelectedValues(d.doc, true, 5));
  EXPECT_EQ(Value(r), "1100") << "measured from the origin, not from 1050";
  StepSelectedValues(d.doc, false, 5);
  StepSelectedValues(d.doc, false, 5);
  EXPECT_EQ(Value(r), "1000");
  double origin = 0, low = 0, high = 0;
  GetSliderRange(d.doc, r, origin, low, high);
  EXPECT_EQ(origin, 1000);
  EXPECT_EQ(low, -1000);
  EXPECT_EQ(high, 3000);
  // An unselected part stays.
  r.style.flags = 0;
  EXPECT_FALSE(StepSelectedValues(d.doc, true, 5));
  EXPECT_EQ(Value(r), "1000");
}

TEST_F(ValueSteppingTest, StepsCarryTheOriginsSignKeepTheRestAndDefaultToOnePercent) {
  struct Case {
    std::string value;
    double percent;
    bool up;
    std::string after;
  };
  const Case cases[] = {
      {"-10", 10, true, "-11"},          // a negative origin steps away from zero on Up
      {"-10", 10, false, "-9"},
      {"100 TC=0.01", 10, true, "110 TC=0.01"},  // parameters after the number stay
      {"200", 0, true, "202"},           // 0 percent counts as 1
  };
  for (const Case& c : cases) {
    d.doc.circuit.elements.clear();
    CircuitElement& r = Resistor(c.value);
    StepSelectedValues(d.doc, c.up, c.percent);
    EXPECT_EQ(Value(r), c.after) << c.value;
  }
  EXPECT_EQ(GetSliderStep(0, 5), 0);
}

TEST_F(ValueSteppingTest, TheSliderSpansItsRangeAndQuantisesToTheStep) {
  CircuitElement& r = Resistor("1k");
  const SliderGeometry g = ValueSliderGeometry(d.doc, r);
  // A horizontal resistor not turned: the bar runs along y beside the part.
  EXPECT_EQ(g.hit.right - g.hit.left == 48 || g.hit.bottom - g.hit.top == 48, true);
  const GridPoint start{g.hit.left, g.hit.top}, end{g.hit.right, g.hit.bottom};
  EXPECT_DOUBLE_EQ(SliderValueAt(d.doc, r, start, 5), -1000);
  EXPECT_DOUBLE_EQ(SliderValueAt(d.doc, r, end, 5), 3000);
  // A quarter along gives 0; a little further is floored to a whole step of 200.
  const GridPoint quarter = g.alongY ? GridPoint{g.hit.left, g.hit.top + 12} : GridPoint{g.hit.left + 12, g.hit.top};
  EXPECT_NEAR(SliderValueAt(d.doc, r, quarter, 5), 0, 1e-9);
  const GridPoint further = g.alongY ? GridPoint{g.hit.left, g.hit.top + 15} : GridPoint{g.hit.left + 15, g.hit.top};
  EXPECT_NEAR(SliderValueAt(d.doc, r, further, 5), 200, 1e-9);
  EXPECT_TRUE(SetPartValue(d.doc, r, 200));
  EXPECT_EQ(Value(r), "200");
  EXPECT_FALSE(SetPartValue(d.doc, r, 200)) << "the same text changes nothing";
}

}  // namespace
}  // namespace qv::test
