// Edits of a schematic's contents: element transfer with the clipboard (renaming pasted
// parts and node names, coupling parts that follow their inductors), Rename Components
// and Rename Defines, the Wire dialog's data, flags, the node highlight and formulas.
#include <gtest/gtest.h>

#include "app/engine_startup.h"
#include "core/state_registry.h"
#include "editor/editor_settings.h"
#include "editor/element_transfer.h"
#include "editor/part_renaming.h"
#include "editor/schematic_services.h"
#include "circuit/part_naming.h"
#include "core/undo_list.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::Drawing;

// Writes the name straight into the attribute without choosing a free one, so a test can set up
// just the names it needs.
CircuitElement& Named(Drawing& d, const ComponentDefinition& def, const std::string& name, int x, int y) {
  CircuitElement& part = d.Part(def, x, y);
  SetAttributeValue(d.doc.circuit, part, kAttrPart, name);
  return part;
}

std::vector<std::string> PartNames(const CCirDoc& doc) {
  std::vector<std::string> names;
  for (const CircuitElement& e : doc.circuit.elements)
    if (e.kind == kElementPart) names.push_back(GetAttributeValue(&e, kAttrPart));
  return names;
}

// The clipboard is shared by the whole program. It is emptied before and after each test, so that
// the counts of what was copied hold in whatever order the tests run.
class Edits : public ::testing::Test {
 protected:
  void SetUp() override { SchematicClipboard() = {}; }
  void TearDown() override { SchematicClipboard() = {}; }
};

TEST_F(Edits, CopyAndPasteThroughTheClipboardRenamesThePastedParts) {
  Drawing d;
  CircuitElement& r1 = Named(d, *d.lib.resistor, "R1", 2, 2);
  r1.style.flags |= kStyleSelected;
  Named(d, *d.lib.resistor, "R5", 2, 6);
  GridTextRecord& in = d.Text("IN3", 2, 2);
  in.flags |= kGridTextNodeName;
  in.style.flags |= kStyleSelected;
  // Copy: the selection of the current page into the clipboard, cleared first.
  EXPECT_EQ(TransferElements(d.doc, 0, 0, 0, kTransferFromDocument | kTransferToClipboard | kTransferClearTarget,
                             kStyleSelected),
            2);
  EXPECT_EQ(SchematicClipboard().elements.size(), 1u);
  EXPECT_EQ(SchematicClipboard().gridTexts.size(), 1u);
  // Paste twice, moved: names that are taken count on from the highest number.
  d.doc.circuit.partNameCounters['R' - 'A'] = 5;
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(TransferElements(d.doc, 10, 0, 0, kTransferFromClipboard | kTransferToDocument | kTransferAll, 0), 2);
  EXPECT_EQ(PartNames(d.doc), (std::vector<std::string>{"R1", "R5", "R6", "R7"}));
  // Two parts were there before, so the third element is the first pasted one. It was copied at x
  // = 2 and pasted with an offset of 10, which gives 12.
  const CircuitElement& pasted = *std::next(d.doc.circuit.elements.begin(), 2);
  EXPECT_EQ(pasted.x1, 12);
  std::vector<std::string> texts;
  for (const GridTextRecord& t : d.doc.circuit.gridTexts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"IN3", "IN4", "IN5"}));
}

TEST_F(Edits, NodeNamesKeepTheirTextWithoutTextIncrement) {
  Drawing d;
  GridTextRecord& in = d.Text("IN", 2, 2);
  in.flags |= kGridTextNodeName;
  PasteRenameMap names;
  EXPECT_EQ(names.UniqueText(d.doc, in, false), "IN");
  // The text has no number of its own, so counting on starts with 1. The map remembers the pair,
  // and that is why the next call gives IN1 again and not IN2, keeping equal node names in one
  // paste connected.
  EXPECT_EQ(names.UniqueText(d.doc, in, true), "IN1");
  EXPECT_EQ(names.UniqueText(d.doc, in, true), "IN1") << "the same text in one paste gets the same new one";
}

TEST_F(Edits, MovingDeletingAndTurningInPlace) {
  Drawing d;
  CircuitElement& part = Named(d, *d.lib.resistor, "R1", 2, 2);
  part.style.flags |= kStyleSelected;
  d.Wire(0, 0, 5, 0);
  // The numbers are the offset in x, the offset in y and the quarter turns. With the document as
  // both source and target and no duplicate flag, the part itself is changed: (2, 2) goes to (5,
  // 6) and the rotation from 0 to 1. The wire is not selected and stays out.
  EXPECT_EQ(TransferElements(d.doc, 3, 4, 1, kTransferFromDocument | kTransferToDocument, kStyleSelected), 1);
  EXPECT_EQ(part.x1, 5);
  EXPECT_EQ(part.y1, 6);
  EXPECT_EQ(part.rotation, 1);
  // The reference to the part is not valid after this call, since the element has been removed
  // from the document.
  EXPECT_EQ(TransferElements(d.doc, 0, 0, 0, kTransferFromDocument | kTransferToDocument | kTransferRemove,
                             kStyleSelected),
            1);
  EXPECT_EQ(d.Count(kElementPart), 0);
  EXPECT_EQ(d.Count(kElementWire), 1);
  // A duplicate in place copies only what was there at the start.
  EXPECT_EQ(TransferElements(d.doc, 0, 1, 0,
                             kTransferFromDocument | kTransferToDocument | kTransferDuplicate | kTransferAll, 0),
            1);
  EXPECT_EQ(d.Count(kElementWire), 2);
}

TEST_F(Edits, ACopiedCouplingPartNamesTheCopiedInductors) {
  Drawing d;
  auto inductor = test::Fixture::MakeComponent(3, "Test Inductor", nullptr, {{0, 0}, {4, 0}});
  auto coupling = test::Fixture::MakeComponent(123, "Test K", nullptr, {});
  Named(d, *inductor, "L1", 0, 0).style.flags |= kStyleSelected;
  Named(d, *inductor, "L2", 0, 4).style.flags |= kStyleSelected;
  CircuitElement& k = Named(d, *coupling, "K1", 6, 2);
  k.style.flags |= kStyleSelected;
  // In this coupling part, attribute 21 holds the names of the inductors it joins, as a list with
  // commas.
  SetAttributeValue(d.doc.circuit, k, 21, "L1, L2");
  // Counts L1, L2 and K1, so that the copies are numbered from L3 and K2.
  RecountPartNames(d.doc.circuit);
  ASSERT_EQ(TransferElements(d.doc, 0, 10, 0, kTransferFromDocument | kTransferToClipboard | kTransferClearTarget,
                             kStyleSelected),
            3);
  ASSERT_EQ(TransferElements(d.doc, 0, 0, 0, kTransferFromClipboard | kTransferToDocument | kTransferAll, 0), 3);
  // The coupling was added after its inductors and the paste keeps that order, so its copy is the
  // last element.
  const CircuitElement& copy = d.doc.circuit.elements.back();
  EXPECT_EQ(GetAttributeValue(&copy, kAttrPart), "K2");
  EXPECT_EQ(GetAttributeValue(&copy, 21), "L3, L4");
  EXPECT_EQ(GetAttributeValue(&k, 21), "L1, L2") << "the original keeps its inductors";
  // No attribute whose key contains a space and an underscore may remain on an element once the
  // paste has finished.
  for (const CircuitElement& e : d.doc.circuit.elements)
    for (const AttributeRecord& a : e.attributes) EXPECT_EQ(a.keyName.str().find(" _"), std::string::npos);
  // Without one of its inductors the copy keeps the list it had.
  SchematicClipboard() = {};
  // Starts again from an empty selection, so that the next copy takes just L1 and the coupling
  // part.
  for (CircuitElement& e : d.doc.circuit.elements) e.style.flags &= ~kStyleSelected;
  d.doc.circuit.elements.front().style.flags |= kStyleSelected;  // L1
  k.style.flags |= kStyleSelected;
  TransferElements(d.doc, 0, 20, 0, kTransferFromDocument | kTransferToClipboard | kTransferClearTarget, kStyleSelected);
  TransferElements(d.doc, 0, 0, 0, kTransferFromClipboard | kTransferToDocument | kTransferAll, 0);
  // L1 was copied and L2 was not. The list is then left whole, rather than having one name
  // replaced and the other still naming an original.
  EXPECT_EQ(GetAttributeValue(&d.doc.circuit.elements.back(), 21), "L1, L2");
  // Whole items are compared, so L12 is not mistaken for L1. The spaces between the items stay as
  // they were.
  EXPECT_EQ(RenameListItem("L1,L12, L1", "L1", "L9"), "L9,L12, L9");
}

TEST_F(Edits, RenameComponentsInReadingOrderRewritesTheTexts) {
  Drawing d;
  // mainView only has to be non-null here, so that the renaming leaves the undo step checked at
  // the end.
  d.doc.mainView = &d.doc;
  Named(d, *d.lib.resistor, "R7", 10, 2);
  Named(d, *d.lib.resistor, "R3", 20, 2);
  Named(d, *d.lib.resistor, "R5", 2, 2);
  GridTextRecord& define = d.Text(".DEFINE G V(R7)*2+R7X+X1.R7", 1, 20);
  GridTextRecord& note = d.Text("R7 is here", 1, 22);
  d.doc.PageText(1)->SetText(".PARAM P={R7}\r\n* R7 in a comment stays\r\n");
  RenameComponents(d.doc, false);
  EXPECT_EQ(PartNames(d.doc), (std::vector<std::string>{"R1", "R2", "R3"}));
  // The pairs are collected in list order and not sorted. As the parts were added at x = 10, 20
  // and 2, this also shows that the renaming put the element list itself into reading order.
  std::vector<std::pair<int, std::string>> byPosition;
  for (const CircuitElement& e : d.doc.circuit.elements) byPosition.emplace_back(e.x1, GetAttributeValue(&e, kAttrPart));
  EXPECT_EQ(byPosition, (std::vector<std::pair<int, std::string>>{{2, "R1"}, {10, "R2"}, {20, "R3"}}));
  // The old R7 stands second from the left and becomes R2. It is replaced as a whole name, also
  // after the dot in X1.R7, while R7X is a different name and stays.
  EXPECT_EQ(define.text, ".DEFINE G V(R2)*2+R7X+X1.R2");
  EXPECT_EQ(note.text, "R7 is here") << "only statements are rewritten";
  EXPECT_EQ(d.doc.PageText(1)->Text(), ".PARAM P={R2}\r\n* R7 in a comment stays\r\n");
  for (const CircuitElement& e : d.doc.circuit.elements) EXPECT_EQ(FindAttribute(&e, kAttrTempPart), nullptr);
  ASSERT_NE(UndoStepOf(d.doc), nullptr);
}

TEST_F(Edits, RenamingSwapsNamesWithoutRenamingTwice) {
  Drawing d;
  Named(d, *d.lib.resistor, "R2", 0, 0);
  Named(d, *d.lib.resistor, "R1", 10, 0);
  // Sets up the state in the middle of a renaming: the temporary attribute has the old name and
  // the part attribute already has the new one. The old name must be saved first, since the next
  // statement overwrites it.
  for (CircuitElement& e : d.doc.circuit.elements) {
    SetAttributeValue(d.doc.circuit, e, kAttrTempPart, GetAttributeValue(&e, kAttrPart));
    SetAttributeValue(d.doc.circuit, e, kAttrPart, GetAttributeValue(&e, kAttrPart) == "R2" ? "R1" : "R2");
  }
  std::string text = "V(R1)-V(R2)";
  // Old names have to be replaced in a single pass. Changing R1 to R2 and then every R2 to R1
  // would end with V(R1)-V(R1).
  EXPECT_TRUE(RenameInText(d.doc, text));
  EXPECT_EQ(text, "V(R2)-V(R1)");
  RemoveTemporaryAttributes(d.doc.circuit);
}

TEST_F(Edits, RenameDefinesThatClashWithNodeNames) {
  Drawing d;
  d.Text("VCC", 5, 5).flags |= kGridTextNodeName;
  d.Text("_VCC", 9, 5).flags |= kGridTextNodeName;
  d.doc.PageText(1)->SetText(".DEFINE VCC 5\r\n.DEFINE GAIN 3\r\n");
  CircuitElement& part = Named(d, *d.lib.resistor, "R1", 0, 0);
  SetAttributeValue(d.doc.circuit, part, kAttrValue, "{VCC*2}");
  // VCC clashes with a node name, and _VCC with one underscore in front is taken as well, so the
  // define becomes __VCC. GAIN clashes with nothing, which leaves the count at 1. Uses of the
  // define, as in the part's value, have to change along with it.
  EXPECT_EQ(RenameDefines(d.doc), 1);
  EXPECT_EQ(d.doc.PageText(1)->Text(), ".DEFINE __VCC 5\r\n.DEFINE GAIN 3\r\n");
  EXPECT_EQ(GetAttributeValue(&part, kAttrValue), "{__VCC*2}");
  EXPECT_EQ(d.doc.circuit.gridTexts.front().text, "VCC") << "the node name itself stays";
}

TEST_F(Edits, TheWireDialogsData) {
  Drawing d;
  d.doc.mainView = &d.doc;
  CircuitElement& a = d.Wire(0, 0, 5, 0);
  CircuitElement& b = d.Wire(5, 0, 5, 5);
  CircuitElement& other = d.Wire(9, 9, 12, 9);
  // The node numbers are set by hand in place of a numbering run: two wires and the text OUT
  // belong to node 4, the third wire to node 5.
  a.wireNode = b.wireNode = 4;
  other.wireNode = 5;
  GridTextRecord& out = d.Text("OUT", 5, 0);
  out.flags |= kGridTextNodeName;
  out.nodeNumber = 4;
  // The list has the name of the node, then its number, then an entry for adding a name. The point
  // is where the wire was clicked, and a name that is added is placed there, at x = 2.
  WireDialogModel model = MakeWireDialogModel(d.doc, a, {2, 0});
  ASSERT_EQ(model.items.size(), 3u);
  EXPECT_EQ(model.items[0].text, "OUT");
  EXPECT_EQ(model.items[1].text, "4");
  EXPECT_EQ(model.items[2].text, " <add new>");
  // The whole node takes a new colour but keeps its width.
  model.color = 9;
  model.colorChanged = true;
  // Overwriting the last entry does what typing a new name into it would do.
  model.items[2].text = "VIN";
  EXPECT_TRUE(ApplyWireDialog(d.doc, model));
  // Checked on the wire that was not clicked, to show that the colour reaches the rest of the
  // node. The width was not marked as changed, so its weight is still 1.
  EXPECT_EQ(b.style.colour, 9);
  EXPECT_EQ(b.style.weight, 1);
  EXPECT_NE(other.style.colour, 9);
  EXPECT_EQ(d.doc.circuit.gridTexts.back().text, "VIN");
  EXPECT_EQ(d.doc.circuit.gridTexts.back().x, 2);
  // Nothing changed and only this wire: no step, nothing done.
  WireDialogModel same = MakeWireDialogModel(d.doc, other, {9, 9});
  same.changeEntireNode = false;
  EXPECT_FALSE(ApplyWireDialog(d.doc, same));
}

TEST_F(Edits, FlagsAndTheirMenuColumns) {
  Drawing d;
  d.Text("B", 1, 1).flags |= kGridTextFlag;
  d.Text("", 1, 1).flags |= kGridTextFlag;
  d.Text("plain", 1, 1);
  d.Text("A", 1, 1).flags |= kGridTextFlag;
  // The text without the flag bit and the flag with an empty text are left out. The others stay in
  // the order of the text list, B before A, and are not sorted.
  const std::vector<GridTextRecord*> flags = FlagTexts(d.doc);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0]->text, "B");
  // A column holds 20 entries, so 45 entries fill columns of 20, 20 and 5. For 900 the limit of
  // 500 gives 500 / 20 = 25 columns.
  const auto columns = FlagMenuColumns(45);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].size(), 20u);
  EXPECT_EQ(columns[2].size(), 5u);
  EXPECT_EQ(FlagMenuColumns(900).size(), 25u) << "at most 500 entries";
}

TEST_F(Edits, HighlightingTheNodesAnElementTouches) {
  Drawing d;
  CircuitElement& a = d.Wire(0, 0, 10, 0);
  CircuitElement& b = d.Wire(10, 0, 10, 10);
  CircuitElement& c = d.Wire(20, 20, 30, 20);
  a.wireNode = b.wireNode = 3;
  c.wireNode = 4;
  CircuitElement& part = d.Part(*d.lib.resistor, 4, 0);  // a pin on wire a
  // The part touches node 3 with its pin at (4, 0), in the middle of a wire. The highlight is the
  // 0x80 bit of the style flags and goes to both wires of that node. The result says whether a
  // flag changed, so repeating the call gives false.
  EXPECT_TRUE(HighlightNode(d.doc, 3, &part));
  EXPECT_TRUE(a.style.flags & 0x80);
  EXPECT_TRUE(b.style.flags & 0x80);
  EXPECT_FALSE(c.style.flags & 0x80);
  EXPECT_FALSE(HighlightNode(d.doc, 3, &part)) << "nothing changed";
  CircuitElement& alone = d.Part(*d.lib.resistor, 40, 40);
  EXPECT_TRUE(HighlightNode(d.doc, -1, &alone)) << "touching no wire clears the highlight";
  EXPECT_FALSE(a.style.flags & 0x80);
}

TEST_F(Edits, FormulasShowTheirResults) {
  // Formulas are worked out by the engine, which is installed into state shared by the program.
  // That state is reset before and after, so that other tests do not find this engine in it.
  ResetAllState();
  InstallEngine();
  Drawing d;
  GridTextRecord& formula = d.Text("=2*3", 1, 1);
  GridTextRecord& plain = d.Text("OUT", 1, 3);
  plain.resultText = "old";
  // Two results change: the formula gets its value, and the text without a leading equals sign
  // loses its old result. The second call finds both up to date and returns false.
  EXPECT_TRUE(EvaluateGridTextFormulas(d.doc));
  EXPECT_EQ(formula.resultText, "6");
  EXPECT_EQ(plain.resultText, "");
  EXPECT_FALSE(EvaluateGridTextFormulas(d.doc));
  ResetAllState();
}

}  // namespace
}  // namespace qv
