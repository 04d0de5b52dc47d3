// Drawing in the schematic window with the mouse and keys (Qt's offscreen platform, the
// program's main window and its own symbol library): placing parts from the Component
// menu, wires, box selection, drag-move with wires that follow, rotation while dragging,
// Delete, Undo and Redo, and the clipboard between two schematics. Each test checks the
// document: its elements, their places and the nodes they share.
#include <QMenu>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/node_numbering.h"
#include "circuit/pin_geometry.h"
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/editor_settings.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

// New parts take the value given here instead of the attribute dialog.
void ValuesAs(CCirView* view, const std::string& value) {
  view->PartEditor() = [view, value](CircuitElement& part) {
    SetAttributeValue(view->Doc().circuit, part, kAttrValue, value);
    return true;
  };
}

GridPoint Origin(const CircuitElement& e) { return {e.x1, e.y1}; }

TEST_F(EditingWindowTest, TheComponentMenuChoosesWhatAClickPlacesAndTheDragPutsIt) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  const ComponentDefinition* resistor = Component("Resistor");
  ASSERT_NE(resistor, nullptr);
  ASSERT_NE(resistor->shape, nullptr) << "the shape library is loaded";
  // The entry of the Component menu (its group's sub-menu fills when it opens).
  window->BuildComponentMenu();
  QAction* entry = nullptr;
  std::function<void(QMenu*)> find = [&](QMenu* menu) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
      if (a->menu()) find(a->menu());
      else if (a->text() == "Resistor") entry = a;
    }
  };
  find(window->Menu(kMenuComponent));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isEnabled());
  entry->trigger();
  EXPECT_EQ(PlacementComponent(), resistor);
  EXPECT_EQ(view->Mode(), cirview::kModeComponent);
  ValuesAs(view, "1k");
  Press(view, {10, 10});
  EXPECT_EQ(view->Operation(), kOperationNewPart);
  MoveTo(view, {14, 11});
  MoveTo(view, {20, 12});
  Release(view, {20, 12});
  const std::vector<CircuitElement*> parts = Elements(view, kElementPart);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(Origin(*parts[0]), (GridPoint{20, 12}));
  EXPECT_EQ(GetAttributeValue(parts[0], kAttrPart), "R1");
  EXPECT_EQ(GetAttributeValue(parts[0], kAttrValue), "1k");
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Add");
  EXPECT_EQ(LastUsedComponents().texts[0], "Resistor");
  // A right click while the part is dragged turns it; it lands turned.
  Press(view, {40, 30});
  MoveTo(view, {41, 30});
  QTest::mousePress(view->Area(), Qt::RightButton, {}, At(view, {41, 30}));
  QTest::mouseRelease(view->Area(), Qt::RightButton, {}, At(view, {41, 30}));
  Release(view, {41, 30});
  ASSERT_EQ(Elements(view, kElementPart).size(), 2u);
  EXPECT_EQ(Elements(view, kElementPart)[1]->rotation, NextRotationCode(resistor->mask >> 8 & 7));
  EXPECT_EQ(GetAttributeValue(Elements(view, kElementPart)[1], kAttrPart), "R2");
}

// A click into the window and, at once, the placing click at the same spot: the window
// system makes the second press a double click. Outside Select mode it is still a click:
// it places the part.
TEST_F(EditingWindowTest, APlacingClickThatEndsADoubleClickStillPlacesThePart) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  PlacementComponent() = Component("Resistor");
  ASSERT_NE(PlacementComponent(), nullptr);
  ValuesAs(view, "1k");
  Press(view, {20, 20});
  Release(view, {20, 20});
  view->SetMode(cirview::kModeComponent);
  QTest::mouseDClick(view->Area(), Qt::LeftButton, {}, At(view, {20, 20}));
  Release(view, {20, 20});
  const std::vector<CircuitElement*> parts = Elements(view, kElementPart);
  ASSERT_EQ(parts.size(), 1u) << "the second click placed the resistor";
  EXPECT_EQ(Origin(*parts[0]), (GridPoint{20, 20}));
  EXPECT_EQ(view->Operation(), kOperationNone);
}

TEST_F(EditingWindowTest, AWireFollowsTheFirstMovementAndARightClickFlipsItsCorner) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  EditorPrefs().nodeSnap = false;
  view->SetMode(cirview::kModeWire);
  Press(view, {10, 10});
  MoveTo(view, {12, 10});  // first to the right: the horizontal leg comes first
  MoveTo(view, {20, 20});
  Release(view, {20, 20});
  std::vector<CircuitElement*> wires = Elements(view, kElementWire);
  ASSERT_EQ(wires.size(), 2u);
  EXPECT_EQ((GridRect{wires[0]->x1, wires[0]->y1, wires[0]->x2, wires[0]->y2}), (GridRect{10, 10, 20, 10}));
  EXPECT_EQ((GridRect{wires[1]->x1, wires[1]->y1, wires[1]->x2, wires[1]->y2}), (GridRect{20, 10, 20, 20}));
  Press(view, {30, 10});
  MoveTo(view, {32, 10});
  QTest::mousePress(view->Area(), Qt::RightButton, {}, At(view, {40, 20}));
  QTest::mouseRelease(view->Area(), Qt::RightButton, {}, At(view, {40, 20}));
  MoveTo(view, {40, 20});
  Release(view, {40, 20});
  wires = Elements(view, kElementWire);
  ASSERT_EQ(wires.size(), 4u);
  EXPECT_EQ((GridRect{wires[2]->x1, wires[2]->y1, wires[2]->x2, wires[2]->y2}), (GridRect{30, 10, 30, 20}))
      << "the flipped corner puts the vertical leg first";
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Wire");
  EditorPrefs().nodeSnap = true;
}

TEST_F(EditingWindowTest, ABoxSelectsAndADragMovesThePartWithItsWire) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  EditorPrefs().rubberBanding = true;
  EditorPrefs().nodeSnap = false;
  PlacementComponent() = Component("Resistor");
  view->SetMode(cirview::kModeComponent);
  ValuesAs(view, "1k");
  Press(view, {20, 20});
  Release(view, {20, 20});
  CircuitElement* part = Elements(view, kElementPart).at(0);
  const GridPoint pin = GetPinPosition(part, 0);
  view->SetMode(cirview::kModeWire);
  Drag(view, {pin.x - 10, pin.y}, pin);
  ASSERT_EQ(Elements(view, kElementWire).size(), 1u);
  CircuitElement* wire = Elements(view, kElementWire)[0];
  // Select mode: a box from empty space around the part whose left edge is the pin's
  // column: the wire only touches it from outside and stays out.
  view->SetMode(cirview::kModeSelect);
  const GridRect bounds = GetElementBounds(*part);
  const GridPoint a{pin.x, bounds.top / 8 - 3}, b{bounds.right / 8 + 2, bounds.bottom / 8 + 3};
  Drag(view, a, b);
  EXPECT_TRUE(part->style.IsSelected());
  EXPECT_FALSE(wire->style.IsSelected());
  EXPECT_TRUE(HasBox(view->Doc()));
  // A drag from the part's body moves it; the wire's end follows its pin.
  const GridPoint other = GetPinPosition(part, 1);
  const GridPoint body{(pin.x + other.x) / 2, (pin.y + other.y) / 2};
  Drag(view, body, {body.x + 5, body.y + 3});
  const GridPoint moved = GetPinPosition(part, 0);
  EXPECT_EQ(moved, (GridPoint{pin.x + 5, pin.y + 3}));
  EXPECT_TRUE((GridPoint{wire->x2, wire->y2}) == moved || (GridPoint{wire->x1, wire->y1}) == moved);
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Move");
  RenumberNodesIfDirty(view->Doc().circuit, true);
  int shared = 0;
  for (CircuitElement& e : view->Doc().circuit.elements)
    if (e.kind == kElementWire) shared += e.wireNode == part->pinNodes[0];
  EXPECT_GE(shared, 1) << "the part's pin is still on the wire's node";
  EditorPrefs().rubberBanding = false;
  EditorPrefs().nodeSnap = true;
}

TEST_F(EditingWindowTest, KeysDeleteTurnAndLeaveModesAndUndoRedoGoBothWays) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  PlacementComponent() = Component("Capacitor");
  ASSERT_NE(PlacementComponent(), nullptr);
  view->SetMode(cirview::kModeComponent);
  ValuesAs(view, "1n");
  Press(view, {20, 20});
  Release(view, {20, 20});
  CircuitElement* part = Elements(view, kElementPart).at(0);
  const int rotation = part->rotation;
  view->Area()->setFocus();
  // Esc goes to Select mode; Ctrl+R turns the one selected part.
  QTest::keyClick(view->Area(), Qt::Key_Escape);
  EXPECT_EQ(view->Mode(), cirview::kModeSelect);
  QTest::keyClick(view->Area(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(part->rotation, NextRotationCode(rotation));
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Rotate");
  // Delete removes it; Undo brings it back, Redo removes it again.
  QTest::keyClick(view->Area(), Qt::Key_Delete);
  EXPECT_TRUE(Elements(view, kElementPart).empty());
  window->Command(cmd::kEditUndo);
  ASSERT_EQ(Elements(view, kElementPart).size(), 1u);
  EXPECT_EQ(GetAttributeValue(Elements(view, kElementPart)[0], kAttrPart), "C1");
  window->Command(cmd::kEditRedo);
  EXPECT_TRUE(Elements(view, kElementPart).empty());
  // Space switches to the mode used before Select and back.
  view->SetMode(cirview::kModeWire);
  view->SetMode(cirview::kModeSelect);
  QTest::keyClick(view->Area(), Qt::Key_Space);
  EXPECT_EQ(view->Mode(), cirview::kModeWire);
  QTest::keyClick(view->Area(), Qt::Key_Space);
  EXPECT_EQ(view->Mode(), cirview::kModeSelect);
}

TEST_F(EditingWindowTest, ShiftClicksToggleAndCtrlDragsACopy) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  EditorPrefs().nodeSnap = false;
  PlacementComponent() = Component("Resistor");
  view->SetMode(cirview::kModeComponent);
  ValuesAs(view, "1k");
  for (GridPoint p : {GridPoint{20, 20}, GridPoint{20, 40}}) {
    Press(view, p);
    Release(view, p);
  }
  view->SetMode(cirview::kModeSelect);
  std::vector<CircuitElement*> parts = Elements(view, kElementPart);
  ASSERT_EQ(parts.size(), 2u);
  // A click selects one; Shift adds the other; Shift again takes it off.
  Press(view, Origin(*parts[0]));
  Release(view, Origin(*parts[0]));
  EXPECT_TRUE(parts[0]->style.IsSelected());
  EXPECT_FALSE(parts[1]->style.IsSelected());
  Press(view, Origin(*parts[1]), Qt::ShiftModifier);
  Release(view, Origin(*parts[1]), Qt::ShiftModifier);
  EXPECT_TRUE(parts[0]->style.IsSelected());
  EXPECT_TRUE(parts[1]->style.IsSelected());
  Press(view, Origin(*parts[1]), Qt::ShiftModifier);
  Release(view, Origin(*parts[1]), Qt::ShiftModifier);
  EXPECT_FALSE(parts[1]->style.IsSelected());
  // Ctrl with a drag leaves the original and drops a copy with a new name.
  Drag(view, Origin(*parts[0]), {Origin(*parts[0]).x + 10, Origin(*parts[0]).y}, Qt::ControlModifier);
  parts = Elements(view, kElementPart);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(Origin(*parts[0]), (GridPoint{20, 20}));
  EXPECT_EQ(Origin(*parts[2]), (GridPoint{30, 20}));
  EXPECT_EQ(GetAttributeValue(parts[2], kAttrPart), "R3");
  EditorPrefs().nodeSnap = true;
}

TEST_F(EditingWindowTest, CutAndPasteCarryPartsAndWiresToAnotherSchematic) {
  CCirView* first = NewSchematic();
  ASSERT_NE(first, nullptr);
  EditorPrefs().nodeSnap = false;
  PlacementComponent() = Component("Resistor");
  first->SetMode(cirview::kModeComponent);
  ValuesAs(first, "1k");
  Press(first, {20, 20});
  Release(first, {20, 20});
  CircuitElement* part = Elements(first, kElementPart).at(0);
  const GridPoint pin = GetPinPosition(part, 1);
  first->SetMode(cirview::kModeWire);
  Drag(first, pin, {pin.x + 6, pin.y});
  first->ActivateFrame();
  QApplication::processEvents();
  window->Command(cmd::kEditSelectAll);
  ASSERT_TRUE(part->style.IsSelected());
  EXPECT_TRUE(Enabled(cmd::kEditCut));
  window->Command(cmd::kEditCut);
  EXPECT_TRUE(first->Doc().circuit.elements.empty());
  CCirView* second = NewSchematic();
  ASSERT_NE(second, nullptr);
  second->ActivateFrame();
  QApplication::processEvents();
  ASSERT_EQ(GetTopDocumentView(), second);
  EXPECT_TRUE(Enabled(cmd::kEditPaste));
  window->Command(cmd::kEditPaste);
  ASSERT_EQ(Elements(second, kElementPart).size(), 1u);
  ASSERT_EQ(Elements(second, kElementWire).size(), 1u);
  CircuitElement* pasted = Elements(second, kElementPart)[0];
  CircuitElement* wire = Elements(second, kElementWire)[0];
  EXPECT_EQ(GetAttributeValue(pasted, kAttrPart), "R1");
  EXPECT_EQ(GetPinPosition(pasted, 1), (GridPoint{wire->x1, wire->y1}));
  RenumberNodesIfDirty(second->Doc().circuit, true);
  EXPECT_EQ(pasted->pinNodes[1], wire->wireNode);
  // A second paste lands beside the first with a new name.
  window->Command(cmd::kEditPaste);
  ASSERT_EQ(Elements(second, kElementPart).size(), 2u);
  EXPECT_EQ(GetAttributeValue(Elements(second, kElementPart)[1], kAttrPart), "R2");
  EXPECT_NE(Origin(*Elements(second, kElementPart)[1]), Origin(*pasted));
  // The first schematic's Undo gives its drawing back.
  first->ActivateFrame();
  QApplication::processEvents();
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(first->Doc().circuit.elements.size(), 2u);
  EditorPrefs().nodeSnap = true;
}

}  // namespace
}  // namespace qv::test_ui

namespace qv::test_ui {
namespace {

TEST_F(EditingWindowTest, ADragOnASelectedWiresEndMovesThatEndOnly) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  EditorPrefs().nodeSnap = false;
  PlacementComponent() = Component("Resistor");
  view->SetMode(cirview::kModeComponent);
  ValuesAs(view, "1k");
  Press(view, {20, 20});
  Release(view, {20, 20});
  CircuitElement* part = Elements(view, kElementPart).at(0);
  const GridPoint pin = GetPinPosition(part, 0);
  const GridPoint free{pin.x - 10, pin.y};
  view->SetMode(cirview::kModeWire);
  Drag(view, free, pin);
  ASSERT_EQ(Elements(view, kElementWire).size(), 1u);
  view->SetMode(cirview::kModeSelect);
  // The wire alone selected by a click on its middle; a drag from its free end moves
  // that end, the end on the pin stays.
  Press(view, {pin.x - 5, pin.y});
  Release(view, {pin.x - 5, pin.y});
  CircuitElement* wire = Elements(view, kElementWire)[0];
  ASSERT_TRUE(wire->style.IsSelected());
  ASSERT_FALSE(part->style.IsSelected());
  const GridPoint to{free.x, free.y + 6};
  Drag(view, free, to);
  wire = Elements(view, kElementWire).at(0);
  const GridRect ends{wire->x1, wire->y1, wire->x2, wire->y2};
  EXPECT_TRUE(ends == (GridRect{to.x, to.y, pin.x, pin.y}) || ends == (GridRect{pin.x, pin.y, to.x, to.y})) << ends.left;
  EXPECT_EQ(GetPinPosition(part, 0), pin) << "the part did not move";
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Wire change");
  RenumberNodesIfDirty(view->Doc().circuit, true);
  EXPECT_EQ(Elements(view, kElementWire).at(0)->wireNode, part->pinNodes[0]) << "still on the pin's node";
  // Undo puts the end back.
  window->Command(cmd::kEditUndo);
  wire = Elements(view, kElementWire).at(0);
  const GridRect back{wire->x1, wire->y1, wire->x2, wire->y2};
  EXPECT_TRUE(back == (GridRect{free.x, free.y, pin.x, pin.y}) || back == (GridRect{pin.x, pin.y, free.x, free.y}));
  EditorPrefs().nodeSnap = true;
}

}  // namespace
}  // namespace qv::test_ui
