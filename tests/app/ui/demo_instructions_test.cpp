// Demos of our own, and the Schematic and Stepping Demos the program ships, that work the
// program through its menus, tool bars, schematic and texts as a user does: a component chosen in the Component menu's sub-menus, placed and
// turned, another from its tool bar button, a wire drawn by a drag, a mode chosen through
// Options > Mode, Alt+1, a text selected and replaced, a sheet page shown, a grid text
// clicked. Each plays through the Help menu's command with the shipped component library
// loaded, as the program starts.
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>

#include "app/demo_script.h"
#include "app/ui/demo_player.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/component_library_file.h"
#include "circuit/io_doc.h"
#include "circuit/pin_geometry.h"
#include "circuit/shape_library.h"
#include "core/paths.h"
#include "editor/ui/schematic_view.h"
#include "plot/g2d_doc.h"
#include "plot/ui/g2d_view.h"
#include "platform/property_sheet.h"
#include "tests/app/demo_code.h"
#include "tests/app/ui/demo_window_fixture.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class DemoInstructionsTest : public DemoWindowTest {
 protected:
  // Writes the script, starts its demo from the Help menu and plays it to its end with the
  // watch looking every 20 ms (also from inside the dialogs' own loops).
  bool Play(const test::DemoCode& code, const std::function<void()>& watch, int milliseconds = 90000) {
    if (WriteDemoScriptFile(DemoScriptPath(), code.file) != 0) return false;
    return PlayDemo(17820, watch, milliseconds);
  }
  // The titles of the menus open now, outermost first.
  static void NoteOpenMenus(std::set<std::string>& titles) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
        titles.insert(menu->title().remove('&').toStdString());
  }
};

TEST_F(DemoInstructionsTest, ComponentsAreChosenInTheMenusAndOnTheBarPlacedTurnedAndWired) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CCirDoc* doc = &view->Doc();
  const std::size_t before = doc->circuit.elements.size();
  test::DemoCode c;
  c.Entry(17820).B(24).W(1);
  c.B(5);                                        // the schematic on top
  c.B(17).S("Resistor");                         // chosen in the Component menu
  c.B(38).B(30).B(20).B(1);                      // placed at (30,20), turned a quarter
  c.B(15).W(5).B(34).S("2.2K").B(4).W(13);       // its value typed into the dialog, Enter
  c.B(15).W(5);
  c.B(46).S("Ground");                           // from its tool bar button
  c.B(38).B(40).B(24).B(0);
  c.B(27).W(cirview::kModeWire);                          // Wire mode from the tool bar
  c.B(9).W(30).W(30).W(44).W(30);                // a wire drawn by a drag
  c.B(36).W(cirview::kModeSelect);                        // Options > Mode > Select
  c.B(15).W(5).B(100);
  struct Seen {
    bool resistor = false, ground = false, wire = false, select = false;
    int resistorRotation = -1;
    std::string value;
  } seen;
  std::set<std::string> menus;
  ASSERT_TRUE(Play(c, [&] {
    NoteOpenMenus(menus);
    if (!DemoIsPlaying()) return;
    bool open = false;
    for (CDoc* d = g_documentList.head; d; d = d->docNext) open = open || d == doc;
    if (!open) return;
    for (const CircuitElement& e : doc->circuit.elements) {
      if (e.kind == kElementPart && e.definition && e.x1 == 30 && e.y1 == 20 && e.definition->name == "Resistor") {
        seen.resistor = true;
        seen.resistorRotation = e.rotation & 7;
        seen.value = GetAttributeValue(&e, AttributeKeyRef(kAttrValue));
      }
      if (e.kind == kElementPart && e.definition && e.x1 == 40 && e.y1 == 24 && e.definition->name == "Ground")
        seen.ground = true;
      if (e.kind == kElementWire && std::min(e.x1, e.x2) == 30 && std::max(e.x1, e.x2) == 44 && e.y1 == 30 && e.y2 == 30)
        seen.wire = true;
    }
    if (seen.wire && view->Mode() == cirview::kModeSelect) seen.select = true;
  })) << "the demo did not end";
  EXPECT_TRUE(menus.count("Component")) << "the Component menu was walked";
  EXPECT_TRUE(menus.count("Mode")) << "Options > Mode was opened on the way to Select";
  EXPECT_TRUE(seen.resistor) << "the resistor from the menu at (30,20)";
  EXPECT_EQ(seen.resistorRotation, 1) << "turned as the script asked";
  EXPECT_EQ(seen.value, "2.2K");
  EXPECT_TRUE(seen.ground) << "the ground from its button";
  EXPECT_TRUE(seen.wire) << "the dragged wire from (30,30) to (44,30)";
  EXPECT_TRUE(seen.select) << "Select mode chosen through the menu";
  (void)before;
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu left open";
  EXPECT_EQ(App().g_demoPlaying, 0);
}

TEST_F(DemoInstructionsTest, ATextIsSelectedAndReplacedAndAltOneOpensTheTransientAnalysis) {
  CDoc* doc = Open(WriteCircuit("mine.ckt"));
  ASSERT_TRUE(doc);
  const std::string original = ViewText(doc);
  const std::size_t at = original.find("1K");
  ASSERT_NE(at, std::string::npos);
  test::DemoCode c;
  c.Entry(17820).B(24).W(1).B(5);
  c.B(69).W(0).W(static_cast<int>(at)).W(static_cast<int>(at + 2));  // the resistor's value
  c.B(70).W(0).S("4.7K");
  c.B(15).W(3);
  c.B(40).B('1').B(15).W(20);                                         // Alt+1
  c.B(100);
  std::string textSeen;
  bool transient = false;
  ASSERT_TRUE(Play(c, [&] {
    if (!DemoIsPlaying()) return;
    // The text as the replacement left it (the analysis later writes its limits into it).
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (d == doc && textSeen.find("4.7K") == std::string::npos) textSeen = ViewText(doc);
    if (CurrentAnalysis().g_analysisKind == 0) transient = true;
  })) << "the demo did not end";
  std::string expected = original;
  expected.replace(at, 2, "4.7K");
  EXPECT_EQ(textSeen, expected);
  EXPECT_TRUE(transient) << "Alt+1 opened the transient analysis";
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis) << "and the end of the demo closed it";
}

TEST_F(DemoInstructionsTest, ASheetPageIsShownAndAGridTextClicked) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  test::DemoCode c;
  c.Entry(17820).B(24).W(1).B(5);
  c.B(61).S("out").W(3);                     // the grid text OUT, clicked (case ignored)
  c.B(56).W(18411).B(15).W(5);               // Options > Preferences
  c.B(55).W(18420).B(15).W(3);               // its Format page
  c.B(47).W(2).B(15).W(3);                   // Cancel
  c.B(100);
  std::string pageSeen;
  bool textSelected = false;
  ASSERT_TRUE(Play(c, [&] {
    if (auto* sheet = dynamic_cast<CPropertySheet2*>(QApplication::activeModalWidget()))
      if (sheet->ActivePage()) pageSeen = sheet->ActivePage()->Caption();
    for (const GridTextRecord& t : view->Doc().circuit.gridTexts)
      if (t.text == "\"OUT\"" || t.text == "OUT")
        if (t.style.IsSelected()) textSelected = true;
  })) << "the demo did not end";
  EXPECT_TRUE(textSelected) << "the click on the grid text selected it";
  EXPECT_EQ(pageSeen, "Format");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The Schematic Demo the program ships: a new schematic through File > New, a battery (its
// plus terminal at the top), a resistor, a capacitor and a ground placed with their values,
// four wires between their pins, Select mode again; afterwards the user's work is back as
// it was.
TEST_F(DemoInstructionsTest, TheShippedSchematicDemoDrawsAnRcCircuit) {
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "demo.qv8", DemoScriptPath());
  CDoc* mine = Open(WriteCircuit("mine.ckt"));
  ASSERT_TRUE(mine);
  AppendViewLine(mine, "* my edit");
  struct Part {
    const char* name;
    int x, y;
    const char* value;
  };
  const Part parts[] = {{"Battery", 10, 10, "1"}, {"Resistor", 14, 10, "1K"}, {"Capacitor", 22, 10, "100N"},
                        {"Ground", 16, 14, nullptr}};
  const std::array<int, 4> wires[] = {{10, 10, 14, 10}, {18, 10, 22, 10}, {10, 14, 16, 14}, {16, 14, 22, 14}};
  std::set<std::string> partsSeen;
  std::array<int, 4> batteryPins{};
  int wiresSeen = 0;
  std::set<std::string> menus;
  ASSERT_TRUE(PlayDemo(17832, [&] {
    NoteOpenMenus(menus);
    auto* view = dynamic_cast<CCirView*>(GetTopDocumentView());
    if (!view || !DemoIsPlaying()) return;
    const CircuitModel& circuit = view->Doc().circuit;
    int wiresNow = 0;
    for (const CircuitElement& e : circuit.elements) {
      if (e.kind == kElementWire)
        for (const std::array<int, 4>& w : wires)
          if ((e.x1 == w[0] && e.y1 == w[1] && e.x2 == w[2] && e.y2 == w[3]) ||
              (e.x1 == w[2] && e.y1 == w[3] && e.x2 == w[0] && e.y2 == w[1]))
            ++wiresNow;
      if (e.kind != kElementPart || !e.definition) continue;
      for (const Part& p : parts)
        if (e.definition->name == p.name && e.x1 == p.x && e.y1 == p.y &&
            (!p.value || GetAttributeValue(&e, AttributeKeyRef(kAttrValue)) == p.value))
          partsSeen.insert(p.name);
      if (e.definition->name == "Battery") {
        const GridPoint plus = GetPinPosition(&e, 0), minus = GetPinPosition(&e, 1);
        batteryPins = {plus.x, plus.y, minus.x, minus.y};
      }
    }
    if (wiresNow == 4 && wiresSeen < 4)
      if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
        window->Frame()->grab().toImage().save(QString(shots) + "/schematic_demo.png");
    wiresSeen = std::max(wiresSeen, wiresNow);
  }, 180000)) << "the demo did not end";
  EXPECT_EQ(partsSeen.size(), 4u) << "battery, resistor, capacitor and ground with their values";
  EXPECT_EQ(batteryPins, (std::array<int, 4>{10, 10, 10, 14})) << "the plus terminal on the top wire, the minus on the ground wire";
  EXPECT_EQ(wiresSeen, 4) << "the four wires";
  EXPECT_TRUE(menus.count("Component")) << "components were chosen in the Component menu";
  EXPECT_TRUE(menus.count("File"));
  // The user's work is back, still modified.
  bool back = false;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()).filename() == "mine.ckt")
      back = io->IsDirty() && ViewText(d).find("* my edit") != std::string::npos;
  EXPECT_TRUE(back);
  EXPECT_EQ(App().g_demoPlaying, 0);
}

// The Stepping Demo the program ships: an RC low-pass typed as SPICE text with R1 stepped
// over 1K, 2K and 3K, opened with Alt+1 and run through Analysis > Run. Each step's V(OUT)
// at the end of the 1 ms run is 1 - exp(-(t - 0.1 ms - 0.5 us) / RC), C = 100 nF.
TEST_F(DemoInstructionsTest, TheShippedSteppingDemoRunsOneCurvePerValue) {
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "demo.qv8", DemoScriptPath());
  std::vector<double> lastOut;
  std::set<std::string> menus;
  ASSERT_TRUE(PlayDemo(17834, [&] {
    NoteOpenMenus(menus);
    auto* plot = dynamic_cast<CG2DView*>(GetTopDocumentView());
    if (!plot || plot->Doc().PanelCount() < 1 || plot->Doc().BranchCount() < 3) return;
    std::vector<double> ends;
    for (int branch = 0; branch < 3; ++branch) {
      const int n = plot->Doc().BranchPointCount(0, branch);
      if (n < 10 || plot->Doc().BranchPointValue(0, branch, 0, n - 1) < 1e-3 - 1e-9) return;
      ends.push_back(plot->Doc().BranchPointValue(0, branch, 1, n - 1));
    }
    lastOut = ends;
  }, 180000)) << "the demo did not end";
  ASSERT_EQ(lastOut.size(), 3u) << "three complete runs";
  for (int i = 0; i < 3; ++i) {
    const double rc = (i + 1) * 1e3 * 100e-9;
    EXPECT_NEAR(lastOut[static_cast<std::size_t>(i)], 1 - std::exp(-(1e-3 - 0.1e-3 - 0.5e-6) / rc), 2e-3) << i;
  }
  EXPECT_TRUE(menus.count("File")) << "File > New chosen in the menu";
  EXPECT_TRUE(menus.count("Analysis")) << "Analysis > Run chosen in the menu";
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_EQ(App().g_demoPlaying, 0);
}

}  // namespace
}  // namespace qv::test_ui
