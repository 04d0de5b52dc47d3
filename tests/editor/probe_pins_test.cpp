// Which pins a probe click means: the pin lying at the click, and on a transistor the two
// pins whose joining line passes nearest the click, the nearer pin first, named by the
// first letters of the pins' names.
#include <gtest/gtest.h>

#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "editor/probe_pins.h"
#include "editor/probe_target.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::Drawing;
using test::Fixture;

// An NPN transistor with its collector at 4,0, base at 0,2 and emitter at 4,4 of its
// origin, placed at 10,10.
class ProbePinsTest : public ::testing::Test {
 protected:
  ProbePinsTest()
      : npn(Fixture::MakeComponent(FindElectricalTypeByName("NPN"), "Test NPN", nullptr, {{4, 0}, {0, 2}, {4, 4}})),
        q1(drawing.Part(*npn, 10, 10)) {}
  Drawing drawing;
  std::unique_ptr<ComponentDefinition> npn;
  CircuitElement& q1;
};

TEST_F(ProbePinsTest, NearestPairAndItsLetters) {
  ASSERT_GE(npn->type, 0);
  EXPECT_TRUE(HasPinPairVariables(q1));
  EXPECT_FALSE(HasPinPairVariables(drawing.Part(*drawing.lib.resistor, 30, 30)));
  const std::string names = GetPinName(*npn, 0) + GetPinName(*npn, 1) + GetPinName(*npn, 2);
  struct Case {
    double x, y;
    int first, second;
  };
  const Case cases[] = {
      {12.2, 11.2, 0, 1},  // between collector and base, nearer the collector
      {11.0, 12.8, 1, 2},  // between base and emitter, nearer the base
      {14.5, 13.5, 2, 0},  // beside the collector-emitter line, nearer the emitter
  };
  for (const Case& c : cases) {
    const auto pair = NearestPinPair(q1, c.x, c.y);
    ASSERT_TRUE(pair.has_value()) << c.x << "," << c.y;
    EXPECT_EQ(pair->first, c.first) << c.x << "," << c.y;
    EXPECT_EQ(pair->second, c.second) << c.x << "," << c.y;
  }
  // More than 4 units outside the pins' box: no pair.
  EXPECT_FALSE(NearestPinPair(q1, 19.5, 12).has_value());
  EXPECT_TRUE(NearestPinPair(q1, 13.5, 12).has_value());
  char letters[2];
  PinPairLetters(q1, 0, 1, letters);
  EXPECT_EQ(letters[0], GetPinName(*npn, 0)[0]) << names;
  EXPECT_EQ(letters[1], GetPinName(*npn, 1)[0]) << names;
}

TEST_F(ProbePinsTest, PinAtTheClick) {
  // Fine units: 8 per grid unit; the base pin is at 10,12.
  PinAtPoint at = PartPinAt(drawing.doc.circuit, 0, {80, 96});
  EXPECT_EQ(at.part, &q1);
  EXPECT_EQ(at.pin, 1);
  at = PartPinAt(drawing.doc.circuit, 0, {81, 95});
  EXPECT_EQ(at.pin, 1) << "within a quarter unit";
  EXPECT_EQ(PartPinAt(drawing.doc.circuit, 0, {84, 96}).part, nullptr);
  EXPECT_EQ(PartPinAt(drawing.doc.circuit, 1, {80, 96}).part, nullptr) << "another page";
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A macro's Select Node(s) rows: one per connected pin, "pin<TAB>node", the node by its
// node-name text when it has one; none for a letter other than V.
TEST(ProbeSelectNodes, RowsOfTheConnectedPins) {
  test::Drawing drawing;
  ComponentPin in, out, spare;
  in.kind = out.kind = spare.kind = '?';
  in.name = "IN";
  out.name = "OUT";
  spare.name = "NC";
  auto macro = test::Fixture::MakeComponent(FindElectricalTypeByName("Macro"), "Test Macro", nullptr, {});
  macro->pins = {in, out, spare};
  CircuitElement& x1 = drawing.Part(*macro, 10, 10);
  x1.pinNodes[0] = 3;
  x1.pinNodes[1] = 5;
  x1.pinNodes[2] = -1;
  GridTextRecord& label = drawing.Text("CLK", 4, 4);
  label.flags |= kGridTextNodeName;
  label.nodeNumber = 3;
  const std::vector<ProbeNodeRow> rows = ProbeSelectNodeRows(drawing.doc, x1, 'V');
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, GetPinName(*macro, 0) + "\tCLK");
  EXPECT_EQ(rows[0].node, 3);
  EXPECT_EQ(rows[1].node, 5);
  EXPECT_EQ(rows[1].text.substr(0, GetPinName(*macro, 1).size() + 1), GetPinName(*macro, 1) + "\t");
  EXPECT_TRUE(ProbeSelectNodeRows(drawing.doc, x1, 'I').empty());
}

}  // namespace
}  // namespace qv
