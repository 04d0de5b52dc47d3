// Probe mode and the dynamic modes through the main window: the example schematic opened
// as a user opens it, the Analysis menu's commands, clicks on the drawing with mouse
// events; the plotted curves and the values drawn on the schematic compared with a
// normal run and with the closed forms of the circuits.
#include <QAction>
#include <QCheckBox>
#include <functional>
#include <QTimer>
#include <cmath>
#include <numbers>
#include <QMenu>
#include <QMenuBar>

#include "app/dynamic_ac_steps.h"
#include "app/dynamic_mode.h"
#include "app/dynamic_mode_text.h"
#include "app/run_value_labels.h"
#include "app/ui/dynamic_dc_dialog.h"
#include "circuit/selection_ops.h"
#include "app/run_entry.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/document_views.h"
#include "app/ui/global_settings_dialog.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "editor/ui/probe_cursor.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "plot/probe_commands.h"
#include "plot/g2d_doc.h"
#include "netlist/reader/compile_settings.h"
#include "plot/probe_curves.h"
#include "platform/color_table.h"
#include "editor/element_geometry.h"
#include "editor/node_label_boxes.h"
#include "editor/view_options.h"
#include "editor/page_renderer.h"
#include "editor/text_placement.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class AnalysisModesTest : public MainWindowTest {
 protected:
  // The example, or a copy of it with its text changed.
  CCirView* OpenExample(const std::string& from = "", const std::string& to = "") {
    std::string text = ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    if (!from.empty()) {
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    }
    const fs::path path = home.path() / "rc_schematic.cir";
    std::ofstream(path, std::ios::binary) << text;
    BoxAnswerer answer(1);
    CDoc* document = Open(path);
    CCirView* view = SchematicViewOf(document);
    if (view) {
      view->Frame()->showMaximized();
      QApplication::processEvents();
    }
    return view;
  }
  // The pane point of a world point in the view's active pane.
  static QPoint At(CCirView& view, GridPoint world) { return view.WorldToClient(world, view.ActivePane()); }
  static CircuitElement* Part(CCirView& view, const std::string& name) {
    for (CircuitElement& e : view.Doc().circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return &e;
    return nullptr;
  }
  static void Click(CCirView& view, GridPoint world, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(view.Area(), Qt::LeftButton, keys, At(view, world));
    QApplication::processEvents();
  }
  // The Y values of a panel's first branch.
  static std::vector<double> Values(const CG2DDoc& a, int panel, int axis = 1) {
    std::vector<double> values;
    for (int i = 0; i < a.BranchPointCount(panel, 0); ++i) values.push_back(a.BranchPointValue(panel, 0, axis, i));
    return values;
  }
  // Chooses the item of the bar's probe menus with the id, as a user picks it.
  void TriggerMenuItem(int id) {
    std::vector<QMenu*> menus;
    for (QAction* action : window->Frame()->menuBar()->actions())
      if (action->menu()) menus.push_back(action->menu());
    for (std::size_t i = 0; i < menus.size(); ++i) {
      emit menus[i]->aboutToShow();
      for (QAction* action : menus[i]->actions()) {
        if (action->menu()) {
          menus.push_back(action->menu());
        } else if (action->data().toInt() == id) {
          ASSERT_TRUE(action->isEnabled()) << id;
          action->trigger();
          QApplication::processEvents();
          return;
        }
      }
    }
    FAIL() << "no menu item " << id;
  }
  static const ValueLabel* LabelAt(const CCirDoc& document, GridPoint world) {
    const std::vector<ValueLabel>* labels = DynamicLabelsOf(document);
    if (!labels) return nullptr;
    // The label of the node or part under the point: on the same row within two units.
    for (const ValueLabel& label : *labels)
      if (label.world.y == world.y && std::abs(label.world.x - world.x) <= 2) return &label;
    return nullptr;
  }
};

// Between the resistor and the ground wire, inside the pane beside the plot: nothing there.
const GridPoint kEmptyDrawing{10, 9};

TEST_F(AnalysisModesTest, ProbeTransientPlotsWhatIsClickedAsANormalRunDoes) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  CCTDoc& circuit = view->Doc();
  ASSERT_TRUE(Enabled(kProbeTransient));
  window->Command(kProbeTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CG2DDoc& a = AnalysisDocumentOf(circuit);
  EXPECT_TRUE(a.probeMode);
  EXPECT_EQ(a.probeState, kProbeIdle);
  EXPECT_EQ(a.PanelCount(), 0) << "nothing is plotted before a click";

  Click(*view, kOutWire);
  ASSERT_EQ(a.PanelCount(), 1);
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "V(OUT)");
  const std::vector<double> time = Values(a, 0, 0), out = Values(a, 0);
  ASSERT_GT(out.size(), 10u);
  // The battery charges the capacitor from zero through 1K: 1 - exp(-t / 100us).
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], 1.0 - std::exp(-time[i] / 100e-6), 2e-3) << time[i];

  // A click on the resistor adds the voltage across it; with the Y item Current, a click
  // adds its current; the curves stay.
  Click(*view, kResistor);
  ASSERT_EQ(a.PanelCount(), 2);
  EXPECT_EQ(Probe().curves[1].yExpression, "V(R1)");
  const std::vector<double> across = Values(a, 1);
  ASSERT_EQ(across.size(), out.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(across[i], 1.0 - out[i], 1e-9);
  Probe().settings[0].yItem = kProbeTransientCurrent;
  Click(*view, kResistor);
  ASSERT_EQ(a.PanelCount(), 3);
  EXPECT_EQ(Probe().curves[2].yExpression, "I(R1)");
  const std::vector<double> current = Values(a, 2);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(current[i], (1.0 - out[i]) / 1000.0, 1e-12);
  Probe().settings[0].yItem = kProbeTransientVoltage;
  EXPECT_EQ(Values(a, 0), out) << "the first curve is read again from the data file";

  // The status bar's mode pane keeps telling probe mode when it is refreshed, as any
  // window's activation refreshes it.
  window->Frame()->UpdateModePane();
  CPromptStatusBar* bar = window->Frame()->StatusBar();
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPaneMode)), ProbeModePaneText(kLimitsTransient));

  // Clicking the node again removes its curve.
  Click(*view, kOutWire);
  ASSERT_EQ(Probe().curves.size(), 2u);
  EXPECT_EQ(Probe().curves[0].yExpression, "V(R1)");
  EXPECT_EQ(a.PanelCount(), 2);

  // A normal run of the example (its own row plots V(OUT)) gives the same values.
  window->Command(cmd::kExitAnalysis);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_FALSE(a.probeMode);
  EXPECT_TRUE(Probe().curves.empty());
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  ASSERT_GE(a.PanelCount(), 1);
  EXPECT_EQ(Values(a, 0), out);
  window->Command(cmd::kExitAnalysis);
}

TEST_F(AnalysisModesTest, ProbeClicksOnNothingPlotNothingAndShiftPicksTwoNodes) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  Click(*view, kEmptyDrawing);
  EXPECT_EQ(a.PanelCount(), 0);
  EXPECT_TRUE(Probe().curves.empty());
  // Shift on the battery's wire, then the output: the voltage across R1.
  Click(*view, {6, 6}, Qt::ShiftModifier);
  EXPECT_TRUE(Probe().curves.empty());
  Click(*view, kOutWire);
  ASSERT_EQ(Probe().curves.size(), 1u);
  const std::string& y = Probe().curves[0].yExpression;
  EXPECT_EQ(y.substr(0, 2), "V(");
  EXPECT_NE(y.find(",OUT)"), std::string::npos) << y;
  ASSERT_EQ(a.PanelCount(), 1);
  const std::vector<double> time = Values(a, 0, 0), across = Values(a, 0);
  for (std::size_t i = 0; i < across.size(); ++i) EXPECT_NEAR(across[i], std::exp(-time[i] / 100e-6), 2e-3);
  window->Command(cmd::kExitAnalysis);
}

TEST_F(AnalysisModesTest, ProbeDcPlotsAgainstTheSweptSource) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  AnalysisKindLimits& dc = a.limits.kinds[kLimitsDc];
  dc.fields[kDcName1] = "V1";
  dc.fields[kDcRange1] = "2,0,0.5";
  window->Command(kProbeDc);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 2);
  Click(*view, kOutWire);
  ASSERT_EQ(a.PanelCount(), 1);
  EXPECT_EQ(Probe().curves[0].xExpression, "V(V1)");
  const std::vector<double> x = Values(a, 0, 0), y = Values(a, 0);
  ASSERT_GT(x.size(), 2u);
  EXPECT_NEAR(x.front(), 0.0, 1e-12);
  EXPECT_NEAR(x.back(), 2.0, 1e-12);
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], 1e-9) << "no current through the capacitor";
  window->Command(cmd::kExitAnalysis);
}

// The pointer over the drawing shows the letter of what a click plots, and follows the Y
// item; outside probe mode it is the arrow again.
TEST_F(AnalysisModesTest, ProbeCursorShowsTheLetterOfTheYItem) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  auto shown = [&](GridPoint world) {
    QTest::mouseMove(view->Area(), At(*view, world));
    // On an X server the pointer's move comes back as an event of its own.
    test::SyncWithXServer();
    return view->Area()->cursor();
  };
  auto same = [](const QCursor& a, const QCursor& b) {
    return a.shape() == b.shape() && a.pixmap().toImage() == b.pixmap().toImage();
  };
  EXPECT_NE(shown(kResistor).shape(), Qt::BitmapCursor);
  window->Command(kProbeTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  EXPECT_TRUE(same(shown(kOutWire), ProbeCursor('V')));
  // Space over the drawing: voltage and current trade places, and the cursor follows.
  QTest::keyClick(view->Area(), Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(Probe().settings[0].yItem, kProbeTransientCurrent);
  EXPECT_TRUE(same(view->Area()->cursor(), ProbeCursor('I')));
  const QCursor current = shown(kResistor);
  EXPECT_TRUE(same(current, ProbeCursor('I')));
  EXPECT_FALSE(same(current, ProbeCursor('V')));
  Probe().settings[0].yItem = 16019;  // Time has no cursor of its own
  EXPECT_NE(shown(kOutWire).shape(), Qt::BitmapCursor);
  Probe().settings[0].yItem = kProbeTransientVoltage;
  window->Command(cmd::kExitAnalysis);
  EXPECT_NE(shown(kResistor).shape(), Qt::BitmapCursor);
}

// The output noise of the low-pass is that of R1 seen through the capacitor:
// sqrt(4kTR) / |1 + jwRC|, whose power over all frequencies is kT/C. The battery made a
// SPICE voltage source (a noise input must be one). With Onoise chosen in the Vertical
// menu a click anywhere plots it; clicking again removes it.
TEST_F(AnalysisModesTest, ProbeAcNoiseNeedsNoTarget) {
  CCirView* view = OpenExample("Definition=Battery", "Definition=VSpice");
  ASSERT_NE(view, nullptr);
  SetAttributeValue(view->Doc().circuit, *Part(*view, "V1"), kAttrValue, "DC 1 AC 1");
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  AnalysisKindLimits& ac = a.limits.kinds[kLimitsAc];
  ac.fields[kAcFrequencyRange] = "1MEG,100";
  ac.fields[kAcNoiseInput] = "V1";
  ac.fields[kAcNoiseOutput] = "OUT";
  window->Command(kProbeAc);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 1);
  ASSERT_FALSE(IsNoiseProbe(1));
  TriggerMenuItem(kProbeAcOutputNoise);
  ASSERT_EQ(Probe().settings[1].yItem, kProbeAcOutputNoise);
  ASSERT_TRUE(IsNoiseProbe(1));
  Click(*view, kEmptyDrawing);
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "DB(onoise)");
  ASSERT_EQ(a.PanelCount(), 1);
  const std::vector<double> f = Values(a, 0, 0), db = Values(a, 0);
  ASSERT_GT(f.size(), 100u);
  const double k = 1.380649e-23, kelvin = 300.15, r = 1e3, c = 100e-9, tau = 2 * std::numbers::pi * r * c;
  double power = 0.0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const double noise = std::sqrt(4 * k * kelvin * r / (1 + tau * tau * f[i] * f[i]));
    EXPECT_NEAR(db[i], 20 * std::log10(noise), 1e-3) << f[i];
    if (i > 0) power += 0.5 * (std::pow(10, db[i] / 10) + std::pow(10, db[i - 1] / 10)) * (f[i] - f[i - 1]);
  }
  // Over all frequencies kT/C; over the swept band the part of it that
  // (2/pi) (atan(2 pi RC fmax) - atan(2 pi RC fmin)) gives.
  const double band = 2 / std::numbers::pi * (std::atan(tau * f.back()) - std::atan(tau * f.front()));
  EXPECT_NEAR(power / (k * kelvin / c * band), 1.0, 2e-3);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    window->Frame()->grab().scaled(640, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(QString(shots) + "/probe_ac_onoise.png");
  Click(*view, kResistor);
  EXPECT_TRUE(Probe().curves.empty()) << "the spectrum is the same whatever is clicked";
  // Back to voltages: a click on nothing plots nothing again.
  TriggerMenuItem(kProbeAcVoltage);
  EXPECT_FALSE(IsNoiseProbe(1));
  Click(*view, kEmptyDrawing);
  EXPECT_TRUE(Probe().curves.empty());
  window->Command(cmd::kExitAnalysis);

  // A normal AC run plotting the output noise gives the probe's values.
  ASSERT_EQ(a.limits.SetLimitsRowCount(kLimitsAc, 1), kMsgOk);
  LimitsRow& row = a.limits.kinds[kLimitsAc].rows[0];
  row.xExpression = "F";
  row.yExpression = "DB(ONOISE)";
  row.plotGroup = '1';
  window->Command(cmd::kAc);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, kLimitsAc);
  window->Command(cmd::kRun);
  ASSERT_GE(a.PanelCount(), 1);
  EXPECT_EQ(Values(a, 0, 0), f);
  const std::vector<double> normal = Values(a, 0);
  ASSERT_EQ(normal.size(), db.size());
  for (std::size_t i = 0; i < db.size(); ++i) EXPECT_NEAR(normal[i], db[i], 1e-9) << f[i];
  window->Command(cmd::kExitAnalysis);
}

// The example with its capacitor made a 3K resistor R2: a divider.
// The status bar's mode pane tells the schematic's editing mode, and Dynamic DC while on.
TEST_F(AnalysisModesTest, TheModePaneTellsTheModeAndDynamicDc) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  CPromptStatusBar* bar = window->Frame()->StatusBar();
  const auto modePane = [bar] { return bar->PaneText(bar->PaneIndex(kPaneMode)); };
  EXPECT_EQ(modePane(), "Select Mode");
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  window->OnIdle();
  EXPECT_EQ(modePane(), "DC Operating point");
  window->Command(kDynamicDcCommand);  // off again
  window->OnIdle();
  EXPECT_EQ(modePane(), "Select Mode");
}

TEST_F(AnalysisModesTest, DynamicDcShowsTheOperatingPointAndFollowsEdits) {
  CCirView* view = OpenExample("Definition=Capacitor", "Definition=Resistor");
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  CircuitElement* r1 = Part(*view, "R1");
  CircuitElement* c1 = Part(*view, "C1");
  ASSERT_TRUE(r1 && c1);
  SetAttributeValue(doc.circuit, *c1, kAttrValue, "3K");
  ASSERT_TRUE(Enabled(kDynamicDcCommand));
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  window->OnIdle();
  EXPECT_TRUE(window->Action(kDynamicDcCommand)->isChecked());
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis) << "no analysis stays open";
  const ValueLabel* out = LabelAt(doc, kOutWire);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->text, DynamicValueText(0.75, "V"));
  const ValueLabel* current = LabelAt(doc, kResistor);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->text, DynamicValueText(0.25e-3, "A"));
  // The first run keeps the user's choice about floating nodes (a box, or no run).
  EXPECT_FALSE(ProgramCompileSettings().dynamicRerun);

  // A changed resistor: the labels follow once the edit is drawn.
  SetAttributeValue(doc.circuit, *r1, kAttrValue, "3K");
  doc.OnDocumentChanged();
  QApplication::processEvents();
  // Re-runs after an edit give floating nodes their resistors without asking.
  EXPECT_TRUE(ProgramCompileSettings().dynamicRerun);
  out = LabelAt(doc, kOutWire);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->text, DynamicValueText(0.5, "V"));
  // The values are drawn on the schematic.
  const QImage image = view->Area()->grab().toImage();
  const QPoint at = At(*view, kOutWire) + QPoint(6, -6);
  int labelPixels = 0;
  for (int dy = -6; dy < 6; ++dy)
    for (int dx = 0; dx < 20; ++dx) labelPixels += image.pixelColor(at + QPoint(dx, dy)) == QColor(255, 255, 225);
  EXPECT_GT(labelPixels, 20);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    view->Area()->grab(QRect(QPoint(0, 0), At(*view, {24, 15}))).save(QString(shots) + "/dynamic_dc.png");

  // The command again leaves the mode; the labels go.
  window->Command(kDynamicDcCommand);
  EXPECT_FALSE(DynamicModeOn(kDynamicDcCommand));
  EXPECT_EQ(DynamicLabelsOf(doc), nullptr);
  EXPECT_FALSE(ProgramCompileSettings().dynamicRerun);
}

// A node's voltage label leaves the node's marks free (the number circle at its point, the
// value box beside a node-name text): in the example the OUT node's first wire is short, and
// its "1V" was drawn over the value box of "OUT". The drawing with the labels and without
// them differ nowhere inside a mark, and each label still stands on a wire.
TEST_F(AnalysisModesTest, DynamicDcVoltageLabelsLeaveTheNodeCirclesFree) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  window->OnIdle();
  ASSERT_TRUE(doc.circuit.viewFlags & (kShowNodeNumbers | kShowNodeVoltages)) << "the node labels are drawn";
  const std::vector<ValueLabel>* labels = DynamicLabelsOf(doc);
  ASSERT_TRUE(labels && !labels->empty());
  int voltages = 0;
  for (const ValueLabel& label : *labels) {
    if (label.current || label.power) continue;
    ++voltages;
    bool onItsWire = false;
    for (const CircuitElement& w : doc.circuit.elements)
      onItsWire = onItsWire || (w.kind == kElementWire && w.page == label.page &&
                                std::min(w.x1, w.x2) <= label.world.x && label.world.x <= std::max(w.x1, w.x2) &&
                                std::min(w.y1, w.y2) <= label.world.y && label.world.y <= std::max(w.y1, w.y2));
    EXPECT_TRUE(onItsWire) << label.text;
  }
  EXPECT_EQ(voltages, 2) << "the source's node and OUT";
  EXPECT_EQ(LabelAt(doc, kOutWire)->text, DynamicValueText(1.0, "V"));

  const int pane = view->ActivePane();
  QApplication::processEvents();
  const QImage with = view->Area()->grab().toImage();
  const std::vector<ValueLabel> kept = DynamicMode().labels[&doc];
  DynamicMode().labels[&doc].clear();
  view->Area()->update();
  QApplication::processEvents();
  const QImage without = view->Area()->grab().toImage();
  DynamicMode().labels[&doc] = kept;
  view->Area()->update();
  const QColor frame = ColorTable::Get().Color(doc.styles.nodeNumberFont.colour);
  const double zoom = view->PaneZoom(pane);
  // Where the node marks are: the node labels at their points, the value boxes of the
  // node-name texts beside their names.
  std::vector<QRect> around;
  for (int n = 1; n <= doc.circuit.nodeLabelCount; ++n) {
    const NodeLabelEntry& e = doc.circuit.nodeLabels[static_cast<std::size_t>(n)];
    if (e.kind == kNodeLabelUnused || e.page != view->PanePage(pane)) continue;
    const QPoint at = view->WorldToClient({e.x, e.y}, pane) +
                      QPoint(static_cast<int>(e.offsetX / zoom), static_cast<int>(e.offsetY / zoom));
    around.push_back(QRect(at - QPoint(20, 20), at + QPoint(20, 10)));
  }
  for (const GridTextRecord& t : doc.circuit.gridTexts)
    if ((t.flags & kGridTextNodeName) && t.page == view->PanePage(pane)) {
      const QPoint at = view->WorldToClient({t.x, t.y}, pane);
      around.push_back(QRect(at - QPoint(40, 30), at + QPoint(60, 30)));
    }
  int circles = 0;
  for (const QRect& area : around) {
    // The mark: the frame's pixels there.
    QRect circle;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (without.rect().contains(x, y) && without.pixelColor(x, y) == frame) circle |= QRect(x, y, 1, 1);
    if (circle.isEmpty()) continue;
    ++circles;
    int covered = 0;
    for (int y = circle.top(); y <= circle.bottom(); ++y)
      for (int x = circle.left(); x <= circle.right(); ++x) covered += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_EQ(covered, 0) << "a node mark near " << area.center().x() << "," << area.center().y() << " is covered";
  }
  EXPECT_EQ(circles, 2);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    view->Area()->grab(QRect(QPoint(0, 0), At(*view, {24, 15}))).save(QString(shots) + "/dynamic-dc-node-labels.png");
  window->Command(kDynamicDcCommand);
}

// Global Settings taken with OK run the schematics of a dynamic mode again.
TEST_F(AnalysisModesTest, GlobalSettingsTakenInDynamicDcRunTheSchematicAgain) {
  CCirView* view = OpenExample("Definition=Capacitor", "Definition=Resistor");
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  CircuitElement* r1 = Part(*view, "R1");
  CircuitElement* c1 = Part(*view, "C1");
  ASSERT_TRUE(r1 && c1);
  SetAttributeValue(doc.circuit, *c1, kAttrValue, "3K");
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  ASSERT_NE(LabelAt(doc, kOutWire), nullptr);
  EXPECT_EQ(LabelAt(doc, kOutWire)->text, DynamicValueText(0.75, "V"));
  // A value changed without an edit's notification: only a new run shows it.
  SetAttributeValue(doc.circuit, *r1, kAttrValue, "3K");
  doc.circuit.renumberNeeded = true;
  WhenModalShows([](QWidget* dialog) { FindControlAs<QPushButton>(dialog, kIdOk)->click(); });
  window->Command(kGlobalSettingsCommand);
  ASSERT_NE(LabelAt(doc, kOutWire), nullptr);
  EXPECT_EQ(LabelAt(doc, kOutWire)->text, DynamicValueText(0.5, "V"));
  window->Command(kDynamicDcCommand);
}

// A node's number label keeps off the page's texts and the other labels: with V1's name
// written over the point of node 1 (V1's top pin), the number moves above, below or
// beside the point instead of being drawn over the name; the labels of Dynamic DC then
// keep clear of it where it is.
TEST_F(AnalysisModesTest, ANodeNumberKeepsOffTheTextsAtItsPoint) {
  CCirView* view = OpenExample("ONV=16,-40,PART,V1", "ONV=2,-50,PART,V1");
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  view->HandleCommand(viewcmd::kNodeNumbers);
  ASSERT_TRUE(doc.circuit.viewFlags & kShowNodeNumbers);
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  window->OnIdle();
  QApplication::processEvents();
  const int page = view->PanePage(view->ActivePane());
  const TextMeasure drawn = [](const FontSpec& font, std::string_view t) { return QtSchematicCanvas::Measure(font, t); };
  const int line = drawn(doc.styles.nodeNumberFont, "0").height;
  const std::vector<NodeLabelBox> labels = PlaceNodeLabels(doc, page, drawn, NodeValueSource{}, line);
  ASSERT_GE(labels.size(), 1u);
  const PageObstacles o = CollectPageObstacles(doc.circuit, page, drawn);
  const auto meets = [](const GridRect& a, const GridRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  bool movedOff = false;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i].text);
    movedOff = movedOff || labels[i].side != NodeLabelSide::kCentred;
    for (const GridRect& text : o.texts) EXPECT_FALSE(meets(labels[i].box, text)) << "a node number over a text";
    for (std::size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(meets(labels[i].box, labels[j].box));
  }
  EXPECT_TRUE(movedOff) << "V1's name stands at node 1's point";
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    view->Area()->grab(QRect(QPoint(0, 0), At(*view, {24, 15}))).save(QString(shots) + "/dynamic-dc-node-number-off-name.png");
  window->Command(kDynamicDcCommand);
}

// The mode's text: Place Text in the limits dialog (F9) puts it on the drawing at once,
// Cancel takes it away again; with Place Text kept it follows each re-run; a text the
// user deletes stays away; leaving the mode removes it.
TEST_F(AnalysisModesTest, DynamicDcTextFollowsTheRunsAndTheUser) {
  CCirView* view = OpenExample("Definition=Capacitor", "Definition=Resistor");
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  SetAttributeValue(doc.circuit, *Part(*view, "C1"), kAttrValue, "3K");
  auto modeText = [&]() -> GridTextRecord* {
    for (GridTextRecord& t : doc.circuit.gridTexts)
      if (t.flags & kGridTextDynamicDc) return &t;
    return nullptr;
  };
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  EXPECT_EQ(modeText(), nullptr) << "Place Text starts off";
  // F9: the dialog's Place Text check shows the text while the dialog is open.
  // Runs `work` in the dialog (modal, so from a timer), then OK or Cancel.
  auto inDialog = [&](bool ok, const std::function<void(CDynamicDCLimitDlg&)>& work) {
    bool seen = false;
    test::WhenModalShows([&, ok](QWidget* modal) {
      auto* dialog = dynamic_cast<CDynamicDCLimitDlg*>(modal);
      if (!dialog) return;
      seen = true;
      work(*dialog);
      dialog->DispatchCommand(ok ? kIdOk : kIdCancel);
    });
    window->Command(16071);
    return seen;
  };
  auto placeText = [](CDynamicDCLimitDlg& dialog) { dialog.findChild<QCheckBox*>()->click(); };
  bool sawText = false;
  ASSERT_TRUE(inDialog(false, [&](CDynamicDCLimitDlg& dialog) {
    placeText(dialog);
    sawText = modeText() != nullptr;
  }));
  EXPECT_TRUE(sawText) << "the check acts at once";
  EXPECT_EQ(modeText(), nullptr) << "Cancel puts Place Text back";
  ASSERT_TRUE(inDialog(true, placeText));
  ASSERT_NE(modeText(), nullptr);
  EXPECT_EQ(modeText()->text, "Dynamic DC\r\nTemperature=27\r\nDisplaying DC Voltages");
  EXPECT_EQ(modeText()->x, 2);
  // The text stands clear of the circuit: the divider is drawn where a first text would
  // start (near the page's top-left corner), so the text goes below it.
  const TextMeasure drawn = [](const FontSpec& font, std::string_view t) { return QtSchematicCanvas::Measure(font, t); };
  const auto circuitBounds = [&] {
    const std::string kept = modeText()->text;
    modeText()->text.clear();
    PageObstacles o = CollectPageObstacles(doc.circuit, modeText()->page, drawn);
    modeText()->text = kept;
    GridRect bounds = o.bodies.front();
    for (const std::vector<GridRect>* rects : {&o.bodies, &o.wires, &o.texts})
      for (const GridRect& r : *rects)
        bounds = GridRect{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                          std::max(bounds.bottom, r.bottom)};
    return bounds;
  };
  const auto meets = [](const GridRect& a, const GridRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  EXPECT_FALSE(meets(GridTextRect(*modeText(), drawn), circuitBounds())) << "the text is drawn over the circuit";
  // The dialog's Current switch: the currents are shown and the text says so.
  ASSERT_TRUE(inDialog(true, [&](CDynamicDCLimitDlg& dialog) {
    for (QAction* action : dialog.findChildren<QAction*>())
      if (action->text() == "Current") action->trigger();
  }));
  EXPECT_TRUE(ValueDisplayChecked(doc, kShowCurrentCommand));
  ASSERT_NE(modeText(), nullptr);
  EXPECT_EQ(modeText()->text, "Dynamic DC\r\nTemperature=27\r\nDisplaying DC Voltages, Currents");
  // After an edit's re-run the text is still there.
  SetAttributeValue(doc.circuit, *Part(*view, "R1"), kAttrValue, "3K");
  doc.OnDocumentChanged();
  QApplication::processEvents();
  ASSERT_NE(modeText(), nullptr);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    view->Area()->grab(QRect(QPoint(0, 0), At(*view, {26, GridTextRect(*modeText(), drawn).bottom / 8 + 1})))
        .save(QString(shots) + "/dynamic_dc_text.png");
  // The user selects the text and deletes it: it does not come back.
  SetSelection(doc.circuit, ~0u, false);
  modeText()->style.flags |= kStyleSelected;
  QTest::keyClick(view->Area(), Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(modeText(), nullptr);
  SetAttributeValue(doc.circuit, *Part(*view, "R1"), kAttrValue, "1K");
  doc.OnDocumentChanged();
  QApplication::processEvents();
  EXPECT_EQ(modeText(), nullptr);
  EXPECT_EQ(AnalysisDocumentOf(doc).limits.dynamicPlaceText[1], 0);
  // Chosen again it comes back; leaving the mode takes it away.
  ASSERT_TRUE(inDialog(true, placeText));
  ASSERT_NE(modeText(), nullptr);
  window->Command(kDynamicDcCommand);
  EXPECT_EQ(modeText(), nullptr);
}

TEST_F(AnalysisModesTest, DynamicModesSwitchAndAnotherAnalysisLeavesThem) {
  CCirView* view = OpenExample("Definition=Capacitor", "Definition=Resistor");
  ASSERT_NE(view, nullptr);
  window->Command(kDynamicDcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicDcCommand));
  {
    BoxAnswerer noAcSource(1);  // the divider's battery has no AC magnitude: the run says so
    window->Command(kDynamicAcCommand);
    EXPECT_EQ(noAcSource.count, 1);
  }
  EXPECT_TRUE(DynamicModeOn(kDynamicAcCommand));
  EXPECT_FALSE(DynamicModeOn(kDynamicDcCommand));
  window->Command(kProbeTransient);
  EXPECT_FALSE(DynamicModeOn(kDynamicAcCommand));
  EXPECT_FALSE(RunEntry().dynamicMode);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 0);
  window->Command(cmd::kExitAnalysis);
}

// The example's battery given an AC magnitude of 1: V(OUT) = 1 / (1 + j 2 pi f RC).
TEST_F(AnalysisModesTest, DynamicAcShowsMagnitudeAndPhaseAtTheListedFrequencies) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  CircuitElement* v1 = Part(*view, "V1");
  ASSERT_NE(v1, nullptr);
  SetAttributeValue(doc.circuit, *v1, kAttrValue, "1 AC 1");
  AnalysisDocumentOf(doc).limits.dynamicAcFrequencies = "1K,10K";
  window->Command(kDynamicAcCommand);
  ASSERT_TRUE(DynamicModeOn(kDynamicAcCommand));
  EXPECT_DOUBLE_EQ(DynamicMode().frequency, 1e3);  // the mode starts at the list's first
  DynamicAcSteps steps;
  ASSERT_TRUE(steps.Start("1K,10K", "27"));
  for (double f : {1e3, 1e4, 1e3}) {
    ASSERT_EQ(RunDynamicAcStep(doc, steps), kMsgOk);
    EXPECT_DOUBLE_EQ(DynamicMode().frequency, f);
    const double w = 2 * M_PI * f * 1e3 * 100e-9;
    const double magnitude = 1 / std::sqrt(1 + w * w), phase = -std::atan(w) * 180 / M_PI;
    const ValueLabel* out = LabelAt(doc, kOutWire);
    ASSERT_NE(out, nullptr);
    const std::string expected = DynamicValueText(magnitude, "V") + ",";
    EXPECT_EQ(out->text.substr(0, expected.size()), expected) << f;
    EXPECT_NEAR(std::stod(out->text.substr(expected.size())), phase, 0.01) << out->text;
    steps.Next();
  }
  StopDynamicAcSteps(doc, steps);
  // Leaving the mode leaves no labels.
  window->Command(cmd::kExitAnalysis);
  EXPECT_FALSE(DynamicModeOn(kDynamicAcCommand));
  EXPECT_EQ(DynamicLabelsOf(doc), nullptr);
}

}  // namespace
}  // namespace qv::test_ui
