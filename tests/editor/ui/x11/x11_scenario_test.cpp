// The schematic window on a real X server: the test starts Xvfb on a free display, runs
// the program's main window there with the example schematic, and sends real mouse and
// key events through the X server (xdotool): the wheel and keys zoom and scroll, a click
// on a page tab changes the page. What the window did is read from its view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "circuit/animation_states.h"
#include "plot/run_state.h"
#include <QMdiArea>
#include "app/dynamic_mode.h"
#include "app/dynamic_mode_text.h"
#include "app/run_entry.h"
#include "app/run_value_labels.h"
#include "editor/ui/text_edit_window.h"
#include "editor/ui/value_slider.h"
#include "editor/value_stepping.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "core/document_types.h"
#include "app/component_buttons.h"
#include "app/main_commands.h"
#include "analysis/limits_fields.h"
#include "analysis/numeric_output.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/component_library.h"
#include "circuit/node_numbering.h"
#include "circuit/pin_geometry.h"
#include "circuit/shape_library.h"
#include "core/analysis_kind.h"
#include "plot/g2d_doc.h"
#include "plot/probe_curves.h"
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <cmath>
#include <numbers>
#include <fstream>
#include <iterator>
#include <sstream>
#include "core/state_registry.h"
#include "editor/page_tabs.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/source_waveform_pages.h"
#include "core/paths.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include "editor/view_coordinates.h"
#include "editor/ui/page_tab_bar.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_table.h"
#include "platform/main_frame.h"
#include "platform/message_box.h"
#include "tests/support/temp_home.h"
#include "tests/support/x11_session.h"
#include "tests/editor/ui/x11/x11_schematic_actions.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::WaitFor;
using test::XDo;

class X11Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
    ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
    ResetAllState();
    InstallEngine();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
  }
  void TearDown() override {
    if (!test::XvfbRunning()) return;
    EndMainWindow();
    ResetAllState();
  }
  // The example, or a copy with one text replaced (a part's definition).
  CCirView* OpenExample(const std::string& from = "", const std::string& to = "") {
    const fs::path circuit = home.path() / "rc_schematic.cir";
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", circuit);
    if (!from.empty()) {
      std::ifstream in(circuit, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      in.close();
      if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
      std::ofstream(circuit, std::ios::binary | std::ios::trunc) << text;
    }
    // The example's own shapes go to the import libraries: the load says so in a box.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget())) box->done(1);
    });
    answer.start(20);
    std::string name = circuit.string();
    CDoc* document = OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
    answer.stop();
    CCirView* view = SchematicViewOf(document);
    if (!view) return nullptr;
    MainWindow::Instance()->Frame()->showMaximized();
    view->Frame()->showMaximized();
    MainWindow::Instance()->Frame()->activateWindow();
    WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; });
    test::SyncWithXServer();
    return view;
  }
  // A point of a widget on the screen, for xdotool.
  static QStringList At(QWidget* widget, QPoint point) {
    const QPoint global = test::PlacedGlobalPoint(widget, point);
    if (test::PointerIsAt(global)) return {"mousemove", QString::number(global.x()), QString::number(global.y())};
    return {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())};
  }

  test::TempHome home;
};

TEST_F(X11Scenario, WheelKeysAndTabsOnARealServer) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  SchematicArea* area = view->Area();
  const int pane = kPaneBottomRight;
  ASSERT_TRUE(view->PaneExists(pane));
  ASSERT_DOUBLE_EQ(view->PaneZoom(pane), 0.5) << "the example opens at 200 %";
  // The pointer over the drawing; a click gives the view the keyboard.
  ASSERT_TRUE(XDo(At(area, QPoint(200, 150))));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return area->hasFocus(); })) << "the click did not focus the drawing";
  const GridRect r = view->PaneRect(pane);
  const GridPoint world = PaneToWorld({200 - r.left, 150 - r.top}, {0, 0}, 0.5);
  const std::string readout = "Grid " + std::to_string(world.x) + "," + std::to_string(world.y);
  EXPECT_TRUE(WaitFor([&] { return view->LineReadout() == readout; })) << view->LineReadout() << " not " << readout;

  // The wheel without Ctrl scrolls one line per notch: button 5 is a notch down.
  ASSERT_TRUE(XDo({"click", "5"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).y == 48; })) << view->PaneOrigin(pane).y;
  ASSERT_TRUE(XDo({"click", "4"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).y == 0; }));

  // Ctrl with the wheel: towards the user enlarges, away reduces.
  ASSERT_TRUE(XDo({"keydown", "ctrl"}));
  ASSERT_TRUE(XDo({"click", "5"}));
  ASSERT_TRUE(XDo({"keyup", "ctrl"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 0.25; })) << view->PaneZoom(pane);
  ASSERT_TRUE(XDo({"keydown", "ctrl"}));
  ASSERT_TRUE(XDo({"click", "4"}));
  ASSERT_TRUE(XDo({"click", "4"}));
  ASSERT_TRUE(XDo({"keyup", "ctrl"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 2.0 / 3; })) << view->PaneZoom(pane);

  // The keys: Ctrl with the keypad's plus and minus zoom; Ctrl with the arrows scrolls.
  ASSERT_TRUE(XDo({"key", "ctrl+KP_Add"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 0.5; })) << view->PaneZoom(pane);
  ASSERT_TRUE(XDo({"key", "ctrl+KP_Subtract"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 2.0 / 3; }));
  ASSERT_TRUE(XDo({"key", "ctrl+KP_Subtract"}));
  ASSERT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 1.0; }));
  ASSERT_TRUE(XDo({"key", "ctrl+Right"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).x == 48; }));
  ASSERT_TRUE(XDo({"key", "ctrl+Down", "ctrl+Down"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).y == 96; }));
  ASSERT_TRUE(XDo({"key", "ctrl+Home"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane) == GridPoint{0, 0}; }));

  // The menu's Windows > Zoom-In.
  MainWindow::Instance()->Command(17504);
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 2.0 / 3; }));

  // A click on the text page's tab shows its text in the pane.
  CPageTabBar* tabs = view->TabBar(pane);
  ASSERT_TRUE(tabs->isVisible());
  const std::vector<PlacedTab> placed = LayoutTabs(tabs->State());
  int textTab = -1;
  for (std::size_t i = 0; i < placed.size(); ++i)
    if (view->Doc().circuit.pages[static_cast<std::size_t>(placed[i].page)].type == kPageText) textTab = static_cast<int>(i);
  ASSERT_GE(textTab, 0);
  const PlacedTab& tab = placed[static_cast<std::size_t>(textTab)];
  ASSERT_TRUE(XDo(At(tabs, QPoint(tab.x + (tabs->height() - 2) / 2 + tab.textWidth / 2, tabs->height() / 2))));
  ASSERT_TRUE(XDo({"click", "1"}));
  EXPECT_TRUE(WaitFor([&] { return view->PanePage(pane) == tab.page; })) << view->PanePage(pane);
  EXPECT_TRUE(WaitFor([&] { return view->PageEditor(tab.page) && view->PageEditor(tab.page)->isVisible(); }));
  // Ctrl+PageUp from the text goes back a page.
  ASSERT_TRUE(XDo({"key", "ctrl+Prior"}));
  EXPECT_TRUE(WaitFor([&] { return view->PanePage(pane) == tab.page - 1; })) << view->PanePage(pane);
}

// Drawing an RC low-pass from nothing with real mouse clicks and keys on the server: a
// new schematic, the battery, resistor, capacitor and ground chosen from the Component
// menu and placed by clicks (the values typed into the attribute dialog each placement
// opens), wires drawn pin to pin in Wire mode, the transient run from the Analysis menu.
// The capacitor's voltage follows 1 - exp(-t/RC); the drawing saved, closed, reopened
// and run again gives the same numbers; Ctrl+Z back to the empty page and Ctrl+Y forward
// again give the same file at every step.
class X11Drawing : public X11Scenario {
 protected:
  void SetUp() override {
    if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
    ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
    ResetAllState();
    InstallEngine();
    AddShapeLibrary(QV_PROGRAM_DATA_DIR "/Standard.shp");
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
  }
  // A new schematic window, maximized in the maximized main window, its drawing area shown.
  void OpenNewSchematic() {
    CDoc* document = NewDocumentOfKind(kWindowSchematic);
    ASSERT_NE(document, nullptr);
    view = SchematicViewOf(document);
    ASSERT_NE(view, nullptr);
    MainWindow::Instance()->Frame()->showMaximized();
    view->Frame()->showMaximized();
    MainWindow::Instance()->Frame()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; }));
    test::SyncWithXServer();
  }
  // Every message box that comes up is answered with its first button, as Enter would;
  // its text goes to `seen` first.
  static void AnswerMessageBoxes(QTimer& timer, const std::function<void(const std::string&)>& seen) {
    QObject::connect(&timer, &QTimer::timeout, [seen] {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget())) {
        std::string text;
        for (QLabel* label : box->findChildren<QLabel*>()) text += label->text().toStdString() + " ";
        seen(text);
        box->done(1);
      }
    });
    timer.start(50);
  }
  // The Component menu's entry of a component (its group's sub-menu filled on opening).
  static QAction* MenuEntry(const std::string& name) {
    MainWindow::Instance()->BuildComponentMenu();
    QAction* entry = nullptr;
    std::function<void(QMenu*)> find = [&](QMenu* menu) {
      emit menu->aboutToShow();
      for (QAction* a : menu->actions()) {
        if (a->menu()) find(a->menu());
        else if (a->text().toStdString() == name) entry = a;
      }
    };
    find(MainWindow::Instance()->Menu(kMenuComponent));
    return entry;
  }
  QStringList Global(GridPoint world) const { return test::PointerAt(*view, world); }
  // Chooses the component in the menu and places it with a click; a value (when given)
  // is typed into the attribute dialog that opens.
  CircuitElement* Place(const std::string& component, GridPoint at, const std::string& value) {
    QAction* entry = MenuEntry(component);
    EXPECT_TRUE(entry && entry->isEnabled()) << component;
    if (!entry) return nullptr;
    entry->trigger();
    const std::size_t before = view->Doc().circuit.elements.size();
    // The dialog runs its own loop inside the click's release: the typing is sent from
    // a timer of that loop once the dialog shows.
    bool typed = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (typed || !dialog || dialog->objectName() != "PartAttributes" || !dialog->isVisible()) return;
      // Without a window manager the new window gets the keyboard when it asks for it.
      if (QApplication::activeWindow() != dialog) {
        dialog->activateWindow();
        return;
      }
      typed = true;
      XDo({"type", "--delay", "20", QString::fromStdString(value)});
      XDo({"key", "Return"});
    });
    if (!value.empty()) typist.start(50);
    EXPECT_TRUE(XDo(Global(at)));
    EXPECT_TRUE(XDo({"click", "1"}));
    EXPECT_TRUE(WaitFor([&] { return view->Doc().circuit.elements.size() == before + 1 && view->Operation() == 0 &&
                                     !QApplication::activeModalWidget(); }))
        << component;
    typist.stop();
    EXPECT_EQ(typed, !value.empty()) << "the attribute dialog of " << component;
    return &view->Doc().circuit.elements.back();
  }
  // A wire from one grid point to another: the button held while the pointer moves.
  void DrawWire(GridPoint from, GridPoint to) {
    ASSERT_TRUE(XDo(Global(from)));
    ASSERT_TRUE(XDo({"mousedown", "1"}));
    ASSERT_TRUE(WaitFor([&] { return view->Operation() == kOperationWire; }));
    // Along x first, then y (the first movement decides the corner), through distinct
    // points: a synchronous move to where the pointer already is would wait for ever.
    const int steps = 4;
    std::vector<GridPoint> path;
    for (int i = 1; i <= steps; ++i) path.push_back({from.x + (to.x - from.x) * i / steps, from.y});
    for (int i = 1; i <= steps; ++i) path.push_back({to.x, from.y + (to.y - from.y) * i / steps});
    GridPoint last = from;
    for (const GridPoint& p : path) {
      if (p == last) continue;
      ASSERT_TRUE(XDo(Global(p)));
      last = p;
    }
    if (shotDuringWire) {
      shotDuringWire = false;
      WaitFor([&] { return view->Operation() == kOperationWire; });
      Shot("wire_mode");
    }
    ASSERT_TRUE(XDo({"mouseup", "1"}));
    ASSERT_TRUE(WaitFor([&] { return view->Operation() == 0; }));
  }
  // A saved circuit's text up to its analysis sections (the drawing, its pages and texts).
  static std::string DrawingPart(const std::string& text) {
    std::size_t end = text.size();
    for (const char* section : {"\n[Transient]", "\n[Limits]", "\n[Watch]"}) end = std::min(end, text.find(section));
    return text.substr(0, end);
  }
  std::string Saved(const fs::path& path) {
    auto& doc = view->Doc();
    RenumberNodesIfDirty(doc.circuit, false);
    EXPECT_EQ(doc.WriteToFile(path.string()), 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Sets up the transient's first row as v(node) over T with numeric output, with the
  // given run length, maximum step and number of printed points.
  static void SetTransientRow(CG2DDoc& analysis, int node, const char* length, const char* step, const char* points) {
    AnalysisKindLimits& k = analysis.limits.kinds[0];
    k.fields[0] = length;
    k.fields[1] = step;
    k.fields[2] = points;
    if (k.rows.empty()) analysis.limits.SetLimitsRowCount(0, 1);
    k.rows[0].yExpression = "v(" + std::to_string(node) + ")";
    k.rows[0].xExpression = "T";
    k.rows[0].options |= kRowNumericOutput;
  }
  // The (t, v) pairs of a transient's numeric output: a header, a row of units ("(u)"
  // for microseconds), then t and V.
  static std::vector<std::pair<double, double>> TransientTable(const std::string& table) {
    std::vector<std::pair<double, double>> points;
    std::istringstream lines(table);
    bool inTable = false;
    double timeScale = 1, valueScale = 1;
    // The row under the column names gives each column's scale, "(u)", "(m)" or blank.
    auto scaleOf = [](const std::string& line, std::size_t open) {
      const char unit = line.size() > open + 1 ? line[open + 1] : ')';
      return unit == 'u' ? 1e-6 : unit == 'n' ? 1e-9 : unit == 'm' ? 1e-3 : unit == 'p' ? 1e-12 : 1;
    };
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      double t, v;
      if (fields >> t >> v) {
        if (inTable) points.emplace_back(t * timeScale, v * valueScale);
      } else if (const std::size_t open = line.find_first_not_of(' ');
                 open != std::string::npos && line[open] == '(' && !inTable) {
        timeScale = scaleOf(line, open);
        if (const std::size_t second = line.find('(', open + 1); second != std::string::npos)
          valueScale = scaleOf(line, second);
        inTable = true;
      }
    }
    return points;
  }
  static std::string NumericOutputOf(CCirDoc& doc) {
    std::ifstream in(NumericOutputFileName(doc.PathName(), 0), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the transient from the Analysis menu with the operating point off (the
  // capacitor starts empty) and returns (t, v) of the capacitor's node.
  std::vector<std::pair<double, double>> RunTransient(CCirDoc& doc, int node) {
    MainWindow::Instance()->Command(cmd::kTransient);
    EXPECT_EQ(CurrentAnalysis().g_analysisKind, 0);
    auto* analysis = dynamic_cast<CG2DDoc*>(doc.analysisDocument);
    EXPECT_NE(analysis, nullptr);
    std::vector<std::pair<double, double>> points;
    if (!analysis) return points;
    AnalysisKindLimits& k = analysis->limits.kinds[0];
    k.optionFlags &= ~kOptionOperatingPoint;
    k.stateVariables = 0;
    SetTransientRow(*analysis, node, "5u", "10n", "51");  // a step small enough for the curve to three decimals
    MainWindow::Instance()->Command(cmd::kRun);
    const std::string table = NumericOutputOf(doc);
    points = TransientTable(table);
    if (points.empty()) ADD_FAILURE() << table;
    MainWindow::Instance()->Command(cmd::kExitAnalysis);
    return points;
  }
  // With QV_SCREENSHOT_DIR set, the drawing area as the server shows it, to a PNG.
  void Shot(const char* name) {
    const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    test::SyncWithXServer();
    const QPoint at = view->Area()->mapToGlobal(QPoint(0, 0));
    const QPixmap picture = view->Area()->screen()->grabWindow(0, at.x(), at.y(), 420, 260);
    picture.save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
  }
  CCirView* view = nullptr;
  bool shotDuringWire = false;
};

TEST_F(X11Drawing, AnRcLowPassDrawnWithTheMouseRunsSavesAndUndoes) {
  // Message boxes are answered with their first button, as Enter would.
  QTimer boxes;
  AnswerMessageBoxes(boxes, [](const std::string& text) { std::fprintf(stderr, "box: %s\n", text.c_str()); });
  ASSERT_NO_FATAL_FAILURE(OpenNewSchematic());
  const fs::path file = home.path() / "drawn_rc.cir";
  std::vector<std::string> states{Saved(file)};

  CircuitElement* battery = Place("Battery", {10, 20}, "1");
  ASSERT_NE(battery, nullptr);
  states.push_back(Saved(file));
  CircuitElement* resistor = Place("Resistor", {20, 10}, "1k");
  ASSERT_NE(resistor, nullptr);
  states.push_back(Saved(file));
  CircuitElement* capacitor = Place("Capacitor", {30, 20}, "1n");
  ASSERT_NE(capacitor, nullptr);
  states.push_back(Saved(file));
  EXPECT_EQ(GetAttributeValue(battery, kAttrValue), "1");
  EXPECT_EQ(GetAttributeValue(resistor, kAttrValue), "1k");
  EXPECT_EQ(GetAttributeValue(capacitor, kAttrValue), "1n");
  // The ground right on the battery's second pin.
  const GridPoint minus = GetPinPosition(battery, 1);
  CircuitElement* ground = Place("Ground", minus, "");
  ASSERT_NE(ground, nullptr);
  states.push_back(Saved(file));

  // Wire mode from the keyboard, then the wires pin to pin.
  ASSERT_TRUE(XDo({"key", "ctrl+w"}));
  ASSERT_TRUE(WaitFor([&] { return view->Mode() == 17564; }));
  // Straight pieces around the parts, so that no wire runs over another pin.
  const GridPoint plus = GetPinPosition(battery, 0), r0 = GetPinPosition(resistor, 0), r1 = GetPinPosition(resistor, 1);
  const GridPoint c0 = GetPinPosition(capacitor, 0), c1 = GetPinPosition(capacitor, 1);
  const int below = std::max(c1.y, minus.y) + 8;
  const std::vector<std::pair<GridPoint, GridPoint>> pieces = {
      {plus, {plus.x, r0.y}}, {{plus.x, r0.y}, r0},           {r1, {c0.x, r1.y}},          {{c0.x, r1.y}, c0},
      {c1, {c1.x, below}},    {{c1.x, below}, {minus.x, below}}, {{minus.x, below}, minus}};
  for (const auto& [a, b] : pieces) {
    shotDuringWire = &a == &pieces[4].first;
    DrawWire(a, b);
    states.push_back(Saved(file));
  }

  Shot("rc_drawn");
  // The nodes: the capacitor's first pin shares the resistor's second pin's node.
  CCirDoc& doc = view->Doc();
  RenumberNodesIfDirty(doc.circuit, true);
  const int out = capacitor->pinNodes[0];
  EXPECT_EQ(out, resistor->pinNodes[1]);
  EXPECT_EQ(battery->pinNodes[0], resistor->pinNodes[0]);
  EXPECT_EQ(capacitor->pinNodes[1], 0) << "the capacitor's other pin is on ground";
  EXPECT_EQ(battery->pinNodes[1], 0);
  ASSERT_GT(out, 0);

  // Saved through the program, then run: V follows 1 - exp(-t / RC) with RC = 1 us.
  std::string path = file.string();
  ASSERT_EQ(doc.SaveToPath(&path), 0);
  doc.SetPathName(path);
  const auto first = RunTransient(doc, out);
  ASSERT_GT(first.size(), 10u);
  double worst = 0;
  for (const auto& [t, v] : first) worst = std::max(worst, std::abs(v - (1 - std::exp(-t / 1e-6))));
  // The output's three decimals round by up to 5e-4.
  EXPECT_LT(worst, 1e-3) << "largest difference from 1 - exp(-t/RC)";

  // The run keeps its analysis window's settings and its watches in the circuit file, after
  // the drawing's pages, where undoing the drawing leaves them: the steps compare drawings.
  const std::string afterRun = Saved(file);
  EXPECT_NE(afterRun.find("[Transient]"), std::string::npos);
  ASSERT_EQ(DrawingPart(afterRun), DrawingPart(states.back())) << "the run changed the drawing";
  for (std::string& state : states) state = DrawingPart(state);

  // Undo back to the empty page and Redo forward again, with the keys.
  view->ActivateFrame();
  view->Area()->setFocus();
  const std::size_t steps = states.size();
  for (std::size_t i = steps - 1; i > 0; --i) {
    ASSERT_TRUE(XDo({"key", "ctrl+z"}));
    EXPECT_TRUE(WaitFor([&] { return DrawingPart(Saved(file)) == states[i - 1]; })) << "undo to step " << i - 1;
  }
  for (std::size_t i = 1; i < steps; ++i) {
    ASSERT_TRUE(XDo({"key", "ctrl+y"}));
    EXPECT_TRUE(WaitFor([&] { return DrawingPart(Saved(file)) == states[i]; })) << "redo to step " << i;
  }
  // Select mode: a box around the resistor, then the resistor dragged (pictures of both
  // while the button is held; the move is undone again before saving).
  ASSERT_TRUE(XDo({"key", "ctrl+e"}));
  ASSERT_TRUE(WaitFor([&] { return view->Mode() == 17561; }));
  const GridRect rb = GetElementBounds(*resistor);
  const GridPoint boxFrom{rb.left / 8 - 2, rb.top / 8 - 3}, boxTo{rb.right / 8 + 2, rb.bottom / 8 + 3};
  ASSERT_TRUE(XDo(Global(boxFrom)));
  ASSERT_TRUE(XDo({"mousedown", "1"}));
  ASSERT_TRUE(XDo(Global({boxFrom.x + 1, boxFrom.y + 1})));
  ASSERT_TRUE(XDo(Global(boxTo)));
  ASSERT_TRUE(WaitFor([&] { return view->Operation() == kOperationBox; }));
  Shot("select_box");
  ASSERT_TRUE(XDo({"mouseup", "1"}));
  ASSERT_TRUE(WaitFor([&] { return view->Operation() == 0 && resistor->style.IsSelected(); }));
  const GridPoint body{(r0.x + r1.x) / 2, r0.y};
  ASSERT_TRUE(XDo(Global(body)));
  ASSERT_TRUE(XDo({"mousedown", "1"}));
  ASSERT_TRUE(XDo(Global({body.x + 1, body.y + 1})));
  ASSERT_TRUE(XDo(Global({body.x + 3, body.y + 4})));
  ASSERT_TRUE(WaitFor([&] { return view->Operation() == kOperationMove && resistor->y1 == r0.y + 4; }));
  Shot("drag_move");
  ASSERT_TRUE(XDo({"mouseup", "1"}));
  ASSERT_TRUE(WaitFor([&] { return view->Operation() == 0; }));
  EXPECT_EQ(resistor->y1, r0.y + 4) << "the drag moved the resistor";
  ASSERT_TRUE(XDo({"key", "ctrl+z"}));
  ASSERT_TRUE(WaitFor([&] { return DrawingPart(Saved(file)) == states.back(); })) << "the move undone";

  // Closed and opened again, it gives the same numbers.
  ASSERT_EQ(doc.SaveToPath(&path), 0);
  doc.SetPathName(path);
  CloseDocument(&doc);
  test::SyncWithXServer();
  CDoc* reopened = OpenDocumentInWindow(path, GetFileDocumentType(path, kTypeForOpen, -1));
  ASSERT_NE(reopened, nullptr);
  auto* again = dynamic_cast<CCirDoc*>(reopened);
  ASSERT_NE(again, nullptr);
  RenumberNodesIfDirty(again->circuit, true);
  const auto second = RunTransient(*again, out);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_DOUBLE_EQ(second[i].first, first[i].first);
    EXPECT_DOUBLE_EQ(second[i].second, first[i].second);
  }
}

// The attribute dialog with real clicks and keys: the pulse of a source set with the
// waveform page's preset button, a typed resistance, and a diode whose OK without a model
// shows the message and stays open until a model of NOM.LIB is picked from the list. The
// run gives what the closed forms give: the diode's forward voltage while the pulse is
// high (V = N Vt ln(I/IS + 1) + I RS with I = (5 - V)/R), nothing while it is low.
class X11AttributeDialog : public X11Drawing {
 protected:
  // Places the component; the action runs once on the attribute dialog when it has the
  // keyboard, inside the dialog's own loop.
  CircuitElement* PlaceAndAct(const std::string& component, GridPoint at, const std::function<void(CAttributeDlg&)>& act) {
    QAction* entry = MenuEntry(component);
    EXPECT_TRUE(entry) << component;
    if (!entry) return nullptr;
    entry->trigger();
    CircuitElement* placed = test::ClickToPlace(*view, at, act);
    EXPECT_TRUE(placed) << component;
    return placed;
  }
  static void ClickOn(QWidget* widget, QRect rect = {}) { test::ClickOnWidget(widget, rect); }
  void ShotOf(QWidget* window, const char* name) {
    const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    test::SyncWithXServer();
    const QRect r = window->frameGeometry();
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
  }
  // The transient's table of v(node) over 1.2 us, with the operating point.
  std::vector<std::pair<double, double>> Run(CCirDoc& doc, int node) {
    MainWindow::Instance()->Command(cmd::kTransient);
    auto* analysis = dynamic_cast<CG2DDoc*>(doc.analysisDocument);
    std::vector<std::pair<double, double>> points;
    if (!analysis) {
      ADD_FAILURE() << "no analysis";
      return points;
    }
    SetTransientRow(*analysis, node, "1.2u", "5n", "121");
    MainWindow::Instance()->Command(cmd::kRun);
    points = TransientTable(NumericOutputOf(doc));
    MainWindow::Instance()->Command(cmd::kExitAnalysis);
    return points;
  }
};

TEST_F(X11AttributeDialog, APulseATypedValueAndAPickedModelReachTheRun) {
  SetProgramDirectory(QV_PROGRAM_DATA_DIR);  // as installed: library indexes go to the user folder
  Paths().userPaths[kPathLibrary] = QV_PROGRAM_DATA_DIR "/library/";
  std::vector<std::string> boxes;
  QTimer answer;
  AnswerMessageBoxes(answer, [&](const std::string& text) { boxes.push_back(text); });
  ASSERT_NO_FATAL_FAILURE(OpenNewSchematic());

  // In a row: ground, source (its second pin on the resistor), resistor, diode, ground.
  CircuitElement* resistor = Place("Resistor", {20, 10}, "1k");
  ASSERT_NE(resistor, nullptr);
  EXPECT_EQ(GetAttributeValue(resistor, kAttrValue), "1k");
  const GridPoint left = GetPinPosition(resistor, 0), right = GetPinPosition(resistor, 1);
  const GridPoint sourceAt{left.x - (right.x - left.x), left.y};
  CircuitElement* source = PlaceAndAct("VSpice", sourceAt, [&](CAttributeDlg& d) {
    auto* pages = d.findChild<SourceWaveformPages*>("SourceTabs");
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(pages->isVisible());
    EXPECT_EQ(pages->currentIndex(), kSourceTabPulse);
    QPushButton* typical = pages->widget(kSourceTabPulse)->findChild<QPushButton*>("Preset1");
    ASSERT_NE(typical, nullptr);
    ClickOn(typical);
    EXPECT_EQ(GetAttributeValue(&d.Edit().Copy(), kAttrValue), "DC 0 AC 1 0 PULSE 0 5 100n 20n 20n 400n 1u");
    // The pulsed value typed into its field: the source's first pin is on ground, so
    // -5 there puts +5 on the resistor.
    QLineEdit* pulsed = pages->widget(kSourceTabPulse)->findChild<QLineEdit*>("Parameter1");
    ASSERT_NE(pulsed, nullptr);
    ClickOn(pulsed);
    ASSERT_TRUE(XDo({"key", "ctrl+a"}));
    ASSERT_TRUE(XDo({"type", "--", "-5"}));
    ASSERT_TRUE(XDo({"key", "Tab"}));
    EXPECT_TRUE(WaitFor([&] {
      return GetAttributeValue(&d.Edit().Copy(), kAttrValue) == "DC 0 AC 1 0 PULSE 0 -5 100n 20n 20n 400n 1u";
    })) << GetAttributeValue(&d.Edit().Copy(), kAttrValue);
    ShotOf(&d, "attribute-dialog-pulse");
    ClickOn(d.findChild<QPushButton*>("OK"));
  });
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(GetAttributeValue(source, kAttrValue), "DC 0 AC 1 0 PULSE 0 -5 100n 20n 20n 400n 1u");
  const GridPoint sourceLow = GetPinPosition(source, 0);
  ASSERT_TRUE(GetPinPosition(source, 1) == left);

  CircuitElement* diode = PlaceAndAct("Diode", right, [&](CAttributeDlg& d) {
    ASSERT_TRUE(d.Edit().IsModelNameRow(d.SelectedRow())) << "a diode opens on its model";
    // Enter with no model: the message, and the dialog stays.
    ASSERT_TRUE(XDo({"key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
    test::SyncWithXServer();
    EXPECT_TRUE(d.isVisible());
    auto* models = d.findChild<QListWidget*>("ModelList");
    const auto items = models->findItems("GENERIC_D", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    models->scrollToItem(items[0]);
    ClickOn(models->viewport(), models->visualItemRect(items[0]));
    EXPECT_EQ(d.findChild<QComboBox*>("AttributeValue")->currentText(), "GENERIC_D");
    ShotOf(&d, "attribute-dialog-model");
    ClickOn(d.findChild<QPushButton*>("OK"));
  });
  ASSERT_NE(diode, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("No Model Name Given."), std::string::npos) << boxes[0];
  EXPECT_EQ(GetAttributeValue(diode, kAttrModel), "GENERIC_D");
  ASSERT_TRUE(GetPinPosition(diode, 0) == right);
  Place("Ground", GetPinPosition(diode, 1), "");
  Place("Ground", sourceLow, "");

  CCirDoc& doc = view->Doc();
  RenumberNodesIfDirty(doc.circuit, true);
  const int anode = diode->pinNodes[0];
  Shot("attribute-dialog-circuit");
  ASSERT_GT(anode, 0);
  EXPECT_EQ(resistor->pinNodes[1], anode);
  EXPECT_EQ(diode->pinNodes[1], 0);
  EXPECT_EQ(source->pinNodes[0], 0);
  EXPECT_EQ(source->pinNodes[1], resistor->pinNodes[0]);
  std::string path = (home.path() / "pulse_diode.cir").string();
  ASSERT_EQ(doc.SaveToPath(&path), 0);
  doc.SetPathName(path);
  const auto points = Run(doc, anode);
  ASSERT_GT(points.size(), 50u);
  // GENERIC_D: IS=4n N=1.9 RS=0.6, at 27 C.
  const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19, is = 4e-9, n = 1.9, rs = 0.6, r = 1e3;
  double vd = 0.6;
  for (int i = 0; i < 200; ++i) {
    const double current = (5 - vd) / r;
    vd = n * vt * std::log(current / is + 1) + current * rs;
  }
  int high = 0, low = 0;
  for (const auto& [t, v] : points) {
    if (t >= 200e-9 && t <= 500e-9) {
      ++high;
      EXPECT_NEAR(v, vd, 2e-3) << "t=" << t;
    } else if (t >= 700e-9 && t <= 1.05e-6) {
      ++low;
      EXPECT_NEAR(v, 0, 2e-3) << "t=" << t;
    }
  }
  EXPECT_GT(high, 10);
  EXPECT_GT(low, 10);
  EXPECT_TRUE(boxes.size() == 1u) << boxes.back();
}

// The program itself, started as a user starts it on the server: the example schematic
// is in the picture of its main window, its parts and wires in their colours. The box
// the opening shows (the circuit's shapes go to the import libraries) is answered with
// Enter on the keyboard.
TEST(X11Program, TheExampleSchematicIsDrawn) {
  if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(test::XdotoolFound());
  test::TempHome home;
  const QString picture = QString::fromStdString((home.path() / "main.png").string());
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUASIVOLT_HOME", QString::fromStdString(home.path().string()));
  environment.insert("DISPLAY", test::XDisplay());
  environment.remove("QT_QPA_PLATFORM");
  program.setProcessEnvironment(environment);
  program.start(QV_PROGRAM_PATH, {QString(QV_SOURCE_DIR) + "/examples/rc_schematic.cir", "--exit-when-idle",
                                  "--screenshot=" + picture});
  ASSERT_TRUE(program.waitForStarted(10000));
  for (int i = 0; i < 60 && !program.waitForFinished(500); ++i) XDo({"key", "--clearmodifiers", "Return"});
  ASSERT_EQ(program.state(), QProcess::NotRunning) << "the program did not end";
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  QImage image(picture);
  ASSERT_FALSE(image.isNull());
  const QColor part = ColorTable::Get().Color(4), wire = ColorTable::Get().Color(1);
  int parts = 0, wires = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      parts += c == part;
      wires += c == wire;
    }
  EXPECT_GT(parts, 100) << "the battery, resistor, capacitor and ground";
  EXPECT_GT(wires, 80) << "the wires";
}

// Probe Transient on a real server: clicks sent through the X server on the output wire
// and on the resistor plot V(OUT) and I(R1) in the analysis window; both curves stay.
// An AC probe of the output noise: a real click on empty drawing plots the spectrum of
// R1's thermal noise through the low-pass, sqrt(4kTR) / |1 + j 2 pi f RC|.
TEST_F(X11Scenario, ProbeAcOutputNoiseNeedsNoTarget) {
  CCirView* view = OpenExample("Definition=Battery", "Definition=VSpice");
  ASSERT_NE(view, nullptr);
  for (CircuitElement& e : view->Doc().circuit.elements)
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "V1")
      SetAttributeValue(view->Doc().circuit, e, kAttrValue, "DC 1 AC 1");
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  a.limits.kinds[kLimitsAc].fields[kAcFrequencyRange] = "1MEG,100";
  a.limits.kinds[kLimitsAc].fields[kAcNoiseInput] = "V1";
  a.limits.kinds[kLimitsAc].fields[kAcNoiseOutput] = "OUT";
  MainWindow::Instance()->Command(17624);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 1);
  test::SyncWithXServer();
  // Onoise from the Vertical menu.
  QAction* onoise = nullptr;
  std::vector<QMenu*> menus;
  for (QAction* action : MainWindow::Instance()->Frame()->menuBar()->actions())
    if (action->menu() && action->text().remove('&') == "Vertical") menus.push_back(action->menu());
  for (std::size_t i = 0; i < menus.size(); ++i) {
    emit menus[i]->aboutToShow();
    for (QAction* action : menus[i]->actions())
      if (action->menu()) menus.push_back(action->menu());
      else if (action->data().toInt() == kProbeAcOutputNoise) onoise = action;
  }
  ASSERT_NE(onoise, nullptr);
  onoise->trigger();
  ASSERT_TRUE(IsNoiseProbe(1));
  SchematicArea* area = view->Area();
  ASSERT_TRUE(XDo(At(area, view->WorldToClient({10, 9}, view->ActivePane()))));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return a.PanelCount() == 1; })) << "the click on empty drawing plotted nothing";
  EXPECT_EQ(Probe().curves[0].yExpression, "DB(onoise)");
  const double k = 1.380649e-23, kelvin = 300.15, r = 1e3, tau = 2 * std::numbers::pi * r * 100e-9;
  ASSERT_GT(a.BranchPointCount(0, 0), 10);
  for (int i = 0; i < a.BranchPointCount(0, 0); ++i) {
    const double f = a.BranchPointValue(0, 0, 0, i);
    EXPECT_NEAR(a.BranchPointValue(0, 0, 1, i), 10 * std::log10(4 * k * kelvin * r / (1 + tau * tau * f * f)), 1e-3) << f;
  }
  test::SyncWithXServer();
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    MainWindow::Instance()->Frame()->grab().scaled(800, 500, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(QString(shots) + "/probe_ac_onoise_x11.png");
  Probe().settings[1].yItem = kProbeAcVoltage;
  MainWindow::Instance()->Command(cmd::kExitAnalysis);
}

// The difference of two shaft angles, -180 to 180 degrees.
double ShaftAngleApart(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// An animated DC motor on a real server (a 2 V battery across it, RPSPV 0.1: 72 degrees a
// second). Alt+4 turns Dynamic DC on; with the motors turning by the wall clock the mode's
// timer turns the drawn shaft by that speed times the time between its drawings; Alt+4
// again ends the mode. Alt+1 and F2 run the 7 s transient: the shaft ends 1.4 turns on.
TEST_F(X11Scenario, ADcMotorTurnsInDynamicDcAndThroughATransient) {
  const fs::path circuit = home.path() / "dc_motor.cir";
  fs::copy_file(test::TestDataDir() / "app" / "dc_motor.cir", circuit);
  // The circuit's own shapes go to the import libraries: the load says so in a box.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget())) box->done(1);
  });
  answer.start(20);
  std::string name = circuit.string();
  CCirView* view = SchematicViewOf(OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1)));
  answer.stop();
  ASSERT_NE(view, nullptr);
  MainWindow::Instance()->Frame()->showMaximized();
  view->Frame()->showMaximized();
  MainWindow::Instance()->Frame()->activateWindow();
  WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; });
  test::SyncWithXServer();
  CircuitElement* motor = nullptr;
  for (CircuitElement& e : view->Doc().circuit.elements)
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "M1") motor = &e;
  ASSERT_NE(motor, nullptr);
  const auto shaft = [&] { return dynamic_cast<DcMotorAnimationState*>(motor->Animation()); };

  Preferences().motorRealTime = 1;
  PublishPreferences();
  ASSERT_TRUE(XDo(At(view->Area(), QPoint(5, 5))));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(XDo({"key", "--delay", "100", "alt+4"}));
  ASSERT_TRUE(WaitFor([&] { return DynamicMode().mode == 5; })) << "Alt+4 did not turn Dynamic DC on";
  ASSERT_TRUE(WaitFor([&] { return shaft() && shaft()->lastTime > 0; })) << "the mode's timer did not draw the motor";
  const double startAngle = shaft()->angle, startTime = shaft()->lastTime;
  // The mode's timer turns the shaft by the time that has passed: a quarter second of it.
  ASSERT_TRUE(WaitFor([&] { return shaft()->lastTime - startTime > 0.25; })) << "the motor stopped turning";
  const double turnedFor = shaft()->lastTime - startTime;
  EXPECT_GT(turnedFor, 0.2);
  EXPECT_NEAR(ShaftAngleApart(shaft()->angle, startAngle), 72.0 * turnedFor, 1e-6);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) {
    // The battery and the motor, enlarged.
    const int pane = view->ActivePane();
    const QRect drawing(view->WorldToClient({0, 6}, pane), view->WorldToClient({26, 19}, pane));
    const QPixmap picture = view->Area()->grab(drawing);
    picture.scaled(picture.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(QString(shots) + "/dc_motor_dynamic_dc_x11.png");
  }
  ASSERT_TRUE(XDo({"key", "--delay", "100", "alt+4"}));
  ASSERT_TRUE(WaitFor([&] { return DynamicMode().mode < 0; })) << "Alt+4 did not end Dynamic DC";
  Preferences().motorRealTime = 0;
  PublishPreferences();

  // The transient by simulation time: the shaft starts the run where it stood.
  const double before = shaft()->angle;
  ASSERT_TRUE(XDo({"key", "--delay", "200", "alt+1"}));
  ASSERT_TRUE(WaitFor([&] { return CurrentAnalysis().g_analysisKind == kLimitsTransient; }));
  test::SyncWithXServer();
  ASSERT_TRUE(XDo({"key", "--delay", "200", "F2"}));
  ASSERT_TRUE(WaitFor([&] { return PlotRun().g_runActive == 0 && PlotRun().g_enginePointCounter > 0; }, 600));
  // The schematic beside the plot, where its drawing shows the run's end.
  MainFrame()->MdiArea()->tileSubWindows();
  ASSERT_TRUE(WaitFor([&] { return std::abs(shaft()->lastTime - 7.0) < 1e-9; })) << "the run's end was not drawn";
  EXPECT_NEAR(ShaftAngleApart(shaft()->angle, before + 72.0 * 7.0), 0.0, 1e-6);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    MainWindow::Instance()->Frame()->grab().scaled(800, 500, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(QString(shots) + "/dc_motor_transient_x11.png");
  MainWindow::Instance()->Command(cmd::kExitAnalysis);
}

// Dynamic DC's text placed by the user: F9 opens the mode's limits dialog, a click on
// Place Text and Return (OK) put the text on the drawing, and it says what is shown.
TEST_F(X11Scenario, DynamicDcTextPlacedFromTheLimitsDialog) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  MainWindow::Instance()->Command(17627);
  ASSERT_EQ(DynamicMode().mode, 5);
  test::SyncWithXServer();
  // The dialog runs its own loop inside the key's handling: a timer of that loop clicks.
  int step = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || step >= 2) return;
    if (QApplication::activeWindow() != dialog) {
      dialog->activateWindow();
      return;
    }
    auto* check = dialog->findChild<QCheckBox*>();
    if (!check) return;
    if (step == 0) {
      step = 1;
      XDo(At(check, QPoint(8, check->height() / 2)));
      XDo({"click", "1"});
    } else if (check->isChecked()) {
      step = 2;
      XDo({"key", "Return"});
    }
  });
  driver.start(50);
  SchematicArea* area = view->Area();
  ASSERT_TRUE(XDo(At(area, view->WorldToClient({10, 9}, view->ActivePane()))));
  ASSERT_TRUE(XDo({"key", "F9"}));
  EXPECT_TRUE(WaitFor([&] { return step == 2 && !QApplication::activeModalWidget(); })) << "step " << step;
  driver.stop();
  const GridTextRecord* text = nullptr;
  for (const GridTextRecord& t : view->Doc().circuit.gridTexts)
    if (t.flags & kGridTextDynamicDc) text = &t;
  ASSERT_NE(text, nullptr) << "no mode text after OK";
  EXPECT_EQ(text->text, "Dynamic DC\r\nTemperature=27\r\nDisplaying DC Voltages");
  test::SyncWithXServer();
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    area->grab().scaled(640, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(QString(shots) + "/dynamic_dc_text_x11.png");
  MainWindow::Instance()->Command(17627);
  for (const GridTextRecord& t : view->Doc().circuit.gridTexts) EXPECT_FALSE(IsDynamicText(t.flags));
}

TEST_F(X11Scenario, ProbeClicksPlotTheOutputAndTheResistorCurrent) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  MainWindow::Instance()->Command(17623);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CG2DDoc& a = *static_cast<CG2DDoc*>(view->Doc().analysisDocument);
  test::SyncWithXServer();
  SchematicArea* area = view->Area();
  const int pane = view->ActivePane();
  auto click = [&](GridPoint world) {
    ASSERT_TRUE(XDo(At(area, view->WorldToClient(world, pane))));
    ASSERT_TRUE(XDo({"click", "1"}));
  };
  click({17, 6});
  ASSERT_TRUE(WaitFor([&] { return a.PanelCount() == 1; })) << "the click on OUT plotted nothing";
  // With the Y item Current a part gives its current.
  Probe().settings[0].yItem = kProbeTransientCurrent;
  click({11, 6});
  ASSERT_TRUE(WaitFor([&] { return a.PanelCount() == 2; })) << "the click on R1 plotted nothing";
  Probe().settings[0].yItem = kProbeTransientVoltage;
  // V(OUT) charges towards 1 V with RC = 100 us; I(R1) is what R1 drops over 1K.
  for (int i = 0; i < a.BranchPointCount(0, 0); ++i) {
    const double t = a.BranchPointValue(0, 0, 0, i), v = a.BranchPointValue(0, 0, 1, i);
    EXPECT_NEAR(v, 1.0 - std::exp(-t / 100e-6), 2e-3) << t;
    EXPECT_NEAR(a.BranchPointValue(1, 0, 1, i), (1.0 - v) / 1000.0, 1e-9) << t;
  }
  test::SyncWithXServer();
  const char* shots = std::getenv("QV_SCREENSHOT_DIR");
  if (shots)
    MainWindow::Instance()->Frame()->grab().scaled(800, 500, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(QString(shots) + "/probe_transient.png");
  MainWindow::Instance()->Command(cmd::kExitAnalysis);
}


// Values on the schematic on a real server: the example with its capacitor turned into a
// 3K resistor (a divider), Dynamic DC, the Options menu's Current and Power switches
// through the keyboard, a click that selects R2 and the Up key that steps its value; the
// re-run's values follow the divider's closed form.
TEST_F(X11Scenario, DynamicValuesShowOnTheDrawingAndFollowTheUpKey) {
  std::string text;
  {
    std::ifstream in(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"[Comp]\nName=QV Capacitor", "[Comp]\nName=QV Resistor"}, {"PART,C1", "PART,R2"}, {"VALUE,100N", "VALUE,3K"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  const fs::path circuit = home.path() / "divider.cir";
  std::ofstream(circuit, std::ios::binary) << text;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget())) box->done(1);
  });
  answer.start(20);
  std::string name = circuit.string();
  CCirView* view = SchematicViewOf(OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1)));
  answer.stop();
  ASSERT_NE(view, nullptr);
  MainWindow::Instance()->Frame()->showMaximized();
  view->Frame()->showMaximized();
  MainWindow::Instance()->Frame()->activateWindow();
  WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; });
  test::SyncWithXServer();
  CCirDoc& doc = view->Doc();
  MainWindow::Instance()->Command(17627);  // Dynamic DC
  ASSERT_TRUE(WaitFor([&] { return RunValueLabelsOf(doc).partValuesAvailable; }));

  // Options > Current and Options > Power with the menu's keys.
  ASSERT_TRUE(XDo(At(view->Area(), QPoint(5, 5))));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(XDo({"key", "--delay", "200", "alt+o", "r"}));
  ASSERT_TRUE(WaitFor([&] { return RunValueLabelsOf(doc).display.current; })) << "Options > Current";
  ASSERT_TRUE(XDo({"key", "--delay", "200", "alt+o", "w"}));
  ASSERT_TRUE(WaitFor([&] { return RunValueLabelsOf(doc).display.power; })) << "Options > Power";
  const auto current = [&] {
    for (const PartValueLabel& l : RunValueLabelsOf(doc).parts)
      if ((l.flags & kLabelCurrent) && !(l.flags & kLabelSuppressed)) return std::abs(l.value[0][0]);
    return -1.0;
  };
  EXPECT_NEAR(current(), 1.0 / 4000.0, 1e-9);

  // A click on R2's body (the part lies from 18,6 down to 18,12) selects it; Up adds one
  // step of the mode's slider percentage and the mode re-runs.
  CircuitElement* r2 = nullptr;
  for (CircuitElement& e : doc.circuit.elements)
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "R2") r2 = &e;
  ASSERT_NE(r2, nullptr);
  const int pane = view->ActivePane();
  ASSERT_TRUE(XDo(At(view->Area(), view->WorldToClient({18, 9}, pane))));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return r2->style.IsSelected(); })) << "the click did not select R2";
  const double stepped = 3000 + GetSliderStep(3000, DynamicSliderPercent(*view));
  ASSERT_GT(stepped, 3000);
  ASSERT_TRUE(XDo({"key", "Up"}));
  char expected[32];
  std::snprintf(expected, sizeof expected, "%g", stepped);
  ASSERT_TRUE(WaitFor([&] { return GetAttributeValue(r2, kAttrValue) == expected; })) << GetAttributeValue(r2, kAttrValue);
  ASSERT_TRUE(WaitFor([&] { return std::abs(current() - 1.0 / (1000 + stepped)) < 1e-9; })) << current();
  test::SyncWithXServer();
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) {
    const QPoint at = view->Area()->mapToGlobal(QPoint(0, 0));
    view->Area()->screen()->grabWindow(0, at.x(), at.y(), 520, 300).save(QString(shots) + "/value_labels.png");
  }
  MainWindow::Instance()->Command(17627);
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) { return qv::test::RunTestsOnXvfb(argc, argv, "test_editor_x11"); }
