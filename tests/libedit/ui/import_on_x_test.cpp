// The import wizard in the program on a real X display, driven with real mouse clicks and
// key presses: Windows > Component Editor, Import Wizard on a vendor-style opamp macro
// model, the component placed with a click on a schematic that holds the amplifier's
// other parts, the schematic saved and run by the program; its output equals that of the
// same subcircuit called from a SPICE text.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cmath>

#include "core/document_types.h"
#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/settings_file.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "editor/part_placement.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "libedit/ui/component_editor.h"
#include "app/ui/component_preview.h"
#include "app/ui/find_component_dialog.h"
#include "app/ui/menu_component_preview.h"
#include "tests/app/ui/menu_preview_finder.h"
#include "app/component_buttons.h"
#include "app/main_commands.h"
#include "platform/last_used_menu.h"
#include <QMenu>
#include <QMenuBar>
#include "libedit/ui/object_editor.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_side_dialogs.h"
#include "platform/control_ids.h"
#include "libedit/ui/shape_editor.h"
#include "circuit/shape_library_file.h"
#include "circuit/shape_primitives.h"
#include "platform/main_frame.h"
#include "platform/message_box.h"
#include "platform/small_dialogs.h"
#include "tests/libedit/ui/edited_shape_geometry.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/libedit/ui/library_editor_x_actions.h"
#include "tests/support/xvfb_server.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The inverting amplifier around the opamp: input 0.1 V sine at 1 kHz through 1 k, 10 k
// feedback, 10 k load, supplies of 15 V. Every node is named by a grid text on its pins;
// the opamp goes at grid (20, 10), where the texts wait for its pins (+in grounded).
std::string AmplifierSchematic() {
  // Gathers the part and node-name sections, which go between the [Main] header and the
  // [Schematic] settings in the returned text.
  std::string body;
  // Writes one [Comp] section and one [Attr] section for each pair. The attribute rows start at
  // -20 and step by 32, so the source's PART stands at -20 and its VALUE at 12. An empty list, as
  // for Ground, writes no attribute at all.
  auto comp = [&](const char* name, int x, int y, std::vector<std::pair<const char*, const char*>> attrs) {
    body += "[Comp]\r\nName=" + std::string(name) + "\r\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\r\n\r\n";
    int row = -20;
    for (auto [key, value] : attrs) {
      body += "[Attr]\r\nONV=8," + std::to_string(row) + "," + key + "," + value + "\r\nStyle=8192\r\n\r\n";
      row += 32;
    }
  };
  // Equal texts join pins without a drawn wire: INM at (14, 20) on R1 and at (10, 24) on R2 is one
  // node.
  auto text = [&](const char* t, int x, int y) {
    body += "[Grid Text]\r\nText=\"" + std::string(t) + "\"\r\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\r\n\r\n";
  };
  comp("Voltage Source", 2, 20, {{"PART", "VIN"}, {"VALUE", "SIN(0 0.1 1K)"}});
  text("IN", 2, 20);
  comp("Ground", 6, 20, {});
  comp("Resistor", 10, 20, {{"PART", "R1"}, {"VALUE", "1K"}});
  text("IN", 10, 20);
  text("INM", 14, 20);
  comp("Resistor", 10, 24, {{"PART", "R2"}, {"VALUE", "10K"}});
  text("INM", 10, 24);
  text("OUT", 14, 24);
  comp("Battery", 2, 28, {{"PART", "VCC"}, {"VALUE", "15"}});
  text("VP", 2, 28);
  comp("Ground", 6, 28, {});
  // The negative supply is the same battery as VCC turned about: ground is on its first pin at (2,
  // 32) and VM on the second at (6, 32), so VM lies at -15 V. This matches "VEE 0 VM 15" in the
  // SPICE text.
  comp("Battery", 2, 32, {{"PART", "VEE"}, {"VALUE", "15"}});
  comp("Ground", 2, 32, {});
  text("VM", 6, 32);
  comp("Resistor", 10, 28, {{"PART", "RL"}, {"VALUE", "10K"}});
  text("OUT", 10, 28);
  comp("Ground", 14, 28, {});
  // From here on come the opamp's five pins, given relative to its place (20, 10): INM at (0, 0),
  // ground at (0, 2), VP at (3, -1), VM at (3, 3) and OUT at (6, 1). Moving the click that places
  // the part means moving these with it.
  text("INM", 20, 10);
  comp("Ground", 20, 12, {});
  text("VP", 23, 9);
  text("VM", 23, 13);
  text("OUT", 26, 11);
  // The limits mirror the .TRAN line of the SPICE text, or the rows could not be compared one to
  // one: 21 points over 2 ms, both ends counted, are 2m / 20 = 100 us apart, and the time step is
  // 20 us in both.
  return "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n" + body +
         "[Schematic]\r\nGridType=Normal\r\nScale=0.5\r\n\r\n"
         "[Limits]\r\nAnalysis=Transient\r\nTRange=2m\r\nTStep=20u\r\nNPts=21\r\nTemp=27\r\nOPT=0\r\n"
         "StateVar=Zero\r\nRunOption=Normal\r\nTemperature Type=Linear\r\n\r\n"
         "[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\nAliasID=1\r\nXExp=T\r\nYExp=v(OUT)\r\nXRng=Auto\r\n"
         "YRng=Auto\r\nOptions=OUTPUT,LINEARX,LINEARY\r\n\r\n"
         "[Page]\r\nIndex=0\r\nName=Main\r\nScale 3=0.5\r\n\r\n";
}

// The same amplifier as SPICE text, the subcircuit called by name.
constexpr const char* kAmplifierText =
    "Inverting amplifier\n"
    "VIN IN 0 SIN(0 0.1 1K)\n"
    "R1 IN INM 1K\n"
    "R2 INM OUT 10K\n"
    "VCC VP 0 15\n"
    "VEE 0 VM 15\n"
    "RL OUT 0 10K\n"
    "X1 0 INM VP VM OUT QVOP\n"
    ".TRAN 100U 2M 0 20U\n"
    ".PRINT TRAN V(OUT)\n"
    ".END\n";

// Runs in three parts: the import inside the component editor, the placing and saving of the part
// in the main window, and two separate program runs whose printed tables are compared. The first
// two need the loaded state; the runs get everything from files, so the schematic, the library
// entry and the settings must all be on disk before the state is reset.
TEST(ImportOnX, TheImportedOpampIsPlacedAndSimulatesAsItsSpiceText) {
  // The clicks and keys are sent through the X server by xdotool, so without either of them there
  // is nothing to drive the windows with.
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  // The program's own libraries, copied so that saving writes into the test's folder.
  for (const char* name : {"Standard.shp", "Demo.cmp"}) fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / name, home.path() / name);
  const int s = AddShapeLibrary((home.path() / "Standard.shp").string());
  ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
  ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
  ASSERT_EQ(ReadComponentLibrary(library, (home.path() / "Demo.cmp").string(), false), kMsgOk);
  library.stamp.path = (home.path() / "Demo.cmp").string();
  UpdateFileWritable(library.stamp);
  const fs::path libraryFolder = home.path() / "library";
  fs::create_directories(libraryFolder);
  // The import adds a line to NOM.LIB, so a copy is put in a folder of the test's own and the
  // library path is pointed at it below.
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "library" / "NOM.LIB", libraryFolder / "NOM.LIB");
  const fs::path vendor = home.path() / "vendor";
  fs::create_directories(vendor);
  fs::copy_file(test::TestDataDir() / "libedit" / "qvop.lib", vendor / "qvop.lib");
  const fs::path circuit = home.path() / "amplifier.cir";
  // Binary mode keeps the \r\n line ends exactly as composed. The temporary stream is destroyed at
  // the end of the statement, so the file is complete before the document is opened.
  std::ofstream(circuit, std::ios::binary) << AmplifierSchematic();

  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  Paths().userPaths[kPathLibrary] = libraryFolder.string() + "/";
  MainWindow* window = MainWindow::Instance();
  std::string name = circuit.string();
  CDoc* document = OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
  ASSERT_NE(document, nullptr);
  CCirView* view = SchematicViewOf(document);
  ASSERT_NE(view, nullptr);
  window->Frame()->showMaximized();
  view->Frame()->showMaximized();
  // Click positions are worked out from the view's geometry, so the test waits until the maximised
  // layout has really taken effect.
  ASSERT_TRUE(test::XWaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; }));

  // Windows > Component Editor; from then on a timer acts inside the editor's loops.
  int stage = 0;
  std::vector<std::string> log;
  QTimer actor;
  // Acts as a small state machine: a tick looks at the modal window on top and does the one step
  // that fits both the window and the stage. Each branch moves the stage on, so its step is done
  // once although the timer keeps ticking. A tick that finds some other window does nothing and
  // leaves the step to a later one.
  QObject::connect(&actor, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Typed keys go to the window that has the focus, so an inactive dialog is first activated and
    // dealt with at a later tick.
    if (QApplication::activeWindow() != modal) {
      modal->activateWindow();
      return;
    }
    auto* editor = dynamic_cast<CComponentEditorDlg*>(modal);
    if (stage == 0 && editor) {
      stage = 1;
      // Takes the first group below the root, so the library must have at least one.
      editor->SelectGroup(library.groupRoot->children.front().get());
      test::XShot(editor, "component-editor");
      auto* bar = editor->findChild<QToolBar*>();
      // The action itself has no place on the screen; the bar gives the button that shows it,
      // which is then clicked.
      test::XClickOn(bar->widgetForAction(editor->findChild<QAction*>("Import Wizard")));
    } else if (stage == 1 && modal->objectName() == "ComponentImport") {
      stage = 2;
      auto* path = modal->findChild<QLineEdit*>("LibraryFile");
      test::XClickOn(path);
      test::XDoOnDisplay({"key", "ctrl+a"});
      test::XDoOnDisplay({"type", "--delay", "5", (vendor / "qvop.lib").string()});
      test::XDoOnDisplay({"key", "Return"});
      test::XDoOnDisplay({"key", "Return"});
      // Finish becoming enabled is the sign that the wizard has worked through the typed file; the
      // last Return then presses it.
      test::XWaitFor([&] { return modal->findChild<QPushButton*>("Finish")->isEnabled(); });
      test::XShot(modal, "import-wizard");
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 2 && editor) {
      stage = 3;
      // The definition is looked up after the wizard has closed, since it does not exist before
      // the import.
      for (ComponentDefinition& d : library.definitions)
        if (d.name == "QVOP") editor->SelectDefinition(&d);
      test::XShot(editor, "component-editor-imported");
      test::XClickOn(editor->findChild<QPushButton*>("OK"));
    } else if (stage == 3) {
      // The stage may still find the editor on top before its question appears; the cast then
      // gives null and the next tick tries again.
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 4;
        test::XClickOn(box->Button(kButtonYes));
      }
    }
  });
  actor.start(100);
  // Returns after the editor has closed, so the actor has to be running before this call and does
  // its work from within it.
  window->Command(kComponentEditorCommand);
  actor.stop();
  // Stage 4 is reached by answering the final question, so this shows that each step before it was
  // taken as well.
  EXPECT_EQ(stage, 4);
  // The pointer is used for the placing below and again to recognise the placed element, so the
  // libraries must stay loaded until then.
  const ComponentDefinition* opamp = FindComponentByName("QVOP", nullptr, false);
  ASSERT_NE(opamp, nullptr);
  EXPECT_EQ(opamp->shapeName, "Opamp");
  // A shape name alone could still point at nothing; the shape pointer shows that it was resolved
  // to a loaded shape.
  EXPECT_NE(opamp->shape, nullptr);
  // This entry is what leads the later runs to the subcircuit: neither the schematic nor the SPICE
  // text names qvop.lib itself.
  EXPECT_NE(test::ReadFileText(libraryFolder / "NOM.LIB").find(".lib \"qvop.lib\""), std::string::npos);

  // A click in component mode places it at grid (20, 10); its dialog is closed with OK.
  auto& elements = static_cast<CCTDoc*>(document)->circuit.elements;
  // Remembers the count so that exactly one added element can be asked for after the click.
  const std::size_t before = elements.size();
  bool accepted = false;
  QTimer closer;
  // Placing the part opens its attribute dialog, which would keep the wait below from being met.
  // This second timer presses OK, and the accepted flag keeps it from clicking a second time while
  // the dialog closes.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CAttributeDlg*>(QApplication::activeModalWidget());
    if (accepted || !dialog || !dialog->isVisible()) return;
    if (QApplication::activeWindow() != dialog) {
      dialog->activateWindow();
      return;
    }
    accepted = true;
    test::XClickOn(dialog->findChild<QPushButton*>("OK"));
  });
  closer.start(100);
  window->Frame()->activateWindow();
  view->Frame()->activateWindow();
  view->Area()->setFocus();
  // The editor has just closed, and the window manager may take a while to give the focus back.
  // The click must not be sent before the main window is active again.
  test::XWaitFor([&] { return QApplication::activeWindow() == window->Frame(); }, 60000);
  test::SyncWithXServer();
  // The part is chosen before the mode is switched on, so that the click in component mode places
  // the opamp.
  PlacementComponent() = opamp;
  view->SetMode(cirview::kModeComponent);
  test::SyncWithXServer();
  // The grid point is turned into view pixels for the active pane and those into screen
  // coordinates, the form a real click needs.
  test::XClickAt(test::PlacedGlobalPoint(view->Area(), view->WorldToClient(GridPoint{20, 10}, view->ActivePane())));
  // Waits for all three: OK pressed, the element added and no modal window left. With the dialog
  // still open, the steps that follow would run in the middle of the placing.
  EXPECT_TRUE(test::XWaitFor([&] { return accepted && elements.size() == before + 1 && !QApplication::activeModalWidget(); }, 8000))
      << "dialog accepted: " << accepted;
  closer.stop();
  // Leaving component mode keeps later mouse events in the view from placing another part.
  view->SetMode(cirview::kModeSelect);
  ASSERT_EQ(elements.size(), before + 1);
  // Compares pointers: the element must refer to the very definition that was imported, not to
  // another of the same name.
  EXPECT_EQ(elements.back().definition, opamp);
  EXPECT_EQ(elements.back().x1, 20);
  EXPECT_EQ(elements.back().y1, 10);
  test::XShot(window->Frame(), "imported-opamp-placed");
  ASSERT_TRUE(SaveDocumentWithDialog(*dynamic_cast<CIODoc*>(document), window->Frame(), false));
  ASSERT_EQ(SaveSettings(), kMsgOk);  // the library folder, for the program runs below
  // From here on the document, the elements and the opamp pointer must not be used, because the
  // state behind them is torn down.
  EndMainWindow();
  ResetAllState();

  // Both runs use the same analysis switch and the same saved settings, so they differ just in the
  // form of the circuit.
  const test::ProgramRun schematic = test::RunProgram(circuit, "/T");
  const test::ProgramRun text = test::RunProgramOnText(home.path(), "amplifier.ckt", kAmplifierText, "/T");
  ASSERT_EQ(schematic.exitStatus, 0) << schematic.output << schematic.messages;
  ASSERT_EQ(text.exitStatus, 0) << text.output << text.messages;
  // The printed (T, V(OUT)) rows of the two runs.
  auto rows = [](const std::string& output) {
    std::vector<std::vector<double>> kept;
    // Keeps the rows of exactly two numbers, time and voltage, and drops other numeric rows in the
    // output.
    for (auto& row : test::ValueTableRows(output))
      if (row.size() == 2) kept.push_back(row);
    return kept;
  };
  const auto a = rows(schematic.output), b = rows(text.output);
  // Without this lower bound two empty tables would count as equal and the loop would check
  // nothing.
  ASSERT_GE(a.size(), 20u) << schematic.output;
  ASSERT_EQ(a.size(), b.size()) << schematic.output << text.output;
  double peak = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size());
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      // The schematic's run starts from initial conditions and stores no point at 0: its
      // first row is the line through its first two points, the text's the operating point.
      if (i == 0) {
        EXPECT_NEAR(a[i][j], b[i][j], 1e-6) << "row " << i;
        continue;
      }
      // Apart from the first row the values must agree to within a few units in the last place, so
      // both forms have to lead to the same calculation.
      EXPECT_DOUBLE_EQ(a[i][j], b[i][j]) << "row " << i;
    }
    if (a[i].size() > 1) peak = std::max(peak, std::abs(a[i][1]));
  }
  // The gain is 10K / 1K = 10, so the 0.1 V sine should peak near 1 V; half of that leaves ample
  // room while still ruling out a flat output.
  EXPECT_GT(peak, 0.5);  // an amplified signal, not a dead node
}

// The timer leads through the stages add, name, draw, text, close and confirm, all inside the one
// Command call. The result is then judged from the file alone, read into a new library after the
// window and the loaded state are gone.
TEST(ShapeEditorOnX, ASymbolIsDrawnWithTheMouseAndSaved) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  const fs::path shapesPath = home.path() / "Standard.shp";
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "Standard.shp", shapesPath);
  const int s = AddShapeLibrary(shapesPath.string());
  ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
  ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
  // The shape library is the test's own copy, which the editor is to save into, so its writable
  // state is brought up to date before the editor opens.
  UpdateFileWritable(shapes.stamp, shapesPath.string());
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  MainWindow* window = MainWindow::Instance();
  window->Frame()->showMaximized();
  int stage = 0;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (QApplication::activeWindow() != modal) {
      modal->activateWindow();
      return;
    }
    if (stage == 0 && modal->objectName() == "ShapeEditor") {
      stage = 1;
      // Add asks for a name in a window of its own, which the next stage recognises by its not
      // being the ShapeEditor.
      test::XClickOn(modal->findChild<QPushButton*>("Add"));
    } else if (stage == 1 && modal->objectName() != "ShapeEditor") {
      stage = 2;  // the name of the new shape
      test::XDoOnDisplay({"type", "--delay", "5", "QVSYM"});
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 2 && modal->objectName() == "ShapeEditor") {
      stage = 3;
      // The cast is unchecked and relies on the object name tested just above.
      auto* editor = static_cast<CShapeEditDlg*>(modal);
      ShapeArea* area = editor->Area();
      auto tool = [&](const char* name) { test::XClickOn(test::XToolButtonOf(editor, name)); };
      // Takes shape units relative to the origin and adds kShapeOrigin, since the area counts from
      // its own corner. The saved values are relative again: the line drawn to at(48, 0) is saved
      // with right = 48. Negative y lies above the origin.
      auto at = [&](int x, int y) { return area->ToPixel(GridPoint{kShapeOrigin + x, kShapeOrigin + y}); };
      tool("Line");
      test::XDrag(area, at(0, 0), at(48, 0));
      tool("Rectangle");
      test::XDrag(area, at(8, -16), at(40, -8));
      tool("Arc");
      test::XDrag(area, at(8, 8), at(40, 24));
      // A click with the Text tool asks for the text; the prompt is answered at the next
      // tick (the timer does not tick while this one runs).
      tool("Text");
      test::XClickAt(test::PlacedGlobalPoint(area, at(8, -32)));
    } else if (stage == 3 && dynamic_cast<CTextPromptDlg*>(modal)) {
      stage = 4;
      test::XDoOnDisplay({"type", "QV"});
      test::XClickOn(FindControl(modal, kIdOk));
    } else if (stage == 4 && modal->objectName() == "ShapeEditor") {
      stage = 5;
      auto* editor = static_cast<CShapeEditDlg*>(modal);
      // One primitive for each tool used: line, rectangle, arc and text.
      EXPECT_EQ(editor->Edited().size(), 4u);
      test::XShot(editor, "shape-editor");
      test::XClickOn(editor->findChild<QPushButton*>("Close"));
    } else if (stage == 5) {
      // Closing with unsaved drawings brings up a question; Yes is what makes the shape reach the
      // file. Until the box is there the cast gives null and the tick does nothing.
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 6;
        test::XClickOn(box->Button(kButtonYes));
      }
    }
  });
  actor.start(100);
  window->Command(kShapeEditorCommand);
  actor.stop();
  EXPECT_EQ(stage, 6);
  EndMainWindow();
  ResetAllState();
  // A fresh library object makes sure that the shape comes from the file and not from what the
  // editor held.
  ShapeLibraryFile read;
  ASSERT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
  ShapeRecord* saved = FindShapeInLibrary(read, "QVSYM");
  ASSERT_NE(saved, nullptr);
  const auto primitives = UnpackPrimitives(saved->primitives);
  ASSERT_TRUE(primitives.has_value());
  std::vector<int> codes;
  for (const PackedPrimitive& p : *primitives) codes.push_back(p.code);
  // The saved order is the order of drawing, which the checks on front() and back() below rely on.
  EXPECT_EQ(codes, (std::vector<int>{kPrimLine, kPrimRectangle, kPrimArc, kPrimText}));
  EXPECT_EQ(ReadRect(primitives->front().payload, 0).right, 48);
  // The typed text stands where the click was.
  const PrimitivePayload& text = primitives->back().payload;
  // The characters follow the fixed header and end with a zero byte, which is where the string
  // constructor stops.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data() + kTextHeaderSize)), "QV");
  EXPECT_EQ(ReadRect(text, 0).left, 8);
  EXPECT_EQ(ReadRect(text, 0).top, -32);
}

// Goes through the edits in one long stage, because they all happen in the same window, and waits
// or synchronises between them so that each works on the result of the one before. Just the Mirror
// Box dialog and the closing question need ticks of their own. The final file must match the
// geometry worked out in ExpectedEditedShape.
TEST(ShapeEditorOnX, APolygonIsCopiedPastedTurnedUndoneAndMirroredWithKeysAndClicks) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  const fs::path shapesPath = home.path() / "Standard.shp";
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "Standard.shp", shapesPath);
  const int s = AddShapeLibrary(shapesPath.string());
  ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
  ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
  UpdateFileWritable(shapes.stamp, shapesPath.string());
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  MainWindow* window = MainWindow::Instance();
  window->Frame()->showMaximized();
  int stage = 0;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (QApplication::activeWindow() != modal) {
      modal->activateWindow();
      return;
    }
    auto* editor = dynamic_cast<CShapeEditDlg*>(modal);
    // For use in the branches where the modal window is the shape editor; elsewhere editor is
    // null.
    auto button = [&](const char* name) { return test::XToolButtonOf(editor, name); };
    if (stage == 0 && editor) {
      stage = 1;
      test::XClickOn(modal->findChild<QPushButton*>("Add"));
    } else if (stage == 1 && !editor) {
      stage = 2;
      test::XDoOnDisplay({"type", "--delay", "5", "QVEDIT"});
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 2 && editor) {
      stage = 3;
      ShapeArea* area = editor->Area();
      const int o = kShapeOrigin;
      auto at = [&](int x, int y) { return area->ToPixel(GridPoint{o + x, o + y}); };
      test::XClickOn(button("Rectangle"));
      test::XDrag(area, at(0, -16), at(16, 0));
      test::XClickOn(button("POLY CLOSED"));
      // The fourth click, back on the first corner, closes the polygon. It adds no point of its
      // own: the saved polygon has three.
      for (QPoint p : {at(24, -16), at(40, -16), at(40, 0), at(24, -16)}) test::XClickIn(area, p);
      // The polygon must be complete before Ctrl+A, or the copy would hold the rectangle alone.
      EXPECT_TRUE(test::XWaitFor([&] { return editor->Edited().size() == 2; }));
      test::XClickOn(button("Select"));
      test::XDoOnDisplay({"key", "ctrl+a"});
      test::XDoOnDisplay({"key", "ctrl+c"});
      // The click sets where the paste goes. The copied pair has its top left at (0, -16), so
      // pasting it at (0, 16) moves it down by 32 units, to (0, 16)-(40, 32).
      test::XClickIn(area, at(0, 16));
      test::XDoOnDisplay({"key", "ctrl+v"});
      // The pasted pair has to be in place before the turn, which is meant for it and not for the
      // two originals.
      EXPECT_TRUE(test::XWaitFor([&] { return editor->Edited().size() == 4; }));
      // About the centre (20, 24) the pasted rectangle (0, 16)-(16, 32) turns into (12, 28)-(28,
      // 44).
      test::XClickOn(button("Rotate"));
      test::SyncWithXServer();
      // The first Ctrl+Z takes the turn back and the second brings it back again, so the pair ends
      // up turned. The server is synchronised after each step to keep the keys from overtaking one
      // another.
      test::XDoOnDisplay({"key", "ctrl+z"});
      test::SyncWithXServer();
      test::XDoOnDisplay({"key", "ctrl+z"});
      test::SyncWithXServer();
      test::XClickOn(button("Mirror Box"));
    } else if (stage == 3 && modal->objectName() == "MirrorBox") {
      stage = 4;
      // Return accepts the dialog's preset choices, which give mirrored copies about the right
      // edge x = 28: the rectangle spanning 12 to 28 gets a partner spanning 28 to 44.
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 4 && editor) {
      stage = 5;
      // Two drawn, two pasted and two mirrored primitives.
      EXPECT_EQ(editor->Edited().size(), 6u);
      test::XShot(editor, "shape-editor-edits");
      test::XClickOn(editor->findChild<QPushButton*>("Close"));
    } else if (stage == 5) {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 6;
        test::XClickOn(box->Button(kButtonYes));
      }
    }
  });
  actor.start(100);
  window->Command(kShapeEditorCommand);
  actor.stop();
  EXPECT_EQ(stage, 6);
  EndMainWindow();
  ResetAllState();
  ShapeLibraryFile read;
  ASSERT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
  ShapeRecord* saved = FindShapeInLibrary(read, "QVEDIT");
  ASSERT_NE(saved, nullptr);
  const auto primitives = UnpackPrimitives(saved->primitives);
  ASSERT_TRUE(primitives.has_value());
  // Compares codes, coordinates and order at once, so a change in the order of saving fails here
  // too.
  EXPECT_EQ(test::SavedShapeGeometry(*primitives), test::ExpectedEditedShape());
}

// Moves between three nested windows: the shape editor, the object editor opened from it and the
// point count prompt opened from that. Their object names tell the stages apart, and closing each
// one brings the window below back on top for the next stage.
TEST(ShapeEditorOnX, TheObjectEditorChangesACornerAndAddsAPolygonOfTypedPoints) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  const fs::path shapesPath = home.path() / "Standard.shp";
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "Standard.shp", shapesPath);
  const int s = AddShapeLibrary(shapesPath.string());
  ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
  ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
  UpdateFileWritable(shapes.stamp, shapesPath.string());
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  MainWindow* window = MainWindow::Instance();
  window->Frame()->showMaximized();
  int stage = 0;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (QApplication::activeWindow() != modal) {
      modal->activateWindow();
      return;
    }
    auto* editor = dynamic_cast<CShapeEditDlg*>(modal);
    const QString name = modal->objectName();
    if (stage == 0 && editor) {
      stage = 1;
      test::XClickOn(modal->findChild<QPushButton*>("Add"));
    } else if (stage == 1 && name == "NewShapeName") {
      stage = 2;
      test::XDoOnDisplay({"type", "--delay", "5", "QVOBJ"});
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 2 && editor) {
      stage = 3;
      ShapeArea* area = editor->Area();
      test::XClickOn(test::XToolButtonOf(editor, "Rectangle"));
      // Draws (0, 0)-(32, 16) relative to the origin; the 16 is the value that the object editor
      // replaces later.
      test::XDrag(area, area->ToPixel({kShapeOrigin, kShapeOrigin}), area->ToPixel({kShapeOrigin + 32, kShapeOrigin + 16}));
      // The object editor is opened once the rectangle exists, so that there is something in it to
      // change.
      EXPECT_TRUE(test::XWaitFor([&] { return editor->Edited().size() == 1; }));
      test::XClickOn(editor->findChild<QPushButton*>("Editor..."));
    } else if (stage == 3 && name == "ObjectEditor") {
      stage = 4;
      // The second corner's y typed over; Tab takes it.
      test::XClickOn(FindControl(modal, kObjectFirstX + 3));
      // Selects the old number first, so that the typed 80 replaces it and is not added to it.
      test::XDoOnDisplay({"key", "ctrl+a"});
      test::XDoOnDisplay({"type", "--delay", "5", "80"});
      test::XDoOnDisplay({"key", "Tab"});
      test::SyncWithXServer();
      // The tool button in the object editor adds a polygon at once and asks for its number of
      // points, where the shape editor's own takes them from clicks.
      test::XClickOn(test::XToolButtonOf(modal, "POLY CLOSED"));
    } else if (stage == 4 && name == "PointCount") {
      stage = 5;
      test::XDoOnDisplay({"type", "--delay", "5", "4"});
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 5 && name == "ObjectEditor") {
      stage = 6;
      test::XShot(modal, "object-editor");
      test::XClickOn(modal->findChild<QPushButton*>("Close"));
    } else if (stage == 6 && editor) {
      stage = 7;
      // The changed rectangle and the added polygon.
      EXPECT_EQ(editor->Edited().size(), 2u);
      test::XShot(editor, "shape-editor-object-edits");
      test::XClickOn(editor->findChild<QPushButton*>("Close"));
    } else if (stage == 7) {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 8;
        test::XClickOn(box->Button(kButtonYes));
      }
    }
  });
  actor.start(100);
  window->Command(kShapeEditorCommand);
  actor.stop();
  EXPECT_EQ(stage, 8);
  EndMainWindow();
  ResetAllState();
  ShapeLibraryFile read;
  ASSERT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
  ShapeRecord* saved = FindShapeInLibrary(read, "QVOBJ");
  ASSERT_NE(saved, nullptr);
  const auto primitives = UnpackPrimitives(saved->primitives);
  ASSERT_TRUE(primitives.has_value());
  ASSERT_EQ(primitives->size(), 2u);
  EXPECT_EQ(primitives->front().code, kPrimRectangle);
  // The object editor's fields count from the area's corner, while saved coordinates count from
  // the origin. The typed 80 is therefore saved as 80 - kShapeOrigin, and the other three values
  // stay as drawn.
  EXPECT_EQ(ReadRect(primitives->front().payload, 0), (GridRect{0, 0, 32, 80 - kShapeOrigin}));
  EXPECT_EQ(primitives->back().code, kPrimPolyClosed);
  // A polygon's payload starts with its point count as a 16-bit number, here the 4 typed into the
  // prompt.
  EXPECT_EQ(ReadInt16(primitives->back().payload, 0), 4);
  // The bounding box follows at byte 4. The new polygon lies between 5 and 20 in the object
  // editor's coordinates, again less the origin.
  EXPECT_EQ(ReadRect(primitives->back().payload, 4), (GridRect{5 - kShapeOrigin, 5 - kShapeOrigin, 20 - kShapeOrigin, 20 - kShapeOrigin}));
}

TEST(FindComponentOnX, TheTypedNameFindsTheOpampAndItsSymbolIsDrawnBesideTheList) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  const std::string shapesPath = QV_PROGRAM_DATA_DIR "/Standard.shp";
  // The index must be 0, since the next line addresses the library directly by it.
  ASSERT_EQ(AddShapeLibrary(shapesPath), 0);
  ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[0], shapesPath, false), kMsgOk);
  // Just the path is set; nothing in this test reads the component file, so the dialog has to work
  // from the path.
  ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  MainWindow* window = MainWindow::Instance();
  window->Frame()->showMaximized();
  int stage = 0;
  std::string shown;
  int ink = 0;
  QTimer actor;
  // Types the search at stage 0 and then waits, over as many ticks as it takes, until the preview
  // has a component. Windows with another title are left alone.
  QObject::connect(&actor, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->windowTitle() != "Find Component") return;
    if (QApplication::activeWindow() != modal) {
      modal->activateWindow();
      return;
    }
    auto* preview = static_cast<ComponentPreview*>(modal->findChild<QWidget*>("ComponentPreview"));
    if (stage == 0) {
      stage = 1;
      // The search text has the focus; Enter presses Find.
      test::XDoOnDisplay({"key", "ctrl+a"});
      test::XDoOnDisplay({"type", "--delay", "5", "Opamp"});
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 1 && preview && preview->Component()) {
      stage = 2;
      // The name is copied, because the preview goes away with the dialog and is checked after
      // that.
      shown = preview->Component()->name;
      const QImage image = preview->grab().toImage();
      // One pixel near the corner serves as the background colour, and each pixel that differs
      // from it counts as ink. The outermost row and column are left out, so a one-pixel frame
      // does not pass for a symbol.
      const QRgb background = image.pixel(2, 2);
      for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) ink += image.pixel(x, y) != background;
      test::XShot(modal, "find-component-preview");
      test::XDoOnDisplay({"key", "Escape"});
    }
  });
  actor.start(100);
  window->Command(kFindComponentCommand);
  actor.stop();
  EXPECT_EQ(stage, 2);
  // Just the first five letters are compared, so a longer name that begins with the typed text is
  // accepted too.
  EXPECT_EQ(shown.substr(0, 5), "Opamp");
  EXPECT_GT(ink, 30) << "the symbol is drawn";
  EndMainWindow();
  ResetAllState();
}

// One stage handles the whole wizard, since its pages share a single window; the title label tells
// which page is showing. The other stages open the wizard from the editor's bar, press OK and
// confirm the saving. The part and the library entry are then checked in the files.
TEST(AddPartWizardOnX, AnAmplifierSubcircuitIsAddedWithTheKeyboardAndSaved) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  for (const char* name : {"Standard.shp", "Demo.cmp"}) fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / name, home.path() / name);
  const int s = AddShapeLibrary((home.path() / "Standard.shp").string());
  ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
  ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
  const fs::path components = home.path() / "Demo.cmp";
  ASSERT_EQ(ReadComponentLibrary(library, components.string(), false), kMsgOk);
  library.stamp.path = components.string();
  UpdateFileWritable(library.stamp);
  const fs::path libraryFolder = home.path() / "library";
  fs::create_directories(libraryFolder);
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "library" / "NOM.LIB", libraryFolder / "NOM.LIB");
  const fs::path vendor = home.path() / "vendor";
  fs::create_directories(vendor);
  fs::copy_file(test::TestDataDir() / "libedit" / "qvop.lib", vendor / "qvop.lib");
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  Paths().userPaths[kPathLibrary] = libraryFolder.string() + "/";
  MainWindow* window = MainWindow::Instance();
  window->Frame()->showMaximized();
  int stage = 0;
  std::vector<std::string> pages;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (QApplication::activeWindow() != modal) {
      modal->activateWindow();
      return;
    }
    auto* editor = dynamic_cast<CComponentEditorDlg*>(modal);
    if (stage == 0 && editor) {
      stage = 1;
      editor->SelectGroup(library.groupRoot->children.front().get());
      test::XClickOn(test::XToolButtonOf(editor, "Add Part Wizard"));
    } else if (stage == 1 && modal->objectName() == "ComponentWizard") {
      stage = 2;
      auto* title = modal->findChild<QLabel*>("PageTitle");
      // Enter presses Next on every page, Finish on the last.
      auto enter = [&](const char* page) {
        test::XDoOnDisplay({"key", "Return"});
        EXPECT_TRUE(test::XWaitFor([&] { return title->text() == page; })) << page;
        pages.push_back(title->text().toStdString());
      };
      test::XClickOn(modal->findChild<QLineEdit*>("PartName"));
      test::XDoOnDisplay({"type", "--delay", "5", "QVOP"});
      enter("Definition");
      enter("File");
      // The File page is showing now; whatever path it proposes is selected and typed over.
      test::XClickOn(modal->findChild<QLineEdit*>("PartFile"));
      test::XDoOnDisplay({"key", "ctrl+a"});
      test::XDoOnDisplay({"type", "--delay", "5", (vendor / "qvop.lib").string()});
      enter("Shape");
      test::XShot(modal, "add-part-wizard");
      enter("Memo");
      // No click is needed here: the Memo page has the focus in its text when it opens.
      test::XDoOnDisplay({"type", "--delay", "5", "Our amplifier"});
      enter("Palette");
      enter("Display");
      enter("Assign Component Name");
      enter("Finish");
      // Not sent through enter(), because Finish closes the wizard and there is no further title
      // to wait for.
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 2 && editor) {
      stage = 3;
      test::XShot(editor, "component-editor-wizard-part");
      test::XClickOn(editor->findChild<QPushButton*>("OK"));
    } else if (stage == 3) {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 4;
        test::XClickOn(box->Button(kButtonYes));
      }
    }
  });
  actor.start(100);
  window->Command(kComponentEditorCommand);
  actor.stop();
  EXPECT_EQ(stage, 4);
  // Eight page changes, from Definition to Finish; the page the wizard opens on is not counted.
  EXPECT_EQ(pages.size(), 8u);
  EndMainWindow();
  ResetAllState();
  // The saved library holds the part with the opamp's shape and its five pins.
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, components.string(), false), kMsgOk);
  const ComponentDefinition* made = nullptr;
  // The pointer refers into read, which therefore has to outlive the checks below.
  for (const ComponentDefinition& d : read.definitions)
    if (d.name == "QVOP") made = &d;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->shapeName, "Opamp");
  EXPECT_EQ(made->memo, "Our amplifier");
  // The same five as in the call of the subcircuit in the SPICE text: two inputs, two supplies and
  // the output.
  EXPECT_EQ(made->PinCount(), 5);
  EXPECT_NE(test::ReadFileText(libraryFolder / "NOM.LIB").find(".lib \"qvop.lib\""), std::string::npos);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Works without a timer, unlike the tests with dialogs: an open menu does not block the test here,
// so each step is sent and then waited for in turn.
TEST(ComponentMenuOnX, TheComponentUnderTheMouseIsPreviewedAndTheMenuClosingHidesIt) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  const std::string shapesPath = QV_PROGRAM_DATA_DIR "/Standard.shp";
  ASSERT_EQ(AddShapeLibrary(shapesPath), 0);
  ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[0], shapesPath, false), kMsgOk);
  ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  // Gives the menu a known entry to point at. It is added before the menu opens and is found again
  // by its command id.
  LastUsedComponents().Add("Resistor");
  MainWindow* window = MainWindow::Instance();
  window->Frame()->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Frame()));
  QMenu* menu = window->Menu(kMenuComponent);
  QMenuBar* bar = window->Frame()->menuBar();
  test::XClickIn(bar, bar->actionGeometry(menu->menuAction()).center());
  // The entry's position is asked for below, which makes sense once the menu is laid out and
  // showing.
  ASSERT_TRUE(test::XWaitFor([menu] { return menu->isVisible(); }));
  QAction* lastUsed = nullptr;
  // Searches by command id and not by label, so the wording of the entry does not matter.
  for (QAction* a : menu->actions())
    if (MenuCommandId(a) == kLastUsedFirst) lastUsed = a;
  ASSERT_NE(lastUsed, nullptr);
  const QPoint over = test::PlacedGlobalPoint(menu, menu->actionGeometry(lastUsed).center());
  // Two moves, the first ending 5 pixels to the left, make sure that the pointer really travels
  // over the entry even if it already stood there.
  test::XDoOnDisplay({"mousemove", "--sync", std::to_string(over.x() - 5), std::to_string(over.y())});
  test::XDoOnDisplay({"mousemove", "--sync", std::to_string(over.x()), std::to_string(over.y())});
  // The preview is looked up anew at each try, since it may not exist yet when the wait begins.
  ASSERT_TRUE(test::XWaitFor([] { return test::ShownMenuPreview() && test::ShownMenuPreview()->isVisible(); }));
  ASSERT_NE(test::ShownMenuPreview()->Component(), nullptr);
  EXPECT_EQ(test::ShownMenuPreview()->Component()->name, "Resistor");
  const QImage image = test::ShownMenuPreview()->grab().toImage();
  int ink = 0;
  // Counts the pixels unlike the one at (3, 3), leaving out a border two pixels wide so that the
  // preview's frame adds nothing.
  for (int y = 2; y < image.height() - 2; ++y)
    for (int x = 2; x < image.width() - 2; ++x) ink += image.pixel(x, y) != image.pixel(3, 3);
  EXPECT_GT(ink, 30) << "the resistor is drawn";
  test::XShot(window->Frame(), "component-menu-preview");
  test::XDoOnDisplay({"key", "Escape"});
  // Hiding is judged by the finder returning null. This is waited for, as the menu closes some
  // time after the key is sent.
  EXPECT_TRUE(test::XWaitFor([] { return test::ShownMenuPreview() == nullptr; }));
  EndMainWindow();
  ResetAllState();
}

}  // namespace
}  // namespace qv
