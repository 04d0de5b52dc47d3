// Step Box and Mirror Box without windows: the grid of copies that abut the box, the
// mirrored copy beside it, free names for copied parts, the box region growing over the
// copies, coordinates past the limit refused, and undo back to the very same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "circuit/part_naming.h"
#include "circuit/selection_ops.h"
#include "core/undo_list.h"
#include "editor/box_copies.h"
#include "editor/box_operations.h"
#include "editor/graphic_object_edit.h"
#include "editor/graphic_objects.h"
#include "core/message_hooks.h"
#include "tests/support/recording_ui.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Runs the box operations on small drawings built in memory and checks grid coordinates, part
// names, selection, undo label and box afterwards. The tests fill a BoxCopyDrawing, set a box or
// select a part, call StepBox or MirrorBox and read the outcome through PartOrigins, PartNames and
// BoxRect. Where undo is checked, the document is written out before the operation and again after
// UndoLastStep, and both texts must be equal. The integer below serves only by its address, which
// BoxCopyDrawing stores as the document's main view.
int g_boxCopyViewStandIn = 0;

struct BoxCopyDrawing : test::Drawing {
  BoxCopyDrawing() {
    // Non-null with no window behind it. The address is that of a plain int, so nothing run by
    // these tests may use it as a real view object.
    doc.mainView = &g_boxCopyViewStandIn;
    doc.circuit.hasView = true;
    doc.circuit.pages.resize(1);
  }
  // The name is set before the recount, which must see it so that a copy made later gets a name
  // not yet taken.
  CircuitElement& Resistor(const std::string& name, int x, int y) {
    CircuitElement& part = Part(*lib.resistor, x, y);
    SetAttributeValue(doc.circuit, part, kAttrPart, name);
    RecountPartNames(doc.circuit);  // as reading a file does
    return part;
  }
  std::vector<GridPoint> PartOrigins() const {
    std::vector<GridPoint> out;
    for (const CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementPart) out.push_back({e.x1, e.y1});
    // Sorted row by row, then left to right, so expected lists do not depend on the order in which
    // copies are made: (22, 12) comes before (12, 16).
    std::sort(out.begin(), out.end(), [](GridPoint a, GridPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return out;
  }
  // A set drops duplicates, so its size equals the number of parts only if no two parts share a
  // name.
  std::set<std::string> PartNames() const {
    std::set<std::string> names;
    for (const CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementPart) names.insert(GetAttributeValue(&e, kAttrPart));
    return names;
  }
};

// Writes over whatever the path held, then reads it back in binary mode so that line ends are
// compared as well. A caller must keep the first text in a string, since the second call uses the
// same path.
std::string BoxCopyFileText(CCirDoc& doc, const std::filesystem::path& path) {
  EXPECT_EQ(doc.WriteToFile(path.string()), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StepBox, TwoAcrossAndOneDownMakeFiveCopiesThatAbutTheBox) {
  test::TempHome home;
  BoxCopyDrawing d;
  d.Resistor("R1", 12, 12);
  const std::string before = BoxCopyFileText(d.doc, home.path() / "step.cir");
  SetBox(d.doc, {10, 10, 20, 14});
  // The box is 10 wide and 4 high, so copies move by multiples of 10 and 4. Two across and one
  // down make a grid of 3 by 2, less the original: five copies.
  ASSERT_EQ(StepBox(d.doc, 0, 2, 1, false, test::FixedTextMeasure()), 0);
  EXPECT_EQ(d.PartOrigins(),
            (std::vector<GridPoint>{{12, 12}, {22, 12}, {32, 12}, {12, 16}, {22, 16}, {32, 16}}));
  EXPECT_EQ(d.PartNames().size(), 6u) << "every copy has a name of its own";
  // The region covers the whole grid: 10 + 3 * 10 = 40 across and 10 + 2 * 4 = 18 down.
  EXPECT_EQ(BoxRect(d.doc), (GridRect{10, 10, 40, 18}));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Step");
  int selected = 0;
  for (const CircuitElement& e : d.doc.circuit.elements) {
    selected += e.style.IsSelected();
    EXPECT_EQ(e.style.flags & 0x08, 0) << "nothing is left marked";
  }
  EXPECT_EQ(selected, 5) << "the copies end selected";
  ASSERT_TRUE(UndoLastStep(d.doc));
  EXPECT_EQ(BoxCopyFileText(d.doc, home.path() / "step.cir"), before);
}

TEST(StepBox, NoTimesMakeNoCopyButAStepAndOneSelectedPartGetsABoxOfItsOwn) {
  BoxCopyDrawing d;
  CircuitElement& r = d.Resistor("R1", 12, 12);
  // There is no box yet, so this selected part is all that StepBox has to work from.
  r.style.flags = kStyleSelected;
  ASSERT_FALSE(HasBox(d.doc));
  ASSERT_EQ(StepBox(d.doc, 0, 0, 0, false, test::FixedTextMeasure()), 0);
  EXPECT_EQ(d.PartOrigins().size(), 1u);
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Step");
  ASSERT_TRUE(HasBox(d.doc));
  GridRect own;
  ASSERT_TRUE(GetBoxOperationRect(d.doc, own));
  EXPECT_EQ(BoxRect(d.doc), own);
  // With nothing selected and no box there is nothing to step.
  ClearBox(d.doc);
  // Both must go: the step above left a box, and R1 was selected at the start. Either one would
  // give StepBox something to copy.
  SetSelection(d.doc.circuit, kSelectElements, false);
  EXPECT_NE(StepBox(d.doc, 0, 1, 0, false, test::FixedTextMeasure()), 0);
}

TEST(StepBox, CopiesPastTheCoordinateLimitAreRefusedAndNothingChanges) {
  BoxCopyDrawing d;
  d.Resistor("R1", 31000, 12);
  SetBox(d.doc, {30990, 10, 31010, 14});
  // The box is 20 wide, so the hundredth copy would lie at 31000 + 100 * 20 = 33000. The refusal
  // is all or nothing: the first copy, at 31020, is not kept either.
  EXPECT_EQ(StepBox(d.doc, 0, 100, 0, false, test::FixedTextMeasure()), kMsgCoordinatesOutOfRange);
  EXPECT_EQ(d.PartOrigins().size(), 1u);
  EXPECT_EQ(UndoStepOf(d.doc), nullptr) << "the step is withdrawn";
  EXPECT_EQ(BoxRect(d.doc), (GridRect{30990, 10, 31010, 14}));
}

// The refusal names the first object whose copy would pass the limit: a part by its name,
// a grid text by its text (the program's message hooks give both).
TEST(StepBox, TheRefusalNamesTheObjectThatWouldPassTheLimit) {
  // The hooks are shared state, so the set in force is copied here and put back by the last line
  // of the test.
  MessageContextHooks kept = MessageHooks();
  // The hook receives an untyped pointer, so the cast holds only for a CircuitElement. An empty
  // name is reported by returning false.
  MessageHooks().partNameAndLine = [](const void* part, std::string& name, int& line) {
    name = GetAttributeValue(static_cast<const CircuitElement*>(part), kAttrPart);
    line = -1;
    return !name.empty();
  };
  MessageHooks().statementFields = [](const void* text, std::string& fields, std::string& file, int& line) {
    fields = static_cast<const GridTextRecord*>(text)->text;
    file.clear();
    line = -1;
  };
  struct Case {
    bool textFar, copyText;
    const char* named;
  };
  // The box is 31510 wide, and one step adds that to each x. In the first case R1 still fits at
  // 31610 but R2 would reach 62510. In the second R2 fits at 31710 and FAR would reach 63010. The
  // third is like the second without texts, so nothing passes the limit.
  for (const Case c : {Case{false, true, "Part:\tR2"}, Case{true, true, "Text:\tFAR"}, Case{true, false, nullptr}}) {
    BoxCopyDrawing d;
    test::RecordingUi ui;
    d.Resistor("R1", 100, 12);
    d.Resistor("R2", c.textFar ? 200 : 31000, 12);
    d.Text("NEAR", 150, 11);
    d.Text("FAR", c.textFar ? 31500 : 250, 11);
    SetBox(d.doc, {90, 10, 31600, 14});
    const int result = StepBox(d.doc, 0, 1, 0, c.copyText, test::FixedTextMeasure());
    if (!c.named) {
      EXPECT_EQ(result, 0) << "a text left behind does not pass the limit";
      continue;
    }
    EXPECT_EQ(result, kMsgCoordinatesOutOfRange);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].messageId, kMsgCoordinatesOutOfRange);
    EXPECT_NE(ui.messages[0].text.find(c.named), std::string::npos) << ui.messages[0].text;
    // Still just NEAR and FAR: the copy of NEAR, which would fit at 31660, does not stay behind
    // after a refusal.
    EXPECT_EQ(d.doc.circuit.gridTexts.size(), 2u);
  }
  MessageHooks() = kept;
}

TEST(StepBox, GridTextsGoAlongOnlyWhenAsked) {
  for (const bool copyText : {false, true}) {
    BoxCopyDrawing d;
    d.Text("NOTE", 12, 11);
    SetBox(d.doc, {10, 10, 20, 14});
    ASSERT_EQ(StepBox(d.doc, 0, 1, 0, copyText, test::FixedTextMeasure()), 0);
    std::vector<GridPoint> at;
    for (const GridTextRecord& t : d.doc.circuit.gridTexts) at.push_back({t.x, t.y});
    EXPECT_EQ(at.size(), copyText ? 2u : 1u);
    if (copyText) {
      // The copy follows the original in the list, moved by the box width: 12 + 10 = 22, with y
      // unchanged.
      EXPECT_EQ(at.back(), (GridPoint{22, 11}));
    }
  }
}

TEST(MirrorBox, TheCopyLiesMirroredBesideTheBox) {
  test::TempHome home;
  BoxCopyDrawing d;
  CircuitElement& part = d.Resistor("R1", 12, 12);
  part.rotation = 0;
  // The line's ends differ in both x and y, so a copy that was only shifted, or mirrored about the
  // wrong axis, would show in its coordinates.
  CircuitElement* line = AddGraphicObject(d.doc, 0, kObjectLine, {11, 11, 15, 13});
  ASSERT_NE(line, nullptr);
  const std::string before = BoxCopyFileText(d.doc, home.path() / "mirror.cir");
  SetBox(d.doc, {10, 10, 20, 14});
  ASSERT_EQ(MirrorBox(d.doc, 0, kReflectionHorizontal, false, test::FixedTextMeasure()), 0);
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Mirror");
  // The mirror axis is the box's right edge, x = 20, so the origin at 12 goes to 2 * 20 - 12 = 28.
  EXPECT_EQ(d.PartOrigins(), (std::vector<GridPoint>{{12, 12}, {28, 12}}));
  std::vector<const CircuitElement*> lines;
  for (const CircuitElement& e : d.doc.circuit.elements)
    if (e.kind == kElementGraphic) lines.push_back(&e);
  ASSERT_EQ(lines.size(), 2u);
  // About x = 20: (11, 11)-(15, 13) becomes (29, 11)-(25, 13), its points swapped.
  EXPECT_EQ((GridRect{lines[1]->x1, lines[1]->y1, lines[1]->x2, lines[1]->y2}), (GridRect{25, 13, 29, 11}));
  // The copy is found by its x of 28. Starting from 0, the original's rotation, makes the check
  // fail if no such part exists.
  int turned = 0;
  for (const CircuitElement& e : d.doc.circuit.elements)
    if (e.kind == kElementPart && e.x1 == 28) turned = e.rotation;
  EXPECT_EQ(turned, 6) << "mirrored left to right";
  EXPECT_EQ(BoxRect(d.doc), (GridRect{10, 10, 30, 14}));
  ASSERT_TRUE(UndoLastStep(d.doc));
  EXPECT_EQ(BoxCopyFileText(d.doc, home.path() / "mirror.cir"), before);
  // Below the box, mirrored top to bottom.
  SetBox(d.doc, {10, 10, 20, 14});
  ASSERT_EQ(MirrorBox(d.doc, 0, kReflectionVertical, false, test::FixedTextMeasure()), 0);
  // Now the axis is the bottom edge, y = 14: 2 * 14 - 12 = 16. The box grows downward only, from
  // 14 to 18.
  EXPECT_EQ(d.PartOrigins(), (std::vector<GridPoint>{{12, 12}, {12, 16}}));
  EXPECT_EQ(BoxRect(d.doc), (GridRect{10, 10, 20, 18}));
}

}  // namespace
}  // namespace qv
