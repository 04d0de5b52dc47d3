// Make Macro from the main window's Edit menu: the boxed resistor of a circuit becomes a
// macro file and a pin-box part, and the circuit run by the program gives the same
// operating point as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDialogButtonBox>
#include <filesystem>
#include <regex>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/component_library.h"
#include "circuit/circuit_file.h"
#include "circuit/pin_geometry.h"
#include "core/paths.h"
#include "editor/box_operations.h"
#include "editor/make_macro.h"
#include "editor/pin_box_edit.h"
#include "circuit/selection_ops.h"
#include "tests/app/program_run.h"
#include "tests/editor/ui/schematic_editing_fixture.h"
#include "tests/platform/qt_test_support.h"

namespace qv::test_ui {
namespace {

namespace fs = std::filesystem;

// The value printed after a name in the program's output (a node voltage, a source's
// current), as printed; empty when absent.
std::string PrintedValue(const std::string& output, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(output, m, std::regex("\\s" + name + " +([-0-9.eE+]+[a-zA-Z]?)\\s"))) return {};
  return m[1];
}

class MakeMacroCommandTest : public EditingWindowTest {
 protected:
  CCirView* OpenCircuit() {
    const fs::path path = home.path() / "zener_and_led.cir";
    fs::copy_file(test::TestDataDir() / "app" / "zener_and_led.cir", path, fs::copy_options::overwrite_existing);
    document = Open(path);
    if (!document) return nullptr;
    view = SchematicViewOf(document);
    return view;
  }
  // Boxes and selects a world rectangle of the first page.
  void Box(GridRect r) {
    SetBox(view->Doc(), r);
    SelectInRect(view->Doc(), 0, r, kRectSelect, false, view->Measure());
  }
  // Runs the menu command, typing the file name into its dialog (or, with browse, into the
  // file dialog of its Browse... button) and pressing OK.
  void MakeMacroNamed(const std::string& file, bool browse = false) {
    WhenModalShows([file, browse](QWidget* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>("macroFile");
      ASSERT_NE(edit, nullptr);
      if (browse) {
        std::string title;
        TypeIntoFilePrompt(file, &title);
        dialog->findChild<QPushButton*>("browse")->click();
        EXPECT_EQ(title, "Make Macro");
        EXPECT_EQ(edit->text().toStdString(), file);
      } else {
        edit->setText(QString::fromStdString(file));
      }
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    window->Command(kMakeMacroCommand);
  }
  // A press, one move and the release (a drag through the way points would leave a pin at
  // the last one it was allowed to take).
  void DragInOneMove(GridPoint from, GridPoint to) {
    Press(view, from);
    MoveTo(view, to);
    Release(view, to);
  }
  // The macro part of the circuit, and the index of its pin of a name (-1 when none).
  CircuitElement* MacroPart() {
    for (CircuitElement& e : view->Doc().circuit.elements)
      if (e.MacroBox()) return &e;
    return nullptr;
  }
  static int PinNamed(const CircuitElement& part, const std::string& name) {
    for (std::size_t i = 0; i < part.definition->pins.size(); ++i)
      if (part.definition->pins[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // The zener's feed (the box 8,16 to 14,24, its LED left out) made into Feed.MAC; the
  // view is left in Select mode.
  void MakeFeedMacro() {
    Box(GridRect{8, 16, 14, 24});
    for (CircuitElement& e : view->Doc().circuit.elements)
      if (e.definition && e.definition->name == "LED") e.style.flags = 0;
    MakeMacroNamed((home.path() / "Feed.MAC").string());
    view->ActivateFrame();
    view->SetMode(cirview::kModeSelect);
  }
  // The circuit saved as `changed` and run by the program prints the operating point of
  // the run before the change.
  void ExpectSameOperatingPoint(const test::ProgramRun& before, const fs::path& changed) {
    ASSERT_EQ(SaveCircuitFileCurrent(view->Doc(), changed.string()), kMsgOk);
    const test::ProgramRun after = test::RunProgram(changed, "/T");
    ASSERT_EQ(after.exitStatus, 0) << after.messages << after.output;
    for (const char* node : {"L", "Z", "ISource"}) {
      const std::string a = PrintedValue(before.output, node), b = PrintedValue(after.output, node);
      ASSERT_FALSE(a.empty()) << node << before.output;
      EXPECT_EQ(a, b) << node << after.output;
    }
  }
  CDoc* document = nullptr;
  CCirView* view = nullptr;
};

TEST_F(MakeMacroCommandTest, TheMacroPartSimulatesLikeTheCircuitItReplaced) {
  ASSERT_NE(OpenCircuit(), nullptr);
  const fs::path original = home.path() / "zener_and_led.cir";
  const test::ProgramRun before = test::RunProgram(original, "/T");
  ASSERT_EQ(before.exitStatus, 0) << before.messages << before.output;
  EXPECT_FALSE(Enabled(kMakeMacroCommand)) << "nothing boxed yet";

  // R2 (10,20)-(14,20) in a box whose top the supply wire crosses and whose right edge
  // holds the LED's node L.
  Box(GridRect{8, 16, 14, 24});
  // The box touches the LED at L: it is taken out of the selection, as a Shift-click does.
  for (CircuitElement& e : view->Doc().circuit.elements)
    if (e.definition && e.definition->name == "LED") e.style.flags = 0;
  EXPECT_TRUE(Enabled(kMakeMacroCommand));
  const fs::path macroFile = home.path() / "Feed.MAC";
  MakeMacroNamed(macroFile.string(), true);

  ASSERT_TRUE(fs::exists(macroFile));
  // The macro opens in its own window, in Select mode, titled on its page.
  auto* macro = dynamic_cast<CCirDoc*>(OpenDocumentOfPath(macroFile.string()));
  ASSERT_NE(macro, nullptr) << "the macro's window";
  ASSERT_TRUE(HasDocumentWindow(macro));
  CMDIView* macroView = DocumentWindowOf(*macro).mainView;
  ASSERT_NE(macroView, nullptr);
  EXPECT_EQ(DocumentWindowOf(*macro).modeId, cirview::kModeSelect);
  EXPECT_FALSE(macro->IsDirty());
  int titles = 0, macroResistors = 0;
  for (const GridTextRecord& t : macro->circuit.gridTexts) {
    titles += t.text.rfind("Feed Macro", 0) == 0;
    // Pin names and the title are drawn as plain texts, not on a black fill.
    EXPECT_EQ(t.style.fillColour, kDefaultColour) << t.text;
    EXPECT_EQ(t.style.colour, kDefaultColour) << t.text;
  }
  for (const CircuitElement& e : macro->circuit.elements)
    macroResistors += e.kind == kElementPart && e.definition && e.definition->name == "Resistor";
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(macroResistors, 1);
  const CircuitElement* macroPart = nullptr;
  for (const CircuitElement& e : view->Doc().circuit.elements)
    if (e.MacroBox()) macroPart = &e;
  ASSERT_NE(macroPart, nullptr);
  ASSERT_EQ(macroPart->definition->pins.size(), 2u);
  EXPECT_EQ(macroPart->definition->name, "Feed");
  EXPECT_EQ(macroPart->definition->type, 22);
  std::vector<std::string> names;
  for (const ComponentPin& p : macroPart->definition->pins) names.push_back(p.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "L"), names.end()) << "the node's own name";
  EXPECT_NE(std::find(names.begin(), names.end(), "Pin1"), names.end());
  // Pins on the top and right: the box is shrunk there.
  EXPECT_EQ(macroPart->MacroBox()->rect, (GridRect{0, 2, 4, 8}));
  int resistors = 0;
  for (const CircuitElement& e : view->Doc().circuit.elements)
    if (e.kind == kElementPart && e.definition && e.definition->name == "Resistor") ++resistors;
  EXPECT_EQ(resistors, 1) << "R2 went into the macro; R1 stays";

  const fs::path changed = home.path() / "with_macro.cir";
  ExpectSameOperatingPoint(before, changed);
}

// The pin box's left handle dragged out by two: the box grows to the left, the part's
// origin follows the box, and the pins stay where they are wired; one Undo puts the box
// back; the saved circuit reads the box back. A drag that would cover a pin is refused.
TEST_F(MakeMacroCommandTest, DraggingThePinBoxHandleResizesItAroundItsPins) {
  ASSERT_NE(OpenCircuit(), nullptr);
  MakeFeedMacro();
  QApplication::processEvents();
  CircuitElement* part = nullptr;
  for (CircuitElement& e : view->Doc().circuit.elements)
    if (e.MacroBox()) part = &e;
  ASSERT_NE(part, nullptr);
  // Made from the box region 8,16 to 14,24 with pins on its top and right edges.
  ASSERT_EQ(part->MacroBox()->rect, (GridRect{0, 2, 4, 8}));
  ASSERT_EQ(part->x1, 8);
  ASSERT_EQ(part->y1, 16);
  std::vector<GridPoint> pinsBefore;
  for (int pin = 0; pin < static_cast<int>(part->MacroBox()->pins.size()); ++pin)
    pinsBefore.push_back(GetPinPosition(part, pin));
  const int nodesBefore = part->PinCount();

  // A click inside the box selects the part; its handles then take the drag.
  SetSelection(view->Doc().circuit, kSelectElements | kSelectGridTexts, false);
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, At(view, {10, 21}));
  ASSERT_TRUE(part->style.IsSelected());
  Drag(view, {8, 21}, {6, 21});
  EXPECT_EQ(part->x1, 6) << "the origin follows the box's left edge";
  EXPECT_EQ(part->y1, 16);
  EXPECT_EQ(part->MacroBox()->rect, (GridRect{0, 2, 6, 8}));
  for (std::size_t pin = 0; pin < pinsBefore.size(); ++pin)
    EXPECT_EQ(GetPinPosition(part, static_cast<int>(pin)), pinsBefore[pin]) << "pin " << pin << " stays wired";
  EXPECT_EQ(part->PinCount(), nodesBefore);

  // Saved and read back, the circuit has the resized box.
  const fs::path saved = home.path() / "resized.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(view->Doc(), saved.string()), kMsgOk);
  CCirView* reread = SchematicViewOf(Open(saved));
  ASSERT_NE(reread, nullptr);
  const CircuitElement* readPart = nullptr;
  for (const CircuitElement& e : reread->Doc().circuit.elements)
    if (e.MacroBox()) readPart = &e;
  ASSERT_NE(readPart, nullptr);
  EXPECT_EQ(readPart->MacroBox()->rect, (GridRect{0, 2, 6, 8}));
  EXPECT_EQ(readPart->x1, 6);
  for (std::size_t pin = 0; pin < pinsBefore.size(); ++pin)
    EXPECT_EQ(GetPinPosition(readPart, static_cast<int>(pin)), pinsBefore[pin]) << "read pin " << pin;
  view->ActivateFrame();
  QApplication::processEvents();

  // One undo step puts the box and origin back.
  window->Command(cmd::kEditUndo);
  part = nullptr;
  for (CircuitElement& e : view->Doc().circuit.elements)
    if (e.MacroBox()) part = &e;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->MacroBox()->rect, (GridRect{0, 2, 4, 8}));
  EXPECT_EQ(part->x1, 8);

  // The right edge pulled across the pins in one move: the box keeps its place.
  SetSelection(view->Doc().circuit, kSelectElements | kSelectGridTexts, false);
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, At(view, {10, 21}));
  ASSERT_TRUE(part->style.IsSelected());
  const GridPoint rightHandle{12, 21};
  Press(view, rightHandle);
  MoveTo(view, {17, 21});
  Release(view, {17, 21});
  EXPECT_EQ(part->MacroBox()->rect, (GridRect{0, 2, 4, 8})) << "a box over a pin is refused";
  EXPECT_EQ(part->x1, 8);
}

// The pin L of the macro part (drawn at 14,20, right of the box 8,18 to 12,24) dragged by
// its handle down to 14,22: the pin alone moves, the box and the other pin stay, one Undo
// puts it back. A pin dropped inside the box or on its edge is refused. Wired again to the
// LED, the circuit run by the program gives the operating point it had before the macro.
TEST_F(MakeMacroCommandTest, DraggingAPinHandleMovesThatPinAndTheMacroStillSimulates) {
  ASSERT_NE(OpenCircuit(), nullptr);
  const test::ProgramRun before = test::RunProgram(home.path() / "zener_and_led.cir", "/T");
  ASSERT_EQ(before.exitStatus, 0) << before.messages << before.output;
  MakeFeedMacro();
  QApplication::processEvents();
  CircuitElement* part = MacroPart();
  ASSERT_NE(part, nullptr);
  const int pinL = PinNamed(*part, "L"), pin1 = PinNamed(*part, "Pin1");
  ASSERT_GE(pinL, 0);
  ASSERT_GE(pin1, 0);
  ASSERT_EQ(GetPinPosition(part, pinL), (GridPoint{14, 20}));
  ASSERT_EQ(GetPinPosition(part, pin1), (GridPoint{10, 16}));

  SetSelection(view->Doc().circuit, kSelectElements | kSelectGridTexts, false);
  ClearBox(view->Doc());  // its handles would take the press first
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, At(view, {10, 21}));
  ASSERT_TRUE(part->style.IsSelected());
  // Inside the box, then on its right edge: both refused, the pin stays.
  for (const GridPoint refused : {GridPoint{11, 20}, GridPoint{12, 20}, GridPoint{12, 24}}) {
    DragInOneMove({14, 20}, refused);
    EXPECT_EQ(GetPinPosition(part, pinL), (GridPoint{14, 20})) << refused.x << "," << refused.y;
  }

  Drag(view, {14, 20}, {14, 22});
  EXPECT_EQ(GetPinPosition(part, pinL), (GridPoint{14, 22}));
  EXPECT_EQ(GetPinPosition(part, pin1), (GridPoint{10, 16}));
  EXPECT_EQ(PinBoxWorldRect(*part), (GridRect{8, 18, 12, 24}));
  // Stored relative to the origin 8,16, which stays (the pin at 10,16 is still the topmost).
  EXPECT_EQ(part->x1, 8);
  EXPECT_EQ(part->y1, 16);
  EXPECT_EQ(part->MacroBox()->pins[static_cast<std::size_t>(pinL)].x, 6);
  EXPECT_EQ(part->MacroBox()->pins[static_cast<std::size_t>(pinL)].y, 6);
  window->Command(cmd::kEditUndo);
  part = MacroPart();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(GetPinPosition(part, pinL), (GridPoint{14, 20})) << "one undo step";

  // Moved again, and a wire drawn from the pin's new place back to the LED.
  view->ActivateFrame();
  SetSelection(view->Doc().circuit, kSelectElements | kSelectGridTexts, false);
  ClearBox(view->Doc());  // its handles would take the press first
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, At(view, {10, 21}));
  ASSERT_TRUE(part->style.IsSelected());
  Drag(view, {14, 20}, {14, 22});
  ASSERT_EQ(GetPinPosition(part, pinL), (GridPoint{14, 22}));
  view->SetMode(cirview::kModeWire);
  Drag(view, {14, 22}, {14, 20});
  view->SetMode(cirview::kModeSelect);
  const fs::path changed = home.path() / "moved_pin.cir";
  ExpectSameOperatingPoint(before, changed);
}

// A turned part (a quarter turn: the stored x, y is drawn at -y, x from the origin 8,16):
// its box is drawn at 0,16 to 6,20, Pin1 at 8,18 and L at 4,22. A pin dragged on the
// drawing is stored turned back; a pin taken left of the origin's column, in the part's own
// frame above the box, makes the origin follow it while the drawing stays.
TEST_F(MakeMacroCommandTest, APinOfATurnedPartIsStoredTurnedBack) {
  ASSERT_NE(OpenCircuit(), nullptr);
  MakeFeedMacro();
  CircuitElement* part = MacroPart();
  ASSERT_NE(part, nullptr);
  part->rotation = 1;
  part->boundsStale = 1;
  view->Area()->update();
  QApplication::processEvents();
  const int pinL = PinNamed(*part, "L"), pin1 = PinNamed(*part, "Pin1");
  ASSERT_EQ(PinBoxWorldRect(*part), (GridRect{0, 16, 6, 20}));
  ASSERT_EQ(GetPinPosition(part, pin1), (GridPoint{8, 18}));
  ASSERT_EQ(GetPinPosition(part, pinL), (GridPoint{4, 22}));
  SetSelection(view->Doc().circuit, kSelectElements | kSelectGridTexts, false);
  ClearBox(view->Doc());  // its handles would take the press first
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, At(view, {3, 18}));
  ASSERT_TRUE(part->style.IsSelected());

  // Into the drawn box and onto its bottom edge: refused.
  for (const GridPoint refused : {GridPoint{3, 18}, GridPoint{4, 20}}) {
    DragInOneMove({4, 22}, refused);
    EXPECT_EQ(GetPinPosition(part, pinL), (GridPoint{4, 22}));
  }
  // L to 4,24: drawn 4 left and 8 down of the origin, stored as 8 right and 4 down.
  Drag(view, {4, 22}, {4, 24});
  EXPECT_EQ(GetPinPosition(part, pinL), (GridPoint{4, 24}));
  EXPECT_EQ(part->MacroBox()->pins[static_cast<std::size_t>(pinL)].x, 8);
  EXPECT_EQ(part->MacroBox()->pins[static_cast<std::size_t>(pinL)].y, 4);
  EXPECT_EQ(part->x1, 8);
  EXPECT_EQ(part->y1, 16);

  // Pin1 to 8,14: stored at -2,0 before the origin moves, so the origin moves 2 up (the
  // part's own -2 in x, turned) and every stored point 2 right.
  Drag(view, {8, 18}, {8, 14});
  EXPECT_EQ(part->x1, 8);
  EXPECT_EQ(part->y1, 14);
  EXPECT_EQ(part->MacroBox()->rect, (GridRect{2, 2, 6, 8}));
  EXPECT_EQ(part->MacroBox()->pins[static_cast<std::size_t>(pin1)].x, 0);
  EXPECT_EQ(part->MacroBox()->pins[static_cast<std::size_t>(pin1)].y, 0);
  EXPECT_EQ(GetPinPosition(part, pin1), (GridPoint{8, 14}));
  EXPECT_EQ(GetPinPosition(part, pinL), (GridPoint{4, 24}));
  EXPECT_EQ(PinBoxWorldRect(*part), (GridRect{0, 16, 6, 20}));
}

// A wire along the box's top edge stops the command with its message and leaves the
// circuit as it was.
TEST_F(MakeMacroCommandTest, AWireOnTheBoxEdgeIsRefusedAndUndone) {
  ASSERT_NE(OpenCircuit(), nullptr);
  const std::size_t elements = view->Doc().circuit.elements.size();
  Box(GridRect{10, 8, 16, 24});  // the supply wire runs down x = 10, the box's left edge
  std::string shown;
  WhenModalShows([&shown](QWidget* box) {
    WhenModalShows([&shown](QWidget* message) {
      for (QLabel* label : message->findChildren<QLabel*>()) shown += label->text().toStdString();
      message->close();
    });
    box->findChild<QLineEdit*>("macroFile")->setText("Edge.MAC");
    box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  window->Command(kMakeMacroCommand);
  EXPECT_NE(shown.find("coincident with a macro box boundary"), std::string::npos) << shown;
  EXPECT_EQ(view->Doc().circuit.elements.size(), elements);
  for (const CircuitElement& e : view->Doc().circuit.elements) EXPECT_EQ(e.MacroBox(), nullptr);
  EXPECT_FALSE(fs::exists(home.path() / "Edge.MAC"));
}

}  // namespace
}  // namespace qv::test_ui
