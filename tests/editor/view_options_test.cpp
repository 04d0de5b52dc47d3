// The schematic's view options and small edit commands as document operations: the
// display switches and grid styles, Clear Cut Wire's cutting at the box region, Reset
// Node Positions, the colour and font of the selected texts and Move Text.
#include <gtest/gtest.h>

#include "core/text_buffer.h"
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/page_renderer.h"
#include "editor/view_options.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::Drawing;

// Applies the display options and text edit commands straight to a document, without a window, and
// checks the fields, wires, texts and undo steps they leave. The Drawing fixture supplies the
// document and its objects, and selection is made by setting kStyleSelected by hand. Edit commands
// report through their result whether they did anything, so a call with nothing selected must
// return false or 0. Undo steps are made only for documents with a view, which is why the tests
// that look at them first point mainView at the document itself.
TEST(ViewOptions, EachSwitchTogglesItsOwnFlagOnly) {
  struct Case {
    int command;
    unsigned bit;  // 0: border or title box
  };
  const Case cases[] = {{17400, kShowAttributeText}, {17402, kShowGridText}, {17403, kShowNodeNumbers},
                        {17405, kShowPinConnections}, {17408, kShowCrosshair}, {17406, 0}, {17407, 0}};
  for (const Case& c : cases) {
    Drawing d;
    const unsigned flags = d.doc.circuit.viewFlags;
    const int border = d.doc.borderOption, title = d.doc.titleOption, grid = d.doc.gridKind;
    const int before = DisplayOptionChecked(d.doc, c.command);
    ASSERT_TRUE(ApplyDisplayOption(d.doc, c.command)) << c.command;
    // A switch reads as 0 or 1, so 1 - before is its opposite state. The -1 checked at the end of
    // the test is the answer for a command that is no display option.
    EXPECT_EQ(DisplayOptionChecked(d.doc, c.command), 1 - before) << c.command;
    // XOR with the case's bit requires that exactly this flag has flipped. For 17406 and 17407 the
    // bit is 0, so no flag may move and the border or title option flips instead.
    EXPECT_EQ(d.doc.circuit.viewFlags, flags ^ c.bit) << c.command;
    EXPECT_EQ(d.doc.borderOption, c.command == 17406 ? 1 - border : border);
    EXPECT_EQ(d.doc.titleOption, c.command == 17407 ? 1 - title : title);
    EXPECT_EQ(d.doc.gridKind, grid);
    ASSERT_TRUE(ApplyDisplayOption(d.doc, c.command));
    EXPECT_EQ(d.doc.circuit.viewFlags, flags) << "twice is back where it was: " << c.command;
  }
  Drawing d;
  EXPECT_TRUE(d.doc.circuit.viewFlags & kShowAttributeText) << "a new schematic shows its attribute texts";
  const unsigned flags = d.doc.circuit.viewFlags;
  EXPECT_TRUE(ApplyDisplayOption(d.doc, 17401)) << "the command without a bit is taken";
  EXPECT_EQ(d.doc.circuit.viewFlags, flags) << "... and changes nothing";
  EXPECT_FALSE(ApplyDisplayOption(d.doc, 17404)) << "Node Voltages is the value display's";
  EXPECT_EQ(DisplayOptionChecked(d.doc, 17450), -1);
}

TEST(ViewOptions, ChoosingTheGridStyleSetTurnsTheGridOffAndOnAgain) {
  Drawing d;
  d.doc.gridKind = 17421;
  // 17420 asks whether there is a grid at all, while 17421 to 17425 are single styles, with 17421
  // meaning none.
  EXPECT_EQ(DisplayOptionChecked(d.doc, 17420), 0) << "the Grid button is up without a grid";
  ApplyDisplayOption(d.doc, 17423);
  EXPECT_EQ(d.doc.gridKind, 17423);
  EXPECT_EQ(DisplayOptionChecked(d.doc, 17423), 1);
  EXPECT_EQ(DisplayOptionChecked(d.doc, 17422), 0);
  EXPECT_EQ(DisplayOptionChecked(d.doc, 17420), 1);
  // Choosing the current style falls back to 17421, so 17423 chosen three times gives 17423,
  // 17421, 17423. For 17421 the fallback is the style itself, and nothing changes.
  ApplyDisplayOption(d.doc, 17423);
  EXPECT_EQ(d.doc.gridKind, 17421) << "the style already set turns the grid off";
  ApplyDisplayOption(d.doc, 17423);
  EXPECT_EQ(d.doc.gridKind, 17423) << "and again on";
  ApplyDisplayOption(d.doc, 17421);
  EXPECT_EQ(d.doc.gridKind, 17421);
  ApplyDisplayOption(d.doc, 17421);
  EXPECT_EQ(d.doc.gridKind, 17421) << "No Grids stays no grid";
  // The styles draw: dots at every point, and bold ones every 5 with Bold Grids 5.
  const GridRect visible{0, 0, 800, 800};
  // A step of 0 means that no dots are drawn. With a grid, boldEvery 0 means plain dots only, and
  // any other value makes every so many dots bold.
  EXPECT_EQ(ComputeGridDots(d.doc, visible, 1.0, 1).step, 0);
  ApplyDisplayOption(d.doc, 17422);
  EXPECT_GT(ComputeGridDots(d.doc, visible, 1.0, 1).step, 0);
  EXPECT_EQ(ComputeGridDots(d.doc, visible, 1.0, 1).boldEvery, 0);
  ApplyDisplayOption(d.doc, 17423);
  EXPECT_EQ(ComputeGridDots(d.doc, visible, 1.0, 1).boldEvery, 5);
  // The user style takes its spacing from the document, so 7 must come back both as boldEvery and
  // in the menu text.
  d.doc.gridUser = 7;
  ApplyDisplayOption(d.doc, 17425);
  EXPECT_EQ(ComputeGridDots(d.doc, visible, 1.0, 1).boldEvery, 7);
  EXPECT_EQ(GridStyleText(17425, 7), "Bold Grids User (7)");
  EXPECT_EQ(GridStyleText(17421, 7), "No Grids");
  EXPECT_EQ(GridStyleText(17426, 7), "");
}

TEST(ClearCutWire, WiresAreCutAtTheBoxAndThePiecesOutsideKept) {
  struct Case {
    const char* name;
    // The rectangle only carries the wire's two ends, (left, top) and (right, bottom). It need not
    // be in order: {15, 30, 15, 12} runs from y 30 to y 12.
    GridRect wire;
    std::vector<GridRect> kept;  // the wires left, as (x1, y1, x2, y2)
  };
  const GridRect box{10, 10, 20, 20};
  // The box covers 10 to 20 on both axes. A wire from x 0 to 30 at y 15 meets its edges at x 10
  // and x 20, leaving 0 to 10 and 20 to 30. A wire that only touches the edge stays whole, while a
  // selected wire that never meets the box is deleted.
  const Case cases[] = {
      {"inside", {12, 12, 18, 12}, {}},
      {"crossing once from the left", {2, 15, 15, 15}, {{2, 15, 10, 15}}},
      {"crossing once from below", {15, 30, 15, 12}, {{15, 30, 15, 20}}},
      {"crossing twice", {0, 15, 30, 15}, {{0, 15, 10, 15}, {20, 15, 30, 15}}},
      {"crossing twice, vertical", {14, 0, 14, 40}, {{14, 0, 14, 10}, {14, 20, 14, 40}}},
      {"diagonal through a corner region", {0, 0, 30, 30}, {{0, 0, 10, 10}, {20, 20, 30, 30}}},
      {"ending on the box edge", {0, 15, 10, 15}, {{0, 15, 10, 15}}},
      {"outside: deleted with the selection", {30, 30, 40, 30}, {}},
  };
  for (const Case& c : cases) {
    Drawing d;
    CircuitElement& w = d.Wire(c.wire.left, c.wire.top, c.wire.right, c.wire.bottom);
    w.style.flags |= kStyleSelected;
    d.Wire(0, 40, 30, 40);  // unselected: untouched
    SetBox(d.doc, box);
    ASSERT_TRUE(ClearCutWire(d.doc, 0)) << c.name;
    // The extra one is the unselected wire. The exact count catches surplus pieces, and HasWire
    // below catches pieces cut at the wrong place.
    EXPECT_EQ(d.Count(kElementWire), static_cast<int>(c.kept.size()) + 1) << c.name;
    EXPECT_TRUE(d.HasWire(0, 40, 30, 40)) << c.name;
    for (const GridRect& k : c.kept) EXPECT_TRUE(d.HasWire(k.left, k.top, k.right, k.bottom)) << c.name;
    // The pieces left over must not inherit the selection, or a second Clear would delete them.
    for (const CircuitElement& e : d.doc.circuit.elements) EXPECT_FALSE(e.style.IsSelected()) << c.name;
  }
}

TEST(ClearCutWire, WithoutABoxTheSelectionGoesAndUndoBringsItBack) {
  Drawing d;
  // Without a view no step would be recorded, and the undo below would have nothing to take back.
  d.doc.mainView = &d.doc;  // steps are made for documents with a view
  CircuitElement& part = d.Part(*d.lib.resistor, 4, 4);
  part.style.flags |= kStyleSelected;
  d.Wire(0, 15, 30, 15).style.flags |= kStyleSelected;
  GridTextRecord& t = d.Text("note", 5, 5);
  t.style.flags |= kStyleSelected;
  d.Wire(0, 20, 30, 20);
  ASSERT_FALSE(HasBox(d.doc));
  ASSERT_TRUE(ClearCutWire(d.doc, 0));
  EXPECT_EQ(d.Count(kElementPart), 0);
  EXPECT_EQ(d.Count(kElementWire), 1) << "no box: the selected wire goes whole";
  EXPECT_TRUE(d.doc.circuit.gridTexts.empty());
  EXPECT_EQ(UndoStepOf(d.doc) ? std::string(UndoStepOf(d.doc)->label.c_str()) : "", "Clear");
  // A single undo must restore the part, the wire and the text together, since the command records
  // them as one step.
  ASSERT_TRUE(UndoLastStep(d.doc));
  EXPECT_EQ(d.Count(kElementPart), 1);
  EXPECT_EQ(d.Count(kElementWire), 2);
  EXPECT_EQ(d.doc.circuit.gridTexts.size(), 1u);
  // Nothing selected: nothing happens and no undo step is taken.
  for (CircuitElement& e : d.doc.circuit.elements) e.style.flags &= ~kStyleSelected;
  for (GridTextRecord& g : d.doc.circuit.gridTexts) g.style.flags &= ~kStyleSelected;
  EXPECT_FALSE(ClearCutWire(d.doc, 0));
  EXPECT_EQ(d.Count(kElementWire), 2);
}

TEST(ResetNodePositions, LabelsReturnToTheirAnchorsAndEveryValueShowsAgain) {
  Drawing d;
  CircuitElement& part = d.Part(*d.lib.resistor, 4, 4);
  part.showCurrent = 0;
  part.showCondition = 0;
  // Entry 0 keeps its default position, while the other two are moved along one axis each, so both
  // offsets are seen to be cleared.
  d.doc.circuit.nodeLabels.resize(3);
  d.doc.circuit.nodeLabels[1].offsetX = 12;
  d.doc.circuit.nodeLabels[2].offsetY = -4;
  std::vector<PartValueLabel> labels(2);
  labels[0].offset = {16, 8};
  // The flags mix what a label shows with what is hidden. A reset clears the hidden bits and keeps
  // the rest, so this label ends with kLabelCurrent alone.
  labels[0].flags = kLabelCurrent | kLabelCurrentHidden;
  labels[1].flags = kLabelPowerDissipated | kLabelPowerHidden | kLabelConditionHidden;
  ASSERT_TRUE(ResetNodePositions(d.doc.circuit, &labels));
  // The OR is 0 only when both offsets are 0, also for negative ones such as -4.
  for (const NodeLabelEntry& n : d.doc.circuit.nodeLabels) EXPECT_EQ(n.offsetX | n.offsetY, 0);
  EXPECT_EQ(labels[0].offset, (GridPoint{0, 0}));
  EXPECT_EQ(labels[0].flags, kLabelCurrent);
  EXPECT_EQ(labels[1].flags, kLabelPowerDissipated);
  EXPECT_EQ(part.showCurrent + part.showPower + part.showCondition, 3);
  // The result tells whether anything moved or reappeared, so a second reset returns false. The
  // label list is optional: with null only the circuit is looked at.
  EXPECT_FALSE(ResetNodePositions(d.doc.circuit, &labels)) << "nothing left to reset";
  EXPECT_FALSE(ResetNodePositions(d.doc.circuit, nullptr));
}

TEST(TextRestyle, ColorGoesToTheSelectedTextsButNeverTheBackground) {
  Drawing d;
  d.doc.mainView = &d.doc;
  CircuitElement& part = d.Part(*d.lib.resistor, 4, 4);
  SetAttributeValue(d.doc.circuit, part, kAttrPart, "R1");
  SetAttributeValue(d.doc.circuit, part, kAttrValue, "1k");
  // Line and fill both start at the default colour, so the checks can tell that the line takes the
  // new colour while an unset fill stays unset.
  part.style.colour = kDefaultColour;
  part.style.fillColour = kDefaultColour;
  GridTextRecord& chosen = d.Text("chosen", 5, 5);
  GridTextRecord& other = d.Text("other", 5, 9);
  const std::uint8_t otherColour = other.font.colour;
  EXPECT_FALSE(HasTextToRestyle(d.doc));
  EXPECT_FALSE(ChangeSelectedTextColor(d.doc, 2)) << "nothing selected";
  part.style.flags |= kStyleSelected;
  chosen.style.flags |= kStyleSelected;
  ASSERT_TRUE(HasTextToRestyle(d.doc));
  // A refused colour must leave no undo step either, which the null check after it confirms.
  EXPECT_FALSE(ChangeSelectedTextColor(d.doc, d.doc.styles.backgroundColor)) << "the background colour is refused";
  EXPECT_EQ(UndoStepOf(d.doc), nullptr);
  ASSERT_TRUE(ChangeSelectedTextColor(d.doc, 2));
  for (const AttributeRecord& a : part.attributes) EXPECT_EQ(a.font.colour, 2);
  EXPECT_EQ(part.style.colour, 2);
  EXPECT_EQ(part.style.fillColour, kDefaultColour) << "no fill of its own: still none";
  EXPECT_EQ(chosen.font.colour, 2);
  EXPECT_EQ(other.font.colour, otherColour);
  EXPECT_EQ(RestyleStartColor(d.doc), 2);
  ASSERT_TRUE(UndoLastStep(d.doc));
  // The text is read from the document again, because undo may have replaced the record that
  // `chosen` refers to.
  EXPECT_NE(d.doc.circuit.gridTexts.front().font.colour, 2) << "one undo step takes it back";
}

TEST(TextRestyle, FontKeepsEachTextsColourAndAGridTextsOwnBits) {
  Drawing d;
  d.doc.mainView = &d.doc;
  CircuitElement& part = d.Part(*d.lib.resistor, 4, 4);
  SetAttributeValue(d.doc.circuit, part, kAttrPart, "R1");
  part.attributes.front().font.colour = 3;
  part.style.flags |= kStyleSelected;
  GridTextRecord& t = d.Text("note", 5, 5);
  // 0x20 lies outside the 0x8F mask used below, so it must be missing from the font given to the
  // dialog and yet survive in the text itself.
  t.font.style = 0x20;  // a grid text's own bit
  t.font.colour = 6;
  t.style.flags |= kStyleSelected;
  const FontSpec start = RestyleStartFont(d.doc);
  EXPECT_EQ(start.style & ~0x8F, 0) << "the dialog gets only the font's style bits";
  FontSpec font{14, 0, 0x01, 9};  // bold
  ASSERT_TRUE(ChangeSelectedTextFont(d.doc, font));
  EXPECT_EQ(part.attributes.front().font.height, 14);
  // Only the typeface settings are taken from the new font: the attribute keeps colour 3 and the
  // grid text keeps colour 6.
  EXPECT_EQ(part.attributes.front().font.colour, 3);
  EXPECT_EQ(t.font.height, 14);
  // The new style 0x01 joins the text's own 0x20, giving 0x21. Plain assignment would lose the
  // 0x20.
  EXPECT_EQ(t.font.style, 0x21);
  EXPECT_EQ(t.font.colour, 6);
  ASSERT_NE(UndoStepOf(d.doc), nullptr);
  EXPECT_EQ(std::string(UndoStepOf(d.doc)->label.c_str()), "Font Change");
}

TEST(MoveText, SelectedGridTextsGoToTheEndOfTheTextPage) {
  Drawing d;
  d.Text(".tran 1u 1m", 5, 5).style.flags |= kStyleSelected;
  d.Text("stays", 5, 9);
  d.Text(".param a=1", 5, 13).style.flags |= kStyleSelected;
  TextBuffer text;
  text.SetText("* circuit");
  std::size_t from = 0;
  EXPECT_EQ(MoveGridTextsToTextPage(d.doc, 0, text, from), 2);
  // The page had no line end after its last line, so one is added before the first moved text.
  // Each text then gets its own line, in the order of the list, and the unselected one between
  // them is passed over.
  EXPECT_EQ(text.Text(), "* circuit\r\n.tran 1u 1m\r\n.param a=1\r\n");
  // `from` is where the added part begins: the 9 characters of "* circuit" come before it, and the
  // inserted line end already belongs to the addition.
  EXPECT_EQ(from, 9u);
  ASSERT_EQ(d.doc.circuit.gridTexts.size(), 1u);
  EXPECT_EQ(d.doc.circuit.gridTexts.front().text, "stays");
  EXPECT_EQ(MoveGridTextsToTextPage(d.doc, 0, text, from), 0) << "nothing selected: nothing moves";
}

TEST(MoveText, TheCurrentTextPageTakesTheTextUnlessItIsTheInfoPage) {
  Drawing d;
  // With one page, which is not a text page, there is nowhere to move the text, and -1 says so.
  // Callers must check for it before using the result as a page index.
  d.doc.circuit.pages.resize(1);
  EXPECT_EQ(TextPageForMovedText(d.doc), -1);
  d.doc.circuit.pages.resize(4);
  d.doc.circuit.pages[1].type = kPageInfo;
  d.doc.circuit.pages[2].type = kPageText;
  d.doc.circuit.pages[3].type = kPageText;
  d.doc.currentTextPage = 3;
  EXPECT_EQ(TextPageForMovedText(d.doc), 3);
  // Page 1 is the info page, so the search passes it over and takes page 2, the lower of the two
  // text pages.
  d.doc.currentTextPage = 1;
  EXPECT_EQ(TextPageForMovedText(d.doc), 2);
}

}  // namespace
}  // namespace qv
