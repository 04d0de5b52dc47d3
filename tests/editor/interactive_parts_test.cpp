// Clicks on the interactive parts of a drawn schematic: a switch flips where its drawing
// put its switch area, the switches of one GROUP follow (inverted by "!" or "NOT "), a
// meter's labels set its display, unit and autoscale, and a compiled switch's resistors
// take the new state's resistance.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "devices/display_records.h"
#include "devices/passive_records.h"
#include "editor/interactive_parts.h"
#include "editor/part_attribute_edit.h"
#include "editor/shape_drawing.h"
#include "tests/editor/editor_fixture.h"

namespace qv::test {
namespace {

// Attribute keys that the tests pass to the same calls as the kAttr constants.
constexpr int kGroupKey = 90, kAutoscaleKey = 75, kInputResistanceKey = 89;

// The shapes are declared before the components because members are initialised in that order and
// each component takes a plain pointer to its shape. The unique_ptrs here own both, so a placed
// part relies on this library for its definition. Shape rectangles are in fine units and pins in
// grid units: the pin at 4 stands at 4 * 8 = 32, the right side of the switch.
struct InteractiveLibrary {
  std::unique_ptr<ShapeRecord> spstShape =
      MakeShape("Test SPST", {Prim(kPrimSpstSwitch, MakeRectPayload({0, -8, 32, 8}))}, {0, -8, 32, 8});
  std::unique_ptr<ShapeRecord> spdtShape =
      MakeShape("Test SPDT", {Prim(kPrimSpdtSwitch, MakeRectPayload({0, -8, 32, 8}))}, {0, -8, 32, 8});
  std::unique_ptr<ShapeRecord> digitalShape =
      MakeShape("Test Digital Switch", {Prim(kPrimSwitch, MakeRectPayload({0, -8, 32, 8}))}, {0, -8, 32, 8});
  // The meter is 240 by 160 fine units, large enough for its labels to get boxes that can be
  // clicked.
  std::unique_ptr<ShapeRecord> meterShape =
      MakeShape("Test Meter", {Prim(kPrimMeter, MakeRectPayload({0, -96, 240, 64}))}, {0, -96, 240, 64});
  std::unique_ptr<ComponentDefinition> spst =
      Fixture::MakeComponent(kInteractiveSpst, "Test SPST", spstShape.get(), {{0, 0}, {4, 0}});
  std::unique_ptr<ComponentDefinition> spdt =
      Fixture::MakeComponent(kInteractiveSpdt, "Test SPDT", spdtShape.get(), {{0, -1}, {0, 1}, {4, 0}});
  std::unique_ptr<ComponentDefinition> digital =
      Fixture::MakeComponent(kInteractiveDigitalSwitch, "Test Digital Switch", digitalShape.get(), {{4, 0}});
  std::unique_ptr<ComponentDefinition> meter =
      Fixture::MakeComponent(kInteractiveMeter, "Test Meter", meterShape.get(), {{0, 0}, {30, 0}});
};

class InteractivePartsTest : public ::testing::Test {
 protected:
  Drawing d;
  InteractiveLibrary lib;
  // The state is shared across the program, so it is reset after each test to keep one test's
  // leftovers out of the next.
  void TearDown() override { ResetAllState(); }

  // An empty state or group leaves that attribute unset, which is how the tests get a part without
  // a state. The attributes are set directly, so placing a part does not bring its group into
  // step.
  CircuitElement& Place(const ComponentDefinition& def, int x, int y, const std::string& state = "",
                        const std::string& group = "") {
    CircuitElement& part = d.Part(def, x, y);
    if (!state.empty()) SetAttributeValue(d.doc.circuit, part, kAttrState, state);
    if (!group.empty()) SetAttributeValue(d.doc.circuit, part, kGroupKey, group);
    return part;
  }
  // Draws the part as the page renderer does; its hot spots come from this drawing.
  std::vector<DrawCall> DrawPart(const CircuitElement& part) {
    // The canvas records the calls instead of painting. Callers that just need the hot spots
    // ignore the returned list.
    RecordingCanvas canvas;
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
    painter.part = &part;
    DrawComponentShape(painter, part);
    return canvas.calls;
  }
  static GridPoint Centre(const GridRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Without a drawing there is no hot spot, and the point returned lies far from the parts, so a
  // click there misses instead of following a null pointer.
  GridPoint SwitchCentre(const CircuitElement& part) {
    const InteractiveHotSpots* spots = HotSpotsOf(part);
    return spots ? Centre(spots->switchArea) : GridPoint{-10000, -10000};
  }
  InteractiveClickResult Click(CircuitElement& part, GridPoint at, bool analysis = false) {
    return ClickInteractivePart(d.doc.circuit, part, at, analysis);
  }
  static std::string State(const CircuitElement& part) { return GetAttributeValue(&part, kAttrState); }
  // The end points of the lines drawn: a switch's blade among them.
  static std::vector<GridPoint> LineEnds(const std::vector<DrawCall>& calls) {
    std::vector<GridPoint> ends;
    // Filled areas and texts are left out, so two drawings compare by their lines alone.
    for (const DrawCall& c : calls)
      if (c.what == "line") ends.insert(ends.end(), c.points.begin(), c.points.end());
    return ends;
  }
};

TEST_F(InteractivePartsTest, GroupNamesAndTheirInversion) {
  struct Case {
    const char* text;
    const char* name;
    bool inverted;
  };
  // "NOT" is matched in either case and needs a space after it, so "NOTA" is a plain name. Spaces
  // around the text and between the prefix and the name are dropped.
  for (const Case& c : {Case{"A", "A", false}, Case{"!A", "A", true}, Case{"NOT A", "A", true},
                        Case{"not  Pumps", "Pumps", true}, Case{"  !B ", "B", true}, Case{"NOTA", "NOTA", false},
                        Case{"", "", false}}) {
    CircuitElement& part = Place(*lib.spst, 0, 0, "OPEN", c.text);
    const SwitchGroup group = ParseSwitchGroup(part);
    EXPECT_EQ(group.name, c.name) << c.text;
    EXPECT_EQ(group.inverted, c.inverted) << c.text;
  }
}

// Request -1 toggles, 0 switches off and 1 switches on, except that 1 on a switch already on turns
// it off. On is CLOSED, UP or "1" depending on the kind. A missing state counts as off, so a
// toggle turns it on, and the state is compared without regard to case.
TEST_F(InteractivePartsTest, TheRequestRuleOfEachSwitchKind) {
  struct Case {
    const ComponentDefinition* def;
    const char* before;
    int request;
    const char* after;
  };
  const Case cases[] = {
      {lib.spst.get(), "", -1, "CLOSED"},     {lib.spst.get(), "OPEN", -1, "CLOSED"},
      {lib.spst.get(), "CLOSED", -1, "OPEN"}, {lib.spst.get(), "CLOSED", 0, "OPEN"},
      {lib.spst.get(), "OPEN", 0, "OPEN"},    {lib.spst.get(), "CLOSED", 1, "OPEN"},  // on already: off
      {lib.spst.get(), "closed", -1, "OPEN"}, {lib.spdt.get(), "", -1, "UP"},
      {lib.spdt.get(), "UP", -1, "DOWN"},     {lib.spdt.get(), "DOWN", 1, "UP"},
      {lib.digital.get(), "", -1, "1"},       {lib.digital.get(), "1", -1, "0"},
      {lib.digital.get(), "0", 1, "1"},
  };
  for (const Case& c : cases) {
    CircuitElement& part = Place(*c.def, 0, 0, c.before);
    ApplySwitchRequest(d.doc.circuit, part, c.request);
    EXPECT_EQ(State(part), c.after) << c.def->name << " " << c.before << " request " << c.request;
  }
}

TEST_F(InteractivePartsTest, AClickInTheSwitchAreaFlipsTheSwitchAndItsInvertedPartner) {
  CircuitElement& first = Place(*lib.spst, 0, 0, "OPEN", "A");
  CircuitElement& partner = Place(*lib.spst, 20, 0, "CLOSED", "NOT A");
  CircuitElement& other = Place(*lib.spst, 40, 0, "OPEN", "B");
  for (CircuitElement* part : {&first, &partner, &other}) DrawPart(*part);
  // The clicked switch toggles from OPEN to CLOSED. The partner is inverted, so it is asked for
  // the opposite, off, and opens.
  InteractiveClickResult r = Click(first, SwitchCentre(first));
  EXPECT_TRUE(r.consumed);
  EXPECT_TRUE(r.rerunDynamic);
  EXPECT_EQ(State(first), "CLOSED");
  EXPECT_EQ(State(partner), "OPEN");
  EXPECT_EQ(State(other), "OPEN") << "another group stays";
  ASSERT_EQ(r.changed.size(), 2u);
  // The clicked part comes first in the list, followed by the partner that moved with it.
  EXPECT_EQ(r.changed[0], &first);
  EXPECT_EQ(r.changed[1], &partner);
  Click(first, SwitchCentre(first));
  EXPECT_EQ(State(first), "OPEN");
  EXPECT_EQ(State(partner), "CLOSED");
  // Clicking the partner moves the first the other way.
  Click(partner, SwitchCentre(partner));
  // Inversion works from either side: the partner goes off, so the first switch, which is not
  // inverted, is asked for on.
  EXPECT_EQ(State(partner), "OPEN");
  EXPECT_EQ(State(first), "CLOSED");
}

TEST_F(InteractivePartsTest, AnOutOfStepPartnerIsToggledByTheRequestRule) {
  // Both closed by hand although the second is the inverse of the first.
  CircuitElement& first = Place(*lib.spst, 0, 0, "OPEN", "A");
  CircuitElement& partner = Place(*lib.spst, 20, 0, "CLOSED", "!A");
  // Setting the attribute directly moves this switch alone; the partner stays CLOSED and the two
  // are out of step.
  SetAttributeValue(d.doc.circuit, first, kAttrState, "CLOSED");
  DrawPart(first);
  Click(first, SwitchCentre(first));
  EXPECT_EQ(State(first), "OPEN");
  // The first switch goes off, so its inverse is asked for on. As it is on already, request 1
  // turns it off, and both end up open: a click does not bring such a pair back into step.
  EXPECT_EQ(State(partner), "OPEN") << "the partner is asked for on while on: it goes off";
}

TEST_F(InteractivePartsTest, OnlyADrawnSwitchInPlaceTakesAClickInItsArea) {
  CircuitElement& part = Place(*lib.spst, 10, 10, "OPEN");
  // The point is the middle of the switch, 16 units right of the part at (80,80), so the missing
  // drawing is the reason for the refusal.
  EXPECT_FALSE(Click(part, {10 * 8 + 16, 10 * 8}).consumed) << "never drawn: no hot spot";
  DrawPart(part);
  const GridPoint centre = SwitchCentre(part);
  EXPECT_EQ(centre.x, 10 * 8 + 16) << "the switch area is where the part's display stands";
  EXPECT_FALSE(Click(part, {centre.x + 100, centre.y}).consumed) << "outside the switch area";
  EXPECT_EQ(State(part), "OPEN");
  // The hot spot belongs to the place where the part was drawn. Moving the part 5 grid units, 40
  // fine, makes it invalid until the next drawing, so even a click on the old centre is refused.
  part.x1 += 5;  // moved since it was drawn
  EXPECT_FALSE(Click(part, centre).consumed);
  EXPECT_EQ(State(part), "OPEN");
  DrawPart(part);
  EXPECT_TRUE(Click(part, SwitchCentre(part)).consumed);
  EXPECT_EQ(State(part), "CLOSED");
}

TEST_F(InteractivePartsTest, TheDigitalSwitchAndTheSpdtFlipTheirDrawing) {
  CircuitElement& digital = Place(*lib.digital, 0, 0, "0");
  CircuitElement& spdt = Place(*lib.spdt, 20, 0, "DOWN");
  for (CircuitElement* part : {&digital, &spdt}) {
    // This drawing supplies the lines to compare with and also the hot spot that the click below
    // needs.
    const std::vector<GridPoint> before = LineEnds(DrawPart(*part));
    EXPECT_TRUE(Click(*part, SwitchCentre(*part)).consumed);
    // The click sets the attribute, and the blade moves when the part is drawn again from that new
    // state.
    EXPECT_NE(LineEnds(DrawPart(*part)), before) << part->definition->name << " draws its new position";
  }
  EXPECT_EQ(State(digital), "1");
  EXPECT_EQ(State(spdt), "UP");
}

TEST_F(InteractivePartsTest, TheMeterLabelsSetDisplayUnitAndAutoscale) {
  CircuitElement& meter = Place(*lib.meter, 0, 20);
  // The meter starts with a unit and an input resistance, so the test can tell a click that keeps
  // both from one that changes the unit and clears the resistance.
  SetAttributeValue(d.doc.circuit, meter, kAttrAmpsOrVolts, "Volts");
  SetAttributeValue(d.doc.circuit, meter, kInputResistanceKey, "1MEG");
  DrawPart(meter);
  const InteractiveHotSpots* spots = HotSpotsOf(meter);
  ASSERT_TRUE(spots && spots->meterDrawn);
  // A label that was not drawn has an empty box with equal left and right sides, and a click could
  // not land in it.
  ASSERT_LT(spots->amps.left, spots->amps.right) << "the labels fit the meter";
  // During an analysis the unit stays: the meter's devices depend on it.
  InteractiveClickResult r = Click(meter, Centre(spots->amps), true);
  // The click is taken although nothing changes, and no rerun is asked for.
  EXPECT_TRUE(r.consumed);
  EXPECT_FALSE(r.rerunDynamic);
  EXPECT_EQ(GetAttributeValue(&meter, kAttrAmpsOrVolts), "Volts");
  EXPECT_EQ(GetAttributeValue(&meter, kInputResistanceKey), "1MEG");
  r = Click(meter, Centre(spots->amps));
  // The same label outside an analysis changes the unit, and since the meter's devices depend on
  // the unit the result asks for a rerun.
  EXPECT_TRUE(r.rerunDynamic);
  EXPECT_EQ(GetAttributeValue(&meter, kAttrAmpsOrVolts), "Amps");
  EXPECT_EQ(GetAttributeValue(&meter, kInputResistanceKey), "") << "a new unit drops the old input resistance";
  // Autoscale: a missing attribute turns on, then off; the flag follows.
  const GridRect autoscale = HotSpotsOf(meter)->autoscale;
  ASSERT_LT(autoscale.left, autoscale.right);
  Click(meter, Centre(autoscale));
  EXPECT_EQ(GetAttributeValue(&meter, kAutoscaleKey), "On");
  // The flag changes with the click itself, without a new drawing in between.
  EXPECT_TRUE(HotSpotsOf(meter)->autoscaleOn);
  Click(meter, Centre(autoscale));
  EXPECT_EQ(GetAttributeValue(&meter, kAutoscaleKey), "Off");
  EXPECT_FALSE(HotSpotsOf(meter)->autoscaleOn);
  // The digital display, also during an analysis; its drawing has no autoscale label.
  Click(meter, Centre(HotSpotsOf(meter)->digital), true);
  EXPECT_EQ(GetAttributeValue(&meter, kAttrAnalogOrDigital), "Digital");
  // The label boxes come from the last drawing, so the meter is drawn again in its digital form
  // before the missing autoscale label can be seen.
  DrawPart(meter);
  EXPECT_EQ(HotSpotsOf(meter)->autoscale.left, HotSpotsOf(meter)->autoscale.right);
  Click(meter, Centre(HotSpotsOf(meter)->analog));
  EXPECT_EQ(GetAttributeValue(&meter, kAttrAnalogOrDigital), "Analog");
  // The display area itself takes no click.
  EXPECT_FALSE(Click(meter, {120, 20 * 8 - 60}).consumed);
}

TEST_F(InteractivePartsTest, AStateChangedInTheAttributeDialogTakesTheGroupAlong) {
  CircuitElement& first = Place(*lib.spst, 0, 0, "OPEN", "A");
  CircuitElement& partner = Place(*lib.spst, 20, 0, "CLOSED", "NOT A");
  {
    // The edit works on a copy, and the part takes the new state at Commit. The block ends the
    // edit before the second one is opened on the same part.
    PartAttributeEdit edit(d.doc, first);
    SetAttributeValue(d.doc.circuit, edit.Copy(), kAttrState, "CLOSED");
    ASSERT_EQ(edit.Commit(nullptr), 0);
  }
  EXPECT_EQ(State(first), "CLOSED");
  // Committing a new state moves the group as a click does: the first is now on, so its inverse
  // goes off.
  EXPECT_EQ(State(partner), "OPEN");
  // OK without a new state leaves the group as it is.
  PartAttributeEdit again(d.doc, first);
  ASSERT_EQ(again.Commit(nullptr), 0);
  EXPECT_EQ(State(partner), "OPEN");
}

TEST_F(InteractivePartsTest, CompiledSwitchesTakeTheResistanceOfTheirNewState) {
  // The resistors start at zero, so the values checked below come from the requests. The on and
  // off resistances differ between the three switches, and a value that reached the wrong resistor
  // would show.
  Resistor spstResistor{}, throws[2]{}, poles[2]{};
  SpstSwitch spst{};
  spst.stateResistor = &spstResistor;
  spst.ron = 2;
  spst.roff = 5e9;
  SpdtSwitch spdt{};
  spdt.throwResistors[0] = &throws[0];
  spdt.throwResistors[1] = &throws[1];
  spdt.ron = 3;
  spdt.roff = 7e9;
  DpstSwitch dpst{};
  dpst.stateResistors[0] = &poles[0];
  dpst.stateResistors[1] = &poles[1];
  dpst.ron = 4;
  dpst.roff = 8e9;
  // A double-pole switch: one pole has its pins on row 0 and the other on row 2. It borrows the
  // single switch's shape because nothing is drawn here.
  auto dpstDef = Fixture::MakeComponent(kInteractiveDpst, "Test DPST", lib.spstShape.get(), {{0, 0}, {4, 0}, {0, 2}, {4, 2}});
  CircuitElement& a = Place(*lib.spst, 0, 0, "OPEN");
  CircuitElement& b = Place(*lib.spdt, 20, 0, "DOWN");
  CircuitElement& c = Place(*dpstDef, 40, 0, "OPEN");
  a.device = &spst;
  b.device = &spdt;
  c.device = &dpst;
  // The request goes to the parts directly, so no drawing or hot spot is needed. It turns them on
  // from OPEN, DOWN and OPEN.
  for (CircuitElement* part : {&a, &b, &c}) ApplySwitchRequest(d.doc.circuit, *part, -1);
  EXPECT_EQ(spstResistor.v.workingValue, 2);
  EXPECT_EQ(spstResistor.v.nominalValue, 2);
  // The SPDT has a resistor for each throw, and they take opposite values: UP gives the first ron
  // = 3 and the second roff = 7e9. The next toggle swaps them.
  EXPECT_EQ(throws[0].v.workingValue, 3) << "UP joins the first throw";
  EXPECT_EQ(throws[1].v.workingValue, 7e9);
  // Both poles of the DPST follow the one state together.
  EXPECT_EQ(poles[0].v.workingValue, 4);
  EXPECT_EQ(poles[1].v.workingValue, 4);
  for (CircuitElement* part : {&a, &b, &c}) ApplySwitchRequest(d.doc.circuit, *part, -1);
  EXPECT_EQ(spstResistor.v.value, 5e9);
  EXPECT_EQ(throws[0].v.workingValue, 7e9);
  EXPECT_EQ(throws[1].v.workingValue, 3);
  EXPECT_EQ(poles[1].v.workingValue, 8e9);
  // The devices are locals of this test while the drawing belongs to the fixture and outlives
  // them. Clearing the pointers keeps the parts from referring to devices that are gone.
  for (CircuitElement* part : {&a, &b, &c}) part->device = nullptr;
}

}  // namespace
}  // namespace qv::test
