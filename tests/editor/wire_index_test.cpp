// Tidying wires: splits where a wire end, a pin or a node-name text touches the middle of
// a wire, merges of collinear pieces that meet without a junction, zero-length wires, and
// snapping to nearby grid points.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "editor/wire_index.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using test::Drawing;

// The tests draw a few elements into a fresh Drawing, run an editor call on its circuit and read
// the circuit back, by wire count or by looking up wires by their ends. CleanUpWires changes the
// circuit in place, and its result tells whether it changed something. Its second argument limits
// the pass to one element, null meaning the whole circuit, and its third also cuts wires that
// merely cross. The later tests cover the grid points an element offers, snapping to them, and
// newly drawn segments.
TEST(Rewiring, AWireEndInTheMiddleOfAnotherSplitsIt) {
  test::RecordingUi ui;
  Drawing d;
  d.Wire(0, 0, 10, 0);
  d.Wire(5, 0, 5, 8);  // a T: its end lies on the first wire
  EXPECT_TRUE(CleanUpWires(d.doc.circuit, nullptr, false));
  EXPECT_EQ(d.Count(kElementWire), 3);
  EXPECT_TRUE(d.HasWire(0, 0, 5, 0));
  EXPECT_TRUE(d.HasWire(5, 0, 10, 0));
  EXPECT_TRUE(d.HasWire(5, 0, 5, 8));
  // The status bar said what went on, and was cleared.
  ASSERT_GE(ui.statusTexts.size(), 2u);
  EXPECT_EQ(ui.statusTexts.front(), "Rewiring.");
  EXPECT_EQ(ui.statusTexts.back(), "");
}

TEST(Rewiring, CrossingWiresStayWholeUnlessSplitAlong) {
  Drawing d;
  d.Wire(0, 4, 10, 4);
  d.Wire(5, 0, 5, 10);
  EXPECT_FALSE(CleanUpWires(d.doc.circuit, nullptr, false));
  EXPECT_EQ(d.Count(kElementWire), 2);
  // Runs on the drawing the first call left whole. Both wires are now cut at (5, 4), so two wires
  // become four.
  EXPECT_TRUE(CleanUpWires(d.doc.circuit, nullptr, true));
  EXPECT_EQ(d.Count(kElementWire), 4);
  EXPECT_TRUE(d.HasWire(0, 4, 5, 4));
  EXPECT_TRUE(d.HasWire(5, 4, 10, 4));
  EXPECT_TRUE(d.HasWire(5, 0, 5, 4));
  EXPECT_TRUE(d.HasWire(5, 4, 5, 10));
}

TEST(Rewiring, PinsAndNodeNamesSplitWires) {
  Drawing d;
  d.Wire(0, 3, 20, 3);
  d.Part(*d.lib.ground, 7, 3);
  GridTextRecord& name = d.Text("OUT", 15, 3);
  // The flag makes the text a node name and has to be set before the cleanup runs. The one wire is
  // then cut twice, at x = 7 and x = 15, so a piece made by the first cut must itself still be
  // open to the second.
  name.flags |= kGridTextNodeName;
  EXPECT_TRUE(CleanUpWires(d.doc.circuit, nullptr, false));
  EXPECT_TRUE(d.HasWire(0, 3, 7, 3));
  EXPECT_TRUE(d.HasWire(7, 3, 15, 3));
  EXPECT_TRUE(d.HasWire(15, 3, 20, 3));
  EXPECT_EQ(d.Count(kElementWire), 3);
}

TEST(Rewiring, CollinearPiecesMergeUnlessAJunctionHoldsThem) {
  struct Case {
    const char* name;
    int third;  // 0 none, 1 a wire, 2 a pin, 3 a node-name text at (10, 0)
    int wires;
  };
  // With nothing else at (10, 0) the two pieces become one. A third wire leaves both pieces and
  // itself, hence 3, while a pin or a name adds no wire, hence 2.
  for (const Case& c : {Case{"alone", 0, 1}, Case{"third wire", 1, 3}, Case{"pin", 2, 2}, Case{"node name", 3, 2}}) {
    Drawing d;
    d.Wire(0, 0, 10, 0);
    d.Wire(10, 0, 20, 0);
    if (c.third == 1) d.Wire(10, 0, 10, 6);
    if (c.third == 2) d.Part(*d.lib.ground, 10, 0);
    if (c.third == 3) d.Text("N1", 10, 0).flags |= kGridTextNodeName;
    CleanUpWires(d.doc.circuit, nullptr, false);
    EXPECT_EQ(d.Count(kElementWire), c.wires) << c.name;
    if (c.third == 0) {
      EXPECT_TRUE(d.HasWire(0, 0, 20, 0));
    }
  }
}

TEST(Rewiring, OverlapsMergeIntoTheirUnionAndZeroLengthWiresGo) {
  Drawing d;
  d.Wire(0, 5, 12, 5);
  d.Wire(8, 5, 20, 5);
  d.Wire(3, 9, 3, 9);
  d.Wire(6, 0, 6, 4);
  d.Wire(6, 2, 6, 7);
  EXPECT_TRUE(CleanUpWires(d.doc.circuit, nullptr, false));
  // Five wires go in: 0..12 and 8..20 become 0..20, 0..4 and 2..7 become 0..7, and the wire from
  // (3, 9) to itself disappears.
  EXPECT_EQ(d.Count(kElementWire), 2);
  EXPECT_TRUE(d.HasWire(0, 5, 20, 5));
  EXPECT_TRUE(d.HasWire(6, 0, 6, 7));
}

TEST(Rewiring, OnePassOverOneElement) {
  Drawing d;
  d.Wire(0, 0, 10, 0);
  d.Wire(0, 8, 10, 8);
  CircuitElement& part = d.Part(*d.lib.ground, 4, 8);
  // Passing the part limits the work to what it touches: its pin at (4, 8) cuts the second wire in
  // two, and with the untouched first wire that makes three.
  EXPECT_TRUE(CleanUpWires(d.doc.circuit, &part, false));
  EXPECT_TRUE(d.HasWire(0, 8, 4, 8));
  EXPECT_TRUE(d.HasWire(0, 0, 10, 0));
  EXPECT_EQ(d.Count(kElementWire), 3);
}

TEST(Rewiring, OtherPagesAreLeftAlone) {
  Drawing d;
  // Inserting at begin() + 1 needs a page to be there already. On one page the end at (5, 0) would
  // cut the first wire, as in the first test.
  d.doc.circuit.pages.insert(d.doc.circuit.pages.begin() + 1, CircuitPage{});
  d.Wire(0, 0, 10, 0, 0);
  d.Wire(5, 0, 5, 5, 1);
  EXPECT_FALSE(CleanUpWires(d.doc.circuit, nullptr, false));
  EXPECT_EQ(d.Count(kElementWire), 2);
}

TEST(GridPoints, OfWiresPartsAndDiagonals) {
  Drawing d;
  // A straight wire offers each grid point it covers, both ends included: y = 1, 2, 3, 4. The
  // points follow the drawing direction, so a wire drawn leftwards ends with (0, 3), and a
  // diagonal offers its two ends alone.
  EXPECT_EQ(GetGridPoints(d.Wire(2, 1, 2, 4)).size(), 4u);
  EXPECT_EQ(GetGridPoints(d.Wire(3, 3, 0, 3)).back(), (GridPoint{0, 3}));
  EXPECT_EQ(GetGridPoints(d.Wire(0, 0, 5, 5)).size(), 2u);
  const std::vector<GridPoint> pins = GetGridPoints(d.Part(*d.lib.resistor, 1, 2, 1));
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[1], (GridPoint{1, 8}));
}

TEST(Snapping, ToTheNearestPointWithinOneUnit) {
  Drawing d;
  d.Wire(0, 0, 10, 0);
  d.Part(*d.lib.resistor, 20, 5);
  struct Case {
    GridPoint point, expected;
  };
  // One unit is allowed in x and y at once, so (11, 1) reaches the wire end (10, 0), but (12, 1)
  // is two away in x and stays. The resistor's pins are at (20, 5) and (26, 5).
  const Case cases[] = {{{4, 1}, {4, 0}},   {{11, 1}, {10, 0}}, {{12, 1}, {12, 1}},
                        {{19, 6}, {20, 5}}, {{27, 5}, {26, 5}}, {{4, 3}, {4, 3}}};
  for (const Case& c : cases)
    EXPECT_EQ(SnapToNearestGridPoint(d.doc.circuit, 0, c.point), c.expected) << c.point.x << "," << c.point.y;
  // A dragged wire moves whole onto the nearest point and keeps its shape.
  CircuitElement& wire = d.Wire(19, 4, 19, 0);
  EXPECT_TRUE(SnapElementToNearbyPoints(d.doc.circuit, wire));
  // Moving just the end at (19, 4) onto the pin at (20, 5) would give differences of 1 and 5 here;
  // 0 and 4 are those of the wire as drawn.
  EXPECT_EQ(wire.x1 - wire.x2, 0);
  EXPECT_EQ(wire.y1 - wire.y2, 4);
}

TEST(WireSegments, DrawnWiresAskForRewiring) {
  Drawing d;
  EXPECT_EQ(AddWireSegment(d.doc.circuit, 5, 5, 5, 5), nullptr) << "no zero-length wire";
  CircuitElement* wire = AddWireSegment(d.doc.circuit, 0, 0, 0, 9);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(wire->style.IsSelected());
  EXPECT_EQ(d.doc.circuit.wireCleanupRequest, 1);
}

}  // namespace
}  // namespace qv
