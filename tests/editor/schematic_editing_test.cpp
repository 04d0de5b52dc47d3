// Editing a schematic without windows: selecting by a box, turning and flipping the
// selection, dragging it with wires that follow, drawing wires, placing parts, the
// clipboard between two schematics, and undo that gives back the very same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/node_numbering.h"
#include "circuit/part_naming.h"
#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/edit_commands.h"
#include "editor/editor_settings.h"
#include "editor/element_transfer.h"
#include "editor/move_selection.h"
#include "editor/part_placement.h"
#include "editor/wire_drawing.h"
#include "editor/wire_index.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::Drawing;
using test::FixedTextMeasure;

// Only the address of this variable is used: the drawings below store it in mainView, which just
// has to be non-null for their documents to count as having a view.
int g_viewStandIn = 0;

// A drawing whose document keeps undo steps (it has a view to stand in for).
struct EditDrawing : Drawing {
  // The clipboard is one object shared by the whole program, so it is emptied here and again in
  // the destructor to keep one test's copy out of the next. A test with two drawings must build
  // both before it cuts or copies, because building the second one empties the clipboard again.
  EditDrawing() {
    doc.mainView = &g_viewStandIn;
    doc.circuit.hasView = true;
    doc.circuit.wireCleanup = CleanUpWiresBeforeNumbering;
    doc.circuit.pages.resize(1);
    SchematicClipboard() = {};
  }
  ~EditDrawing() { SchematicClipboard() = {}; }
  // Sets the flag directly and leaves the selection of other elements as it is. It returns the
  // element it was given, so it can wrap the call that creates a part or wire.
  CircuitElement& Selected(CircuitElement& e) {
    e.style.flags |= kStyleSelected;
    return e;
  }
  // The name is written straight into the attribute. Tests that afterwards expect the next free
  // name call RecountPartNames themselves, so that the counters know about names given this way.
  CircuitElement& Named(const ComponentDefinition& def, const std::string& name, int x, int y) {
    CircuitElement& part = Part(def, x, y);
    SetAttributeValue(doc.circuit, part, kAttrPart, name);
    return part;
  }
  // Whether some wire has an end at the point.
  bool WireEndAt(GridPoint p) const {
    // Both ends are compared because a wire may have been drawn in either direction. A wire that
    // merely passes through the point does not count.
    for (const CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementWire && ((e.x1 == p.x && e.y1 == p.y) || (e.x2 == p.x && e.y2 == p.y))) return true;
    return false;
  }
  // The names come in the order of the element list, so a comparison with this result checks the
  // order of the parts as well as their names.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementPart) names.push_back(GetAttributeValue(&e, kAttrPart));
    return names;
  }
};

// ---- box selection ----

TEST(BoxSelect, ObjectsThatOnlyTouchTheBoxFromOutsideStayOut) {
  struct Case {
    const char* what;
    GridRect wire;
    bool selected;
  };
  // The box is (10, 10) to (20, 20).
  const Case cases[] = {
      {"a vertical wire ending on the top edge from above", {15, 2, 15, 10}, false},
      {"a vertical wire running into the box", {15, 2, 15, 12}, true},
      {"a vertical wire starting on the bottom edge going down", {15, 20, 15, 30}, false},
      {"a horizontal wire ending on the left edge", {2, 15, 10, 15}, false},
      {"a horizontal wire crossing the box", {2, 15, 30, 15}, true},
      {"a wire far away", {40, 40, 50, 40}, false},
  };
  for (const Case& c : cases) {
    // Each case gets a drawing of its own, so the box finds one wire and no selection left over
    // from the case before.
    EditDrawing d;
    CircuitElement& w = d.Wire(c.wire.left, c.wire.top, c.wire.right, c.wire.bottom);
    SelectInRect(d.doc, 0, {10, 10, 20, 20}, kRectSelect, false, FixedTextMeasure());
    EXPECT_EQ(w.style.IsSelected(), c.selected) << c.what;
  }
}

TEST(BoxSelect, APartNeedsAPinInsideAndShiftToggles) {
  EditDrawing d;
  const GridRect box{10, 10, 13, 20};
  // Its body crosses the box, but both pins (8, 15) and (14, 15) lie outside.
  CircuitElement& across = d.Part(*d.lib.resistor, 8, 15);
  // Its pins are (11, 16) and (17, 16). The first lies in the box and the second is beyond the
  // right edge at 13, so one pin inside is enough.
  CircuitElement& inside = d.Part(*d.lib.resistor, 11, 16);
  CircuitElement& far = d.Part(*d.lib.resistor, 40, 40);
  // Selected by hand first, so that the plain selection has something outside the box to deselect.
  far.style.flags |= kStyleSelected;
  SelectInRect(d.doc, 0, box, kRectSelect, false, FixedTextMeasure());
  EXPECT_FALSE(across.style.IsSelected());
  EXPECT_TRUE(inside.style.IsSelected());
  EXPECT_FALSE(far.style.IsSelected()) << "without toggling, what is outside is deselected";
  // The call before cleared this flag, so it is set again. Going into the toggle both parts are
  // selected: the one inside must lose its flag and the one outside must keep it.
  far.style.flags |= kStyleSelected;
  SelectInRect(d.doc, 0, box, kRectToggle, false, FixedTextMeasure());
  EXPECT_FALSE(inside.style.IsSelected()) << "toggled off";
  EXPECT_TRUE(far.style.IsSelected()) << "toggling leaves the outside alone";
}

// The codes are made of edge bits: 0x100 left, 0x200 right, 0x400 top and 0x800 bottom. A corner
// has the bits of its two edges, so the top left is 0x400 + 0x100 = 0x500 and the bottom right
// 0x800 + 0x200 = 0xA00. The handles in between sit at the middles of the edges, here x = 15 and y
// = 20. A point on an edge between two handles, such as (11, 10), gives 0.
TEST(BoxSelect, ResizeHandlesAreHitOnlyExactlyAtToleranceZero) {
  const GridRect box{10, 10, 20, 30};
  struct Case {
    GridPoint p;
    int code;
  };
  const Case cases[] = {{{10, 10}, 0x500}, {{15, 10}, 0x400}, {{20, 10}, 0x600}, {{20, 20}, 0x200},
                        {{20, 30}, 0xA00}, {{15, 30}, 0x800}, {{10, 30}, 0x900}, {{10, 20}, 0x100},
                        {{11, 10}, 0},     {{15, 15}, 0}};
  for (const Case& c : cases) EXPECT_EQ(HitTestResizeHandles(box, c.p, 0, 255), c.code) << c.p.x << "," << c.p.y;
  // The point is exactly 2 away from the corner on both axes, so the tolerance includes its own
  // limit.
  EXPECT_EQ(HitTestResizeHandles(box, {12, 12}, 2, 255), 0x500) << "within the tolerance";
  EXPECT_EQ(HitTestResizeHandles(box, {10, 10}, 0, 0x80), 0) << "a handle left out of the mask";
}

// ---- rotate and flip ----

TEST(BoxOperations, RotatingABoxTurnsItsPointsAQuarterAndKeepsThePageInPositiveCoordinates) {
  EditDrawing d;
  // The box centre is (5, 2). A point at offset (dx, dy) from it goes to (5 + dy, 2 - dx): the end
  // (0, 0) has offset (-5, -2) and lands on (3, 7), the end (10, 4) has offset (5, 2) and lands on
  // (7, -3). The wire keeps the order of its ends, while the box afterwards is given with its
  // smaller coordinates first.
  CircuitElement& w = d.Selected(d.Wire(0, 0, 10, 4));
  SetBox(d.doc, {0, 0, 10, 4});
  ASSERT_TRUE(RotateBox(d.doc, 0, false, FixedTextMeasure()));
  EXPECT_EQ((GridRect{w.x1, w.y1, w.x2, w.y2}), (GridRect{3, 7, 7, -3}));
  EXPECT_EQ(BoxRect(d.doc), (GridRect{3, -3, 7, 7}));
  // With undo the page then moves so that nothing is negative (the smallest becomes 2).
  EditDrawing e;
  CircuitElement& v = e.Selected(e.Wire(0, 0, 10, 4));
  SetBox(e.doc, {0, 0, 10, 4});
  ASSERT_TRUE(RotateBox(e.doc, 0, true, FixedTextMeasure()));
  // The turned wire alone would reach up to y = -3, as above, so the page has to move down by 5 to
  // bring that end to 2.
  EXPECT_EQ(std::min(v.y1, v.y2), 2);
  ASSERT_NE(UndoStepOf(e.doc), nullptr);
  EXPECT_STREQ(UndoStepOf(e.doc)->label.c_str(), "Rotate");
}

TEST(BoxOperations, TurnedAndFlippedPartsKeepTheirWiresOnTheirPins) {
  struct Case {
    const char* what;
    int command;  // 0 rotate, 1 flip x, 2 flip y
    int rotationBefore, rotationAfter;
  };
  // Codes 4 to 7 are the mirrored orientations. A turn takes 0 to 3 but the mirrored 4 to 5, so
  // the code counts down for a plain part and up for a mirrored one. A flip crosses between the
  // two groups: 5 becomes 1 and 1 becomes 7.
  const Case cases[] = {{"rotate", 0, 0, 3}, {"rotate mirrored", 0, 4, 5}, {"flip x of a mirrored part", 1, 5, 1},
                        {"flip y", 2, 1, 7}};
  for (const Case& c : cases) {
    EditDrawing d;
    CircuitElement& r = d.Selected(d.Part(*d.lib.resistor, 20, 20, c.rotationBefore));
    // The pins are asked for instead of computed, since their places depend on the starting
    // rotation. Each wire then has its first end on a pin, and the checks below compare x1 and y1
    // again, which needs the operation to keep the order of the wire's ends.
    const GridPoint a = GetPinPosition(&r, 0), b = GetPinPosition(&r, 1);
    CircuitElement& w1 = d.Selected(d.Wire(a.x, a.y, a.x, a.y - 5));
    CircuitElement& w2 = d.Selected(d.Wire(b.x, b.y, b.x + 5, b.y));
    // The box is 24 by 20 with its centre at (22, 20). A whole-numbered centre lets a quarter turn
    // take grid points to grid points.
    SetBox(d.doc, {10, 10, 34, 30});
    // FlipBox numbers its directions from 0, so command 1 (flip x) is passed as 0 and command 2
    // (flip y) as 1.
    if (c.command == 0) ASSERT_TRUE(RotateBox(d.doc, 0, true, FixedTextMeasure()));
    else ASSERT_TRUE(FlipBox(d.doc, 0, c.command == 1 ? 0 : 1, FixedTextMeasure()));
    EXPECT_EQ(r.rotation, c.rotationAfter) << c.what;
    EXPECT_EQ(GetPinPosition(&r, 0), (GridPoint{w1.x1, w1.y1})) << c.what;
    EXPECT_EQ(GetPinPosition(&r, 1), (GridPoint{w2.x1, w2.y1})) << c.what;
  }
}

TEST(BoxOperations, OneSelectedPartOfOddWidthTurnsAboutAGridCentre) {
  EditDrawing d;
  CircuitElement& r = d.Selected(d.Part(*d.lib.resistor, 10, 10));
  GridRect op;
  // No SetBox comes before this, so the rectangle is derived from the one selected part. Both
  // sides must be even, because half of an odd side would put the centre between grid points and
  // the turned pins would leave the grid.
  ASSERT_TRUE(GetBoxOperationRect(d.doc, op));
  EXPECT_EQ((op.right - op.left) % 2, 0);
  EXPECT_EQ((op.bottom - op.top) % 2, 0);
  ASSERT_TRUE(RotateBox(d.doc, 0, true, FixedTextMeasure()));
  EXPECT_EQ(r.rotation, 3);
  EXPECT_FALSE(HasBox(d.doc)) << "no box region is made for a single part";
}

// ---- dragging ----

TEST(DragMove, WiresFollowThePinsTheyEndOnAndTouchingPinsGetAWire) {
  // The preferences are shared between tests. Snapping is off here so that the part lands exactly
  // where the pointer says, without being pulled to a pin nearby, and it is put back to true at
  // the end.
  EditorPrefs().nodeSnap = false;
  EditDrawing d;
  CircuitElement& r1 = d.Selected(d.Named(*d.lib.resistor, "R1", 10, 10));
  CircuitElement& r2 = d.Named(*d.lib.resistor, "R2", 16, 10);  // touches R1's right pin
  CircuitElement& lead = d.Wire(2, 10, 10, 10);                  // ends on R1's left pin
  SelectionMove move;
  // The drag runs from (12, 10) to (14, 14), a movement of (2, 4). R1's pins go from (10, 10) and
  // (16, 10) to (12, 14) and (18, 14). The second option makes wires follow, and the third, off
  // here, would drag a copy.
  move.Begin(d.doc, 0, {12, 10}, MoveOptions{true, true, false}, FixedTextMeasure());
  EXPECT_TRUE(move.Step({14, 14}, false));
  // Ending at the point of the last step adds nothing. Positions are measured from the point given
  // to Begin, so R1 has moved by (2, 4) and not by twice that.
  move.End({14, 14}, false);
  EXPECT_EQ((GridPoint{r1.x1, r1.y1}), (GridPoint{12, 14}));
  EXPECT_EQ((GridPoint{lead.x2, lead.y2}), (GridPoint{12, 14})) << "the lead stretched";
  EXPECT_EQ((GridPoint{lead.x1, lead.y1}), (GridPoint{2, 10})) << "its other end stays";
  EXPECT_TRUE(d.HasWire(16, 10, 18, 14)) << "a new wire joins the pins that touched";
  EXPECT_EQ(r2.x1, 16);
  EXPECT_FALSE(lead.style.IsSelected()) << "the stretched wire gets its own selection back";
  // The numbering sees one node between the two resistors still.
  RenumberNodesIfDirty(d.doc.circuit, true);
  // Once R1 has left, the two pins no longer share a grid point. They can only have the same node
  // through the new wire from (16, 10) to (18, 14).
  EXPECT_EQ(r1.pinNodes[1], r2.pinNodes[0]);
  EXPECT_EQ(r1.pinNodes[0], lead.wireNode);
  EditorPrefs().nodeSnap = true;
}

TEST(DragMove, WithoutRubberbandingWiresStayAndTheUndoStepIsMove) {
  EditDrawing d;
  CircuitElement& r1 = d.Selected(d.Part(*d.lib.resistor, 10, 10));
  CircuitElement& lead = d.Wire(2, 10, 10, 10);
  SelectionMove move;
  move.Begin(d.doc, 0, {12, 10}, MoveOptions{true, false, false}, FixedTextMeasure());
  // End does the whole movement of 10 down without any Step before it. With the second option off,
  // the lead keeps its end at y = 10 although the pin it touched has gone to y = 20.
  move.End({12, 20}, false);
  EXPECT_EQ(r1.y1, 20);
  EXPECT_EQ(lead.y2, 10);
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Move");
}

TEST(DragMove, ShiftKeepsTheAxisOfTheFirstStepAndNothingPassesTheFarEdge) {
  EditorPrefs().nodeSnap = false;
  EditDrawing d;
  CircuitElement& r = d.Selected(d.Part(*d.lib.resistor, 10, 10));
  SelectionMove move;
  move.Begin(d.doc, 0, {10, 10}, MoveOptions{false, false, false}, FixedTextMeasure());
  move.Step({11, 10}, true);  // the first step sets the anchor
  // From the anchor the pointer went 9 across and 5 down, so the larger horizontal part wins. The
  // row stays 10 and the part follows in x to 20.
  move.Step({20, 15}, true);  // mostly horizontal: y stays on the anchor's row
  EXPECT_EQ((GridPoint{r.x1, r.y1}), (GridPoint{20, 10}));
  move.Step({40000, 10}, false);
  // Element bounds are in eighths of a grid unit. The limit is therefore the world limit times 8,
  // and the added 7 admits the remaining eighths of the last unit.
  EXPECT_LE(GetElementBounds(r).right, 8 * kMaxWorldCoordinate + 7);
  move.End({40000, 10}, false);
  EXPECT_LE(r.x1, kMaxWorldCoordinate);
  EditorPrefs().nodeSnap = true;
}

TEST(DragMove, PastTheTopLeftThePageShiftsSoTheSmallestCoordinateIsTwo) {
  EditDrawing d;
  d.Selected(d.Part(*d.lib.resistor, 3, 3));
  CircuitElement& other = d.Part(*d.lib.resistor, 20, 20);
  SelectionMove move;
  // The movement is (-3, -3), which puts the part's origin on (0, 0) and its body at negative
  // coordinates. The page shift then applies to parts that were not dragged too, which the second
  // part shows.
  move.Begin(d.doc, 0, {3, 3}, MoveOptions{false, false, false}, FixedTextMeasure());
  move.End({0, 0}, false);  // the body reaches above the origin now
  int top = INT_MAX;
  // Dividing by 8 turns the bounds from eighths into grid units, the unit in which the smallest
  // coordinate is 2.
  for (CircuitElement& e : d.doc.circuit.elements) top = std::min(top, GetElementBounds(e).top / 8);
  EXPECT_EQ(top, 2);
  EXPECT_GT(other.y1, 20) << "the whole page moved";
}

TEST(DragMove, CtrlDragsACopyWithANewName) {
  EditDrawing d;
  CircuitElement& r1 = d.Selected(d.Named(*d.lib.resistor, "R1", 10, 10));
  // Brings the name counters up to R1, so that the copy takes R2. The copy is added at the end of
  // the element list, where the last check looks for it.
  RecountPartNames(d.doc.circuit);
  SelectionMove move;
  move.Begin(d.doc, 0, {10, 10}, MoveOptions{true, false, true}, FixedTextMeasure());
  move.End({10, 20}, false);
  EXPECT_EQ(r1.y1, 10) << "the original stays";
  EXPECT_FALSE(r1.style.IsSelected());
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"R1", "R2"}));
  EXPECT_EQ(d.doc.circuit.elements.back().y1, 20);
}

TEST(DragMove, TurningWhileDraggingKeepsTheStretchedWireOnThePin) {
  EditorPrefs().nodeSnap = false;
  EditDrawing d;
  CircuitElement& r = d.Selected(d.Part(*d.lib.resistor, 10, 10));
  CircuitElement& lead = d.Wire(2, 10, 10, 10);
  SelectionMove move;
  move.Begin(d.doc, 0, {10, 10}, MoveOptions{true, true, false}, FixedTextMeasure());
  // The pointer stays on its starting point, so the turn is the only change. It has to give the
  // same code as RotateBox, 0 to 3.
  move.Rotate({10, 10}, false);
  move.End({10, 10}, false);
  EXPECT_EQ(r.rotation, 3);
  const GridPoint pin0 = GetPinPosition(&r, 0), pin1 = GetPinPosition(&r, 1);
  // The test does not say which of the pins the lead has to meet. It fails only when the stretched
  // end is on neither of them.
  EXPECT_TRUE((GridPoint{lead.x2, lead.y2}) == pin0 || (GridPoint{lead.x2, lead.y2}) == pin1);
  EditorPrefs().nodeSnap = true;
}

// ---- wires ----

TEST(WireDrawing, LegsFollowTheFirstMovementAndAStraightDragMakesOneWire) {
  EditorPrefs().nodeSnap = false;
  EditDrawing d;
  // The result is the number of wires made. Going horizontally first from (2, 2) to (10, 8) puts
  // the corner at (10, 2) and gives two wires.
  EXPECT_EQ(AddDrawnWire(d.doc, 0, {2, 2}, {10, 8}, false, kWireHorizontalFirst), 2);
  EXPECT_TRUE(d.HasWire(2, 2, 10, 2));
  EXPECT_TRUE(d.HasWire(10, 2, 10, 8));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Wire");
  // Vertical first, but both ends are on row 20. The vertical leg would have no length and is left
  // out, so a single wire remains.
  EXPECT_EQ(AddDrawnWire(d.doc, 0, {2, 20}, {10, 20}, false, kWireVerticalFirst), 1);
  // With the fifth argument true the wire runs straight from end to end, so a slanted drag gives
  // one wire and no corner.
  EXPECT_EQ(AddDrawnWire(d.doc, 0, {2, 30}, {9, 35}, true, kWireVerticalFirst), 1);
  EXPECT_TRUE(d.HasWire(2, 30, 9, 35));
  EXPECT_EQ(AddDrawnWire(d.doc, 0, {5, 5}, {5, 5}, false, 0), 0) << "a click makes nothing";
  EditorPrefs().nodeSnap = true;
}

TEST(WireDrawing, NodeSnapPutsAnEndOnANearbyPinUnlessBothEndsMeet) {
  EditorPrefs().nodeSnap = true;
  EditDrawing d;
  d.Part(*d.lib.resistor, 10, 10);  // pins (10,10) and (16,10)
  // The start snaps from (9, 11) to the pin at (10, 10), which puts it in the same column as the
  // end. Only the vertical leg is left, so the count is 1 where the unsnapped points would have
  // needed a corner.
  EXPECT_EQ(AddDrawnWire(d.doc, 0, {9, 11}, {10, 20}, false, kWireVerticalFirst), 1);
  EXPECT_TRUE(d.HasWire(10, 10, 10, 20)) << "the start moved onto the pin one unit away diagonally";
  // A short wire whose two ends would land on the same pin keeps its own moving end.
  EditDrawing e;
  e.Part(*e.lib.resistor, 10, 10);
  // Both ends are within one unit of the pin at (16, 10). If both snapped, the wire would have no
  // length, so only the start moves and the end stays on (17, 11).
  EXPECT_EQ(AddDrawnWire(e.doc, 0, {16, 11}, {17, 11}, true, 0), 1);
  EXPECT_TRUE(e.HasWire(16, 10, 17, 11));
}

// ---- placing parts ----

TEST(Placement, PartsGetTheNextNamesAndInheritTheValueOfTheirComponent) {
  EditDrawing d;
  CircuitElement* first = AddPartAt(d.doc, d.lib.resistor.get(), 0, {10, 10});
  ASSERT_NE(first, nullptr);
  // The callback takes the place of the attribute editor: it may change the new part, and its
  // result says whether the part is kept. Passing nullptr, as for the second part, places it
  // without any editing.
  ASSERT_TRUE(PlaceNewPart(d.doc, *first, [&](CircuitElement& p) {
    SetAttributeValue(d.doc.circuit, p, kAttrValue, "2.2k");
    return true;
  }, FixedTextMeasure()));
  CircuitElement* second = AddPartAt(d.doc, d.lib.resistor.get(), 0, {10, 20});
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(PlaceNewPart(d.doc, *second, nullptr, FixedTextMeasure()));
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"R1", "R2"}));
  EXPECT_EQ(GetAttributeValue(second, kAttrValue), "2.2k") << "the value of the last part of the component";
}

// The texts of a placed part start at the position its component gives them, the first
// for the component as drawn and the second for it turned by a quarter, and run down a
// line at a time; the turned-over orientations mirror those positions with the body.
TEST(Placement, PlacedPartTextsStartAtTheComponentsTextPositions) {
  test::RecordingUi ui;
  // FixedTextMeasure: 6 units a character, lines 12 high; "R1" is 12 wide, "2.2k" 24.
  struct Case {
    int rotation;
    GridPoint name, value;
  } cases[] = {{0, {12, 7}, {12, 19}},      {1, {9, -5}, {9, 7}},      {2, {-24, -19}, {-36, -31}},
               {3, {-21, -7}, {-33, -19}}, {4, {12, -19}, {12, -31}}, {5, {9, -7}, {9, -19}},
               {6, {-24, 7}, {-36, 19}},   {7, {-21, -5}, {-33, 7}}};
  for (const Case& c : cases) {
    EditDrawing d;
    d.lib.resistor->labelOffset[0] = 12;
    d.lib.resistor->labelOffset[1] = 7;
    d.lib.resistor->labelOffset[2] = 9;
    d.lib.resistor->labelOffset[3] = -5;
    // The starting orientation is kept in the component's mask next to the bits that show the name
    // and the value. AddPartAt takes the rotation from there, so the part needs no turning
    // afterwards.
    d.lib.resistor->mask = static_cast<std::uint16_t>(kMaskShowPart | kMaskShowValue | (c.rotation << kMaskOrientationShift));
    CircuitElement* part = AddPartAt(d.doc, d.lib.resistor.get(), 0, {20, 20});
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(PlaceNewPart(d.doc, *part, [&](CircuitElement& p) {
      SetAttributeValue(d.doc.circuit, p, kAttrValue, "2.2k");
      return true;
    }, FixedTextMeasure()));
    const AttributeRecord* name = FindAttribute(part, kAttrPart);
    const AttributeRecord* value = FindAttribute(part, kAttrValue);
    ASSERT_TRUE(name && value);
    ASSERT_EQ(GetAttributeValue(part, kAttrPart), "R1");
    EXPECT_EQ((GridPoint{name->offsetX, name->offsetY}), c.name) << "rotation " << c.rotation;
    EXPECT_EQ((GridPoint{value->offsetX, value->offsetY}), c.value) << "rotation " << c.rotation;
  }
}

TEST(Placement, RefusedPointsAndCancelledEditorsLeaveNothingBehind) {
  test::RecordingUi ui;
  EditDrawing d;
  // The points have x = 0, y = 0 and an x beyond the far edge. A refused point must give nullptr
  // and also take back the undo step, or the user could undo an edit that never happened.
  for (GridPoint p : {GridPoint{0, 10}, GridPoint{10, 0}, GridPoint{32000, 10}}) {
    EXPECT_EQ(AddPartAt(d.doc, d.lib.resistor.get(), 0, p), nullptr);
    EXPECT_EQ(UndoStepOf(d.doc), nullptr) << "no undo step stays behind";
  }
  EXPECT_TRUE(d.doc.circuit.elements.empty());
  CircuitElement* part = AddPartAt(d.doc, d.lib.resistor.get(), 0, {10, 10});
  ASSERT_NE(part, nullptr);
  // A false result from the callback means cancel. The part is then removed from the document, so
  // the pointer to it must not be used afterwards.
  EXPECT_FALSE(PlaceNewPart(d.doc, *part, [](CircuitElement&) { return false; }, FixedTextMeasure()));
  EXPECT_TRUE(d.doc.circuit.elements.empty());
  EXPECT_EQ(UndoStepOf(d.doc), nullptr);
  CircuitElement* again = AddPartAt(d.doc, d.lib.resistor.get(), 0, {10, 10});
  ASSERT_TRUE(PlaceNewPart(d.doc, *again, nullptr, FixedTextMeasure()));
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"R1"})) << "the cancelled name is free again";
}

// ---- clipboard between two schematics ----

TEST(Clipboard, CutAndPasteIntoAnotherSchematicKeepsTheConnectionsAndRenames) {
  EditDrawing source, target;
  source.Selected(source.Named(*source.lib.resistor, "R1", 10, 10));
  source.Selected(source.Wire(16, 10, 16, 20));
  source.Named(*source.lib.resistor, "R2", 40, 40);
  target.Named(*target.lib.resistor, "R1", 5, 5);
  // The target already has an R1, and counting it makes R2 the next free name for the pasted part.
  // The source is not counted, since nothing is added to it.
  RecountPartNames(target.doc.circuit);
  EXPECT_EQ(CutSelection(source.doc, 0), 2);
  EXPECT_EQ(source.Names(), (std::vector<std::string>{"R2"}));
  EXPECT_STREQ(UndoStepOf(source.doc)->label.c_str(), "Cut");
  EXPECT_EQ(PasteObjects(target.doc, 0, {30, 30}, FixedTextMeasure()), 2);
  EXPECT_EQ(target.Names(), (std::vector<std::string>{"R1", "R2"})) << "the pasted R1 takes a free name";
  // The target held one part before the paste, so the second element is the pasted resistor and
  // the last one is the pasted wire. They arrive in the order they had in the source.
  const CircuitElement& pasted = *std::next(target.doc.circuit.elements.begin());
  EXPECT_TRUE(pasted.style.IsSelected());
  const GridPoint pin = GetPinPosition(&pasted, 1);
  EXPECT_TRUE(target.WireEndAt(pin)) << "the wire still ends on the pasted part's pin";
  RenumberNodesIfDirty(target.doc.circuit, true);
  const CircuitElement& wire = target.doc.circuit.elements.back();
  EXPECT_EQ(pasted.pinNodes[1], wire.wireNode);
  // Undo gives the cut objects back to the source.
  ASSERT_TRUE(UndoLastStep(source.doc));
  // The cut part comes back in front of R2, so undo restores its place in the element list and not
  // just the part.
  EXPECT_EQ(source.Names(), (std::vector<std::string>{"R1", "R2"}));
}

TEST(Clipboard, CopyLeavesTheSourceAndAPasteBeyondTheEdgeIsRefused) {
  test::RecordingUi ui;
  EditDrawing d;
  d.Selected(d.Part(*d.lib.resistor, 10, 10));
  EXPECT_EQ(CopySelection(d.doc, 0), 1);
  EXPECT_EQ(d.Count(kElementPart), 1);
  const GridRect extent = ClipboardExtent(FixedTextMeasure());
  // The right side of the clipboard contents would lie exactly one unit beyond the world limit.
  // The paste is refused as a whole with one message, and the same call one unit further left, at
  // the end of the test, succeeds.
  EXPECT_EQ(PasteObjects(d.doc, 0, {kMaxWorldCoordinate - extent.right + 1, 10}, FixedTextMeasure()), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgPasteOutsideDrawing);
  EXPECT_EQ(d.Count(kElementPart), 1);
  EXPECT_EQ(PasteObjects(d.doc, 0, {kMaxWorldCoordinate - extent.right, 10}, FixedTextMeasure()), 1);
}

TEST(Clipboard, ClearRemovesTheSelectionAndPastePointsStepAcrossThePane) {
  EditDrawing d;
  d.Selected(d.Part(*d.lib.resistor, 10, 10));
  d.Part(*d.lib.resistor, 30, 10);
  EXPECT_EQ(ClearSelection(d.doc, 0), 1);
  EXPECT_EQ(d.Count(kElementPart), 1);
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Clear");
  const GridRect visible{0, 0, 20, 20};
  GridPoint p{1, 1};
  p = AdvancePastePoint(p, {0, 0, 8, 3}, visible);
  EXPECT_EQ(p, (GridPoint{9, 1}));
  // The steps are 8 wide: (1, 1), (9, 1), (17, 1). The next would start at 25, beyond the visible
  // width of 20, so the point goes back to x = 1 and down by the height 3 to y = 4. At x = 17 the
  // contents already stick out, which shows that only the starting point has to be visible.
  p = AdvancePastePoint(p, {0, 0, 8, 3}, visible);
  p = AdvancePastePoint(p, {0, 0, 8, 3}, visible);
  EXPECT_EQ(p, (GridPoint{1, 4})) << "past the visible width the next row starts";
}

// ---- undo and redo of a whole sequence ----

std::string FileText(CCirDoc& doc, const std::filesystem::path& path) {
  // EXPECT is used because ASSERT cannot be used in a function that returns a value. The file is
  // read back in binary so that line ends are compared as they were written.
  EXPECT_EQ(doc.WriteToFile(path.string()), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UndoRedo, EverySequenceOfEditsGoesBackAndForthToTheSameFile) {
  EditorPrefs().nodeSnap = true;
  test::TempHome home;
  EditDrawing d;
  const std::filesystem::path file = home.path() / "steps.cir";
  // The first entry is the empty page, and states[i] is the file after i edits. Each recorded edit
  // must make exactly one undo step, otherwise the loops below get out of step with this list.
  std::vector<std::string> states{FileText(d.doc, file)};
  auto record = [&] {
    RenumberNodesIfDirty(d.doc.circuit, false);  // as the window does before it draws
    states.push_back(FileText(d.doc, file));
  };
  // This pointer is used again after a wire has been added, so the test counts on elements keeping
  // their address while the list grows.
  CircuitElement* r = AddPartAt(d.doc, d.lib.resistor.get(), 0, {10, 10});
  ASSERT_TRUE(PlaceNewPart(d.doc, *r, nullptr, FixedTextMeasure()));
  record();
  AddDrawnWire(d.doc, 0, {16, 10}, {24, 18}, false, kWireHorizontalFirst);
  record();
  // Leaves only the resistor selected, so that the drag moves it and the wire has to follow by
  // stretching. Changing the selection makes no undo step, and neither does the copy further down.
  SetSelection(d.doc.circuit, kSelectElements, false);
  r->style.flags |= kStyleSelected;
  SelectionMove move;
  move.Begin(d.doc, 0, {10, 10}, MoveOptions{true, true, false}, FixedTextMeasure());
  move.Step({12, 14}, false);
  move.End({12, 14}, false);
  record();
  ASSERT_TRUE(RotateBox(d.doc, 0, true, FixedTextMeasure()));
  record();
  ASSERT_EQ(CopySelection(d.doc, 0), 1);
  ASSERT_EQ(PasteObjects(d.doc, 0, {40, 40}, FixedTextMeasure()), 1);
  record();
  // The count of 1 shows that the paste left only the pasted part selected. The first resistor is
  // not removed with it.
  ASSERT_EQ(ClearSelection(d.doc, 0), 1);
  record();
  // Back to the empty page, one step at a time.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(UndoLastStep(d.doc)) << i;
    EXPECT_EQ(FileText(d.doc, file), states[i - 1]) << "undo to state " << i - 1;
  }
  // Six edits were undone, so there is nothing left and the call reports false without changing
  // the document.
  EXPECT_FALSE(UndoLastStep(d.doc));
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(RedoNextStep(d.doc)) << i;
    EXPECT_EQ(FileText(d.doc, file), states[i]) << "redo to state " << i;
  }
  // After the undo a new part takes a name that is free.
  ASSERT_TRUE(UndoLastStep(d.doc));
  CircuitElement* next = AddPartAt(d.doc, d.lib.resistor.get(), 0, {60, 60});
  ASSERT_TRUE(PlaceNewPart(d.doc, *next, nullptr, FixedTextMeasure()));
  EXPECT_EQ(GetAttributeValue(next, kAttrPart), "R3");
}

}  // namespace
}  // namespace qv
