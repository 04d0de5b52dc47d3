// The Help menu's demos that write a circuit as SPICE text and run it: the Analysis, Analog
// and Digital, Monte Carlo Analysis, Transfer Function and Sensitivity Demos, and the
// Filter Demo, which works the filter designer, the Dynamic DC, Dynamic AC, Probe and
// Animation Demos, which draw a schematic, the Fourier, Performance Plots and 3D Plots
// Demos, which add the windows derived from a run, the Optimizer Demo, the Adding New
// Parts Demo (the Component Editor's wizard), the IBIS Demo (an IBIS file read and
// previewed) and the RF Demo (a quarter-wave line in AC), each played
// from the shipped demo.qv8 through its Help menu command as the program starts. The curves and numbers
// they show are checked against closed forms; afterwards no analysis, dialog or demo
// circuit is left and the user's unsaved work is back.
#include <QElapsedTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>

#include "app/dynamic_mode.h"
#include "app/ui/demo_player.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/electrical_types.h"
#include "libedit/ui/component_editor.h"
#include "translate/ui/ibis_preview.h"
#include "filter/ui/filter_sheet.h"
#include "perf/surface_grid.h"
#include "perf/ui/derived_documents.h"
#include "circuit/component_library_file.h"
#include "circuit/cct_doc.h"
#include "circuit/io_doc.h"
#include "circuit/shape_library.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/number_eval.h"
#include "app/run_entry.h"
#include "plot/probe_curves.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/value_label_drag.h"
#include "platform/control_ids.h"
#include "plot/g2d_doc.h"
#include "plot/ui/g2d_view.h"
#include "tests/app/ui/demo_window_fixture.h"
#include "tests/filter/ui/butterworth_truth.h"

namespace qv::test_ui {
namespace {

// The points of one branch of a panel: x and y.
struct ShownCurve {
  std::vector<double> x, y;
};

class ShippedDemosTest : public DemoWindowTest {
 protected:
  void SetUp() override {
    DemoWindowTest::SetUp();
    // The program's folder as installed (read-only to the program): the demo script and
    // the model library are there; everything the demos write goes to the user folder.
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);
    InitDefaultPaths(true);
  }
  // Chooses the demo in the Help menu and plays it to its end, the watch looking every
  // 20 ms (also from inside the dialogs' and message boxes' own loops).
  bool PlayShippedDemo(int command, const std::function<void()>& watch) {
    return PlayDemo(
        command,
        [this, &watch] {
          if (QWidget* box = QApplication::activeModalWidget(); box && box->windowTitle().contains("Error"))
            errorBoxes.insert(box->windowTitle().toStdString());
          watch();
        },
        240000);
  }
  // The branches of the panel of the plot window on top whose run has reached `xEnd`
  // (empty while there is none).
  static std::vector<ShownCurve> CompleteBranches(int panel, double xEnd) {
    std::vector<ShownCurve> curves;
    auto* plot = dynamic_cast<CG2DView*>(GetTopDocumentView());
    if (!plot || plot->Doc().PanelCount() <= panel) return curves;
    const CG2DDoc& doc = plot->Doc();
    for (int branch = 0; branch < doc.BranchCount(); ++branch) {
      const int n = doc.BranchPointCount(panel, branch);
      if (n < 2 || std::abs(doc.BranchPointValue(panel, branch, 0, n - 1) - xEnd) > 1e-9 * std::abs(xEnd) + 1e-12)
        continue;
      ShownCurve c;
      for (int i = 0; i < n; ++i) {
        c.x.push_back(doc.BranchPointValue(panel, branch, 0, i));
        c.y.push_back(doc.BranchPointValue(panel, branch, 1, i));
      }
      curves.push_back(std::move(c));
    }
    return curves;
  }
  // The user's modified circuit, open while the demo starts.
  CDoc* OpenUsersWork() {
    CDoc* mine = Open(WriteCircuit("mine.ckt"));
    if (mine) AppendViewLine(mine, "* my edit");
    return mine;
  }
  // After the demo: the player is off, nothing modal or analysed is left, no demo circuit
  // is open and the user's work is back, still modified.
  void ExpectEndedWhereItStarted(const std::string& demoTitle) {
    EXPECT_TRUE(errorBoxes.empty()) << "the demo met an error: " << *errorBoxes.begin();
    EXPECT_EQ(App().g_demoPlaying, 0);
    EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    bool back = false;
    for (CDoc* d = g_documentList.head; d; d = d->docNext) {
      auto* io = dynamic_cast<CIODoc*>(d);
      if (!io) continue;
      if (fs::path(io->PathName()).filename() == "mine.ckt")
        back = io->IsDirty() && ViewText(d).find("* my edit") != std::string::npos;
      if (TextViewOf(d)) {
        EXPECT_EQ(ViewText(d).find(demoTitle), std::string::npos) << io->PathName();
      }
    }
    EXPECT_TRUE(back) << "the user's work is open again with its unsaved edit";
  }
  static void NoteMenus(std::set<std::string>& titles) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
        titles.insert(menu->title().remove('&').toStdString());
  }
  std::set<std::string> errorBoxes;
};
// The boxes of a schematic's value labels as its active pane draws them, and that pane's
// zoom and client rectangle: what a picture of the labels shows.
struct DrawnLabels {
  std::vector<QRect> boxes;
  QRect area;
  double zoom = 0;
  bool Taken() const { return zoom != 0; }
};
DrawnLabels LabelsAsDrawn(CCirView& view, const std::vector<ValueLabel>& labels) {
  DrawnLabels d;
  for (const ValueLabel& label : labels) d.boxes.push_back(ValueLabelRect(view, view.ActivePane(), label));
  d.area = view.Area()->rect();
  d.zoom = view.PaneZoom(view.ActivePane());
  return d;
}
// Every label lies in the window and none covers another.
void ExpectReadable(const DrawnLabels& d, std::size_t atLeast) {
  ASSERT_GE(d.boxes.size(), atLeast);
  for (std::size_t i = 0; i < d.boxes.size(); ++i) {
    EXPECT_TRUE(d.area.contains(d.boxes[i])) << "label " << i << " is in the window";
    for (std::size_t j = i + 1; j < d.boxes.size(); ++j)
      EXPECT_FALSE(d.boxes[i].intersects(d.boxes[j])) << "labels " << i << " and " << j << " overlap";
  }
}
// The numbers of a label "a,b" (or "a"), each read as a number text after its unit (V, A,
// W or the degree sign) is taken off; empty when a part is no number.
std::vector<double> LabelNumbers(const std::string& text) {
  std::vector<double> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    for (const std::string unit : {"V", "A", "W", "\u00b0"})
      if (part.size() > unit.size() && part.ends_with(unit)) part.resize(part.size() - unit.size());
    MessageId error = kMsgOk;
    numbers.push_back(EvaluateNumberText(part.c_str(), &error));
    if (error != kMsgOk) return {};
    if (comma == std::string::npos) return numbers;
    start = comma + 1;
  }
}

// Keeps a picture of the main window in QV_SCREENSHOT_DIR when it is set.
void SaveDemoPicture(QWidget* frame, const char* name) {
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) frame->grab().toImage().save(QString(shots) + "/" + name);
}

// Transient, AC and DC of one RC low-pass (R 1 kOhm, C 100 nF, a 1 GOhm load).
TEST_F(ShippedDemosTest, TheAnalysisDemoShowsTheTransientAcAndDcCurvesOfAnRcLowPass) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<ShownCurve> transient, ac, dc;
  std::set<std::string> menus;
  ASSERT_TRUE(PlayShippedDemo(17824, [&] {
    NoteMenus(menus);
    const int kind = CurrentAnalysis().g_analysisKind;
    if (kind == 0) {
      if (auto c = CompleteBranches(0, 1e-3); !c.empty()) transient = c;
    } else if (kind == 1) {
      if (auto c = CompleteBranches(0, 1e5); !c.empty()) ac = c;
    } else if (kind == 2) {
      if (auto c = CompleteBranches(0, 10); !c.empty()) dc = c;
    }
  })) << "the demo did not end";
  const double rc = 1e3 * 100e-9;
  ASSERT_EQ(transient.size(), 1u);
  EXPECT_NEAR(transient[0].y.back(), 1 - std::exp(-(1e-3 - 0.1e-3 - 0.5e-6) / rc), 2e-3);
  ASSERT_EQ(ac.size(), 1u);
  ASSERT_GT(ac[0].x.size(), 60u) << "20 points a decade over four decades";
  for (std::size_t i = 0; i < ac[0].x.size(); ++i) {
    const double w = 2 * std::numbers::pi * ac[0].x[i] * rc;
    EXPECT_NEAR(ac[0].y[i], -10 * std::log10(1 + w * w), 0.01) << ac[0].x[i] << " Hz";
  }
  ASSERT_EQ(dc.size(), 1u);
  ASSERT_EQ(dc[0].x.size(), 11u);
  for (std::size_t i = 0; i < dc[0].x.size(); ++i)
    EXPECT_NEAR(dc[0].y[i], static_cast<double>(i) * 1e9 / (1e9 + 1e3), 1e-6) << "V1 = " << dc[0].x[i];
  EXPECT_TRUE(menus.count("Analysis")) << "Run and Exit Analysis chosen in the menu";
  ExpectEndedWhereItStarted("the Analysis Demo");
}

// The ring of a digital inverter (1 us delay each way) and an analog RC: the inverter's
// output toggles with the period 2 (td + tau ln(2 - exp(-td / tau))), tau counting the
// 20 ohm output drive: 2.981 us; every point of it lies within the 0 and 5 V rails.
TEST_F(ShippedDemosTest, TheAnalogAndDigitalDemoRunsARingOfAnInverterAndAnRc) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<ShownCurve> out;
  ASSERT_TRUE(PlayShippedDemo(17823, [&] {
    if (CurrentAnalysis().g_analysisKind != 0) return;
    if (auto c = CompleteBranches(1, 20e-6); !c.empty()) out = c;
  })) << "the demo did not end";
  ASSERT_EQ(out.size(), 1u) << "the run of V(OUT) to 20 us";
  std::vector<double> rises;
  for (std::size_t i = 1; i < out[0].x.size(); ++i)
    if (out[0].y[i - 1] < 2.5 && out[0].y[i] >= 2.5) rises.push_back(out[0].x[i]);
  ASSERT_GE(rises.size(), 4u);
  for (std::size_t i = 0; i < out[0].y.size(); ++i) {
    EXPECT_GE(out[0].y[i], -5e-3) << "at " << out[0].x[i];
    EXPECT_LE(out[0].y[i], 5.0 + 5e-3) << "at " << out[0].x[i];
  }
  const double tau = (10e3 + 20) * 100e-12, td = 1e-6;
  const double period = 2 * (td + tau * std::log(2 - std::exp(-td / tau)));
  for (std::size_t i = 2; i < rises.size(); ++i)
    EXPECT_NEAR(rises[i] - rises[i - 1], period, 0.02 * period) << "cycle " << i;
  ExpectEndedWhereItStarted("the Analog and Digital Demo");
}

// Twenty runs of a divider of two 10 kOhm resistors with a 5 % lot and a 1 % device
// tolerance: at V1 = 10 V, V(OUT) = 10 R2 / (R1 + R2) lies within 4.95 to 5.05 V and the
// current 10 / (R1 + R2) within 10 / (20k x 1.05 x 1.01) to 10 / (20k x 0.95 x 0.99).
TEST_F(ShippedDemosTest, TheMonteCarloDemoDrawsTwentyRunsWithinTheirTolerances) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<ShownCurve> vout, current;
  bool pictured = false;
  ASSERT_TRUE(PlayShippedDemo(17829, [&] {
    if (CurrentAnalysis().g_analysisKind != 2) return;
    if (auto c = CompleteBranches(0, 10); c.size() >= vout.size()) vout = c;
    if (vout.size() == 20 && !pictured && !QApplication::activeModalWidget()) {
      SaveDemoPicture(window->Frame(), "monte_carlo_demo.png");
      pictured = true;
    }
    if (auto c = CompleteBranches(1, 10); c.size() >= current.size()) current = c;
  })) << "the demo did not end";
  ASSERT_EQ(vout.size(), 20u);
  ASSERT_EQ(current.size(), 20u);
  double lowV = 1e9, highV = -1e9, lowI = 1e9, highI = -1e9;
  for (std::size_t run = 0; run < 20; ++run) {
    const double v = vout[run].y.back(), i = current[run].y.back();
    EXPECT_GE(v, 4.95) << run;
    EXPECT_LE(v, 5.05) << run;
    EXPECT_GE(i, 10 / (20e3 * 1.05 * 1.01)) << run;
    EXPECT_LE(i, 10 / (20e3 * 0.95 * 0.99)) << run;
    EXPECT_NEAR(vout[run].y.front(), 0, 1e-9) << "V1 = 0 gives nothing";
    lowV = std::min(lowV, v), highV = std::max(highV, v);
    lowI = std::min(lowI, i), highI = std::max(highI, i);
  }
  EXPECT_GT(highV - lowV, 1e-3) << "the device tolerance spreads the divided voltage";
  EXPECT_GT((highI - lowI) / lowI, 0.02) << "the lot tolerance spreads the current more";
  ExpectEndedWhereItStarted("the Monte Carlo Analysis Demo");
}

// V1 -> R1 3k / R2 1k divider -> E1 (gain 10) -> RO 50 into RL 950: gain 1/4 x 10 x 0.95
// = 2.375, input impedance R1 + R2 = 4 kOhm, output impedance RO || RL = 47.5 Ohm.
TEST_F(ShippedDemosTest, TheTransferFunctionDemoShowsTheGainAndImpedancesOfAGainStage) {
  ASSERT_TRUE(OpenUsersWork());
  double shown[3] = {0, 0, 0};
  bool dialogSeen = false;
  ASSERT_TRUE(PlayShippedDemo(17836, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->windowTitle() != "Transfer Function") return;
    dialogSeen = true;
    const int fields[3] = {17233, 17234, 17235};
    for (int i = 0; i < 3; ++i)
      if (auto* field = dynamic_cast<QLineEdit*>(FindControl(modal, fields[i])); field && !field->text().isEmpty())
        shown[i] = std::strtod(field->text().toStdString().c_str(), nullptr);
  })) << "the demo did not end";
  EXPECT_TRUE(dialogSeen) << "Alt+7 opened the Transfer Function dialog";
  EXPECT_NEAR(shown[0], 2.375, 1e-4);
  EXPECT_NEAR(shown[1], 4000, 0.5);
  EXPECT_NEAR(shown[2], 47.5, 1e-2);
  ExpectEndedWhereItStarted("the Transfer Function Demo");
}

// A divider of 10 V by R1 3k and R2 1k: V(OUT) = 10 R2 / (R1 + R2), so dV/dR1 =
// -10 R2 / (R1 + R2)^2 = -0.625 mV/ohm with the relative sensitivity -R1 / (R1 + R2) =
// -0.75, and dV/dR2 = 10 R1 / (R1 + R2)^2 = 1.875 mV/ohm, relative +0.75.
TEST_F(ShippedDemosTest, TheSensitivityDemoShowsHowTheDividerMovesWithEachResistor) {
  ASSERT_TRUE(OpenUsersWork());
  std::map<std::string, std::pair<double, double>> shown;
  ASSERT_TRUE(PlayShippedDemo(17833, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->windowTitle() != "Sensitivity Analysis") return;
    auto* items = dynamic_cast<QListWidget*>(FindControl(modal, 17262));
    auto* table = dynamic_cast<QTableWidget*>(FindControl(modal, 17251));
    if (!items || !items->currentItem() || !table || !table->item(0, 1) || table->item(0, 1)->text().isEmpty()) return;
    shown[items->currentItem()->text().toStdString()] = {std::strtod(table->item(0, 1)->text().toStdString().c_str(), nullptr),
                                                        std::strtod(table->item(0, 2)->text().toStdString().c_str(), nullptr)};
  })) << "the demo did not end";
  ASSERT_EQ(shown.count("R1"), 1u);
  ASSERT_EQ(shown.count("R2"), 1u);
  EXPECT_NEAR(shown["R1"].first, -0.625e-3, 1e-8);
  EXPECT_NEAR(shown["R1"].second, -0.75, 1e-4);
  EXPECT_NEAR(shown["R2"].first, 1.875e-3, 1e-8);
  EXPECT_NEAR(shown["R2"].second, 0.75, 1e-4);
  ExpectEndedWhereItStarted("the Sensitivity Demo");
}

// The filter designer set to a 4th-order Butterworth low-pass at 1 kHz through its radio
// buttons and edits; its Bode plot shows -10 log10(1 + (f / 1 kHz)^8). The demo brings the
// plot and then the designer to the top as it explains them.
TEST_F(ShippedDemosTest, TheFilterDemoDesignsAButterworthLowPassAndShowsItsBodePlot) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<double> frequency, gain;
  bool plotOnTop = false, designerBackOnTop = false;
  ASSERT_TRUE(PlayShippedDemo(17827, [&] {
    CFilterSheet* sheet = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* s = dynamic_cast<CFilterSheet*>(top); s && s->isVisible()) sheet = s;
    if (!sheet) return;
    FilterResponseWindow* bode = sheet->ResponseWindow(kFilterPlotBode);
    if (bode && bode->isVisible() && sheet->Designer().designOrder == 4) {
      frequency = bode->Columns().frequency;
      gain = bode->Columns().gainDb;
    }
    if (bode && QApplication::activeWindow() == bode) plotOnTop = true;
    if (plotOnTop && QApplication::activeWindow() == sheet) designerBackOnTop = true;
  })) << "the demo did not end";
  ASSERT_GT(frequency.size(), 100u) << "the Bode plot of the 4th-order design";
  for (std::size_t i = 0; i < frequency.size(); ++i)
    EXPECT_NEAR(gain[i], test::ButterworthDb(4, frequency[i], 1000), 2e-3 + 1e-4 * std::abs(gain[i])) << frequency[i];
  EXPECT_TRUE(plotOnTop) << "the plot was brought to the top";
  EXPECT_TRUE(designerBackOnTop) << "and then the designer";
  for (QWidget* top : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<CFilterSheet*>(top) && top->isVisible()) << "the designer is closed";
  ExpectEndedWhereItStarted("Butterworth");
}

// A divider drawn in a new schematic, a 10 V battery (its plus terminal at the top) over
// R1 1k and R2 3k: Dynamic DC writes 10 V at the top, 10 V x 3k / 4k = 7.5 V on the middle
// node and 2.5 mA, flowing from each resistor's first pin to its second, on the resistors.
// The schematic is zoomed in so that none of the labels covers another.
TEST_F(ShippedDemosTest, TheDynamicDcDemoDrawsADividerAndShowsItsOperatingPoint) {
  ASSERT_TRUE(OpenUsersWork());
  std::set<std::string> labels;
  DrawnLabels drawn;
  ASSERT_TRUE(PlayShippedDemo(17826, [&] {
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* schematic = dynamic_cast<CCirDoc*>(d))
        if (const std::vector<ValueLabel>* shown = DynamicLabelsOf(*schematic)) {
          for (const ValueLabel& label : *shown) labels.insert(label.text);
          CCirView* view = SchematicViewOf(d);
          if (drawn.Taken() || !view || !labels.count(DynamicValueText(7.5, "V")) || QApplication::activeModalWidget())
            continue;
          SaveDemoPicture(window->Frame(), "dynamic_dc_demo.png");
          drawn = LabelsAsDrawn(*view, *shown);
        }
  })) << "the demo did not end";
  EXPECT_TRUE(labels.count(DynamicValueText(10, "V"))) << "the battery's plus terminal, at the top";
  EXPECT_TRUE(labels.count(DynamicValueText(7.5, "V"))) << "the middle node of the divider";
  EXPECT_TRUE(labels.count(DynamicValueText(2.5e-3, "A"))) << "the current through the resistors";
  EXPECT_EQ(drawn.zoom, 0.25) << "zoomed in three steps";
  ExpectReadable(drawn, 4);
  EXPECT_EQ(DynamicMode().mode, -1) << "the mode ended with the demo";
  ExpectEndedWhereItStarted("Dynamic DC");
}

// The Schematic Demo's RC low-pass (R1 1k, C1 100n) driven by 1 V of AC, its Dynamic AC
// frequency set to the corner 1 / (2 pi R1 C1) = 1591.5 Hz in the limits dialog: the
// input node reads 1 at 0 degrees, the output 1 / |1 + j w R1 C1| = 0.7071 at
// -atan(w R1 C1) = -45 degrees.
TEST_F(ShippedDemosTest, TheDynamicAcDemoShowsAnRcLowPassAtItsCorner) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<std::vector<double>> shown;
  DrawnLabels drawn;
  bool limitsSeen = false;
  ASSERT_TRUE(PlayShippedDemo(17839, [&] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->windowTitle() == "Dynamic AC Limits")
      limitsSeen = true;
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* schematic = dynamic_cast<CCirDoc*>(d))
        if (const std::vector<ValueLabel>* labels = DynamicLabelsOf(*schematic);
            labels && AnalysisDocumentOf(*schematic).limits.dynamicAcFrequencies == "1.5915K") {
          shown.clear();
          for (const ValueLabel& label : *labels) shown.push_back(LabelNumbers(label.text));
          CCirView* view = SchematicViewOf(d);
          if (!drawn.Taken() && view && !QApplication::activeModalWidget()) {
            SaveDemoPicture(window->Frame(), "dynamic_ac_demo.png");
            drawn = LabelsAsDrawn(*view, *labels);
          }
        }
  })) << "the demo did not end";
  EXPECT_TRUE(limitsSeen) << "the frequency was typed into the limits dialog";
  const std::complex<double> gain = 1.0 / (1.0 + std::complex<double>(0, 2 * std::numbers::pi * 1591.5 * 1e3 * 100e-9));
  const auto showing = [&](double magnitude, double degrees) {
    return std::any_of(shown.begin(), shown.end(), [&](const std::vector<double>& n) {
      return n.size() == 2 && std::abs(n[0] - magnitude) < 1e-3 * magnitude && std::abs(n[1] - degrees) < 0.05;
    });
  };
  EXPECT_TRUE(showing(1, 0)) << "the input node";
  EXPECT_TRUE(showing(std::abs(gain), std::arg(gain) * 180 / std::numbers::pi)) << "the output node";
  EXPECT_EQ(drawn.zoom, 0.25) << "zoomed in three steps";
  ExpectReadable(drawn, 2);
  EXPECT_EQ(DynamicMode().mode, -1) << "the mode ended with the demo";
  ExpectEndedWhereItStarted("Dynamic AC");
}

// A divider of R1 1k over R2 3k under a sine source of 10 V at 1 MHz, drawn and run in
// Probe Transient over a new schematic's 1 us: the click on the wire between R1 and R2
// plots 10 V x 3k / 4k x sin(2 pi 1 MHz t), the click on R1 its voltage, a quarter of the
// source's.
TEST_F(ShippedDemosTest, TheProbeDemoPlotsTheClickedNodeAndPart) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<ShownCurve> curves;
  std::vector<std::string> expressions;
  ASSERT_TRUE(PlayShippedDemo(17831, [&] {
    if (Probe().curves.size() < expressions.size()) return;
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* schematic = dynamic_cast<CCirDoc*>(d); schematic && CurrentAnalysis().g_analysisKind == 0) {
        const CG2DDoc& plot = AnalysisDocumentOf(*schematic);
        if (plot.PanelCount() < static_cast<int>(Probe().curves.size()) || Probe().curves.empty()) continue;
        curves.clear();
        expressions.clear();
        for (std::size_t c = 0; c < Probe().curves.size(); ++c) {
          ShownCurve curve;
          const int panel = static_cast<int>(c);
          for (int i = 0; i < plot.BranchPointCount(panel, 0); ++i) {
            curve.x.push_back(plot.BranchPointValue(panel, 0, 0, i));
            curve.y.push_back(plot.BranchPointValue(panel, 0, 1, i));
          }
          curves.push_back(curve);
          expressions.push_back(Probe().curves[c].yExpression);
        }
      }
  })) << "the demo did not end";
  ASSERT_EQ(curves.size(), 2u) << "a curve for each click";
  EXPECT_EQ(expressions[1], "V(R1)");
  for (std::size_t c = 0; c < 2; ++c) {
    ASSERT_GT(curves[c].x.size(), 20u) << expressions[c];
    EXPECT_NEAR(curves[c].x.back(), 1e-6, 1e-12) << "a new schematic's 1 us";
    const double peak = c == 0 ? 7.5 : 2.5;
    double low = 0, high = 0;
    for (std::size_t i = 0; i < curves[c].x.size(); ++i) {
      const double t = curves[c].x[i];
      EXPECT_NEAR(curves[c].y[i], peak * std::sin(2 * std::numbers::pi * 1e6 * t), 1e-4 * peak) << expressions[c] << " at " << t;
      low = std::min(low, curves[c].y[i]), high = std::max(high, curves[c].y[i]);
    }
    EXPECT_GT(high - low, 1.9 * peak * 0.95) << expressions[c] << " swings over the period";
  }
  ExpectEndedWhereItStarted("Probe");
}

// A 10 V battery, an SPST switch (RON 1 mOhm, ROFF 1E15 Ohm, the part's own values) and a
// 1 kOhm resistor in Dynamic DC. Open at first; the first click closes it: every part of
// the loop carries 10 V / (1 kOhm + RON); the second click opens it again.
TEST_F(ShippedDemosTest, TheAnimationDemoOpensAndClosesASwitchInDynamicDc) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<double> before, closed, after;
  bool wasClosed = false;
  ASSERT_TRUE(PlayShippedDemo(17825, [&] {
    for (CDoc* d = g_documentList.head; d; d = d->docNext) {
      auto* schematic = dynamic_cast<CCirDoc*>(d);
      const std::vector<ValueLabel>* labels = schematic ? DynamicLabelsOf(*schematic) : nullptr;
      if (!labels) continue;
      const CircuitElement* spst = nullptr;
      for (const CircuitElement& e : schematic->circuit.elements)
        if (e.kind == kElementPart && e.definition && e.definition->name == "SPST Switch") spst = &e;
      if (!spst) continue;
      std::vector<double> currents;
      for (const ValueLabel& label : *labels)
        if (label.current && label.text.size() > 1) {
          MessageId error = kMsgOk;
          const double value = EvaluateNumberText(label.text.substr(0, label.text.size() - 1).c_str(), &error);
          if (error == kMsgOk) currents.push_back(value);
        }
      if (IsSwitchClosed(spst)) {
        wasClosed = true;
        closed = currents;
      } else {
        (wasClosed ? after : before) = currents;
      }
    }
  })) << "the demo did not end";
  // Open, 10 V / (ROFF + 1 kOhm) is 10 fA; a nanoampere allows for the solver's leakage
  // conductances.
  const double on = 10 / (1e3 + 1e-3), off = 1e-9;
  ASSERT_FALSE(before.empty()) << "Dynamic DC showed the open loop's currents";
  ASSERT_FALSE(closed.empty()) << "the first click closed the switch";
  ASSERT_FALSE(after.empty()) << "the second click opened it again";
  for (double i : before) EXPECT_LT(std::abs(i), off) << "open";
  for (double i : closed) EXPECT_NEAR(std::abs(i), on, 1e-3 * on) << "closed";
  for (double i : after) EXPECT_LT(std::abs(i), off) << "open again";
  ExpectEndedWhereItStarted("SPST");
}

// A 1 kHz square wave of +-1 V: the FFT window of V(OUT) shows the harmonics' amplitudes
// 4 / (n pi) for odd n and nothing for even n.
TEST_F(ShippedDemosTest, TheFourierDemoShowsTheOddHarmonicsOfASquareWave) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<double> harmonic(10, -1), at(10, -1);
  ASSERT_TRUE(PlayShippedDemo(17828, [&] {
    const std::vector<DerivedWindowDoc*> windows = DerivedWindowsOfKind(kWindowFft);
    auto* fft = windows.empty() ? nullptr : dynamic_cast<FftDoc*>(windows.back());
    if (!fft) return;
    const CG2DDoc& plot = fft->plot.Store().Doc();
    if (plot.PanelCount() < 1 || plot.Panel(0).lastPoint < 9) return;
    for (int n = 1; n <= 9; ++n) {
      at[static_cast<std::size_t>(n)] = plot.PointValue(plot.Panel(0).xColumn, n);
      harmonic[static_cast<std::size_t>(n)] = plot.PointValue(plot.Panel(0).yColumn, n);
    }
  })) << "the demo did not end";
  for (int n = 1; n <= 9; ++n) {
    EXPECT_NEAR(at[static_cast<std::size_t>(n)], 1000.0 * n, 1e-6) << n;
    EXPECT_NEAR(harmonic[static_cast<std::size_t>(n)], n % 2 ? 4.0 / (n * std::numbers::pi) : 0.0, 1e-3) << "harmonic " << n;
  }
  ExpectEndedWhereItStarted("the Fourier Demo");
}

// An RC (C 1 uF) stepped over R1 = 1k to 5k: the performance window plots each run's
// 10 % to 90 % rise time, R1 C ln 9, against R1.
TEST_F(ShippedDemosTest, ThePerformancePlotsDemoPlotsTheRiseTimeOfEachSteppedResistor) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<double> r, rise;
  ASSERT_TRUE(PlayShippedDemo(17830, [&] {
    const std::vector<DerivedWindowDoc*> windows = DerivedWindowsOfKind(kWindowPerformance);
    auto* performance = windows.empty() ? nullptr : dynamic_cast<PerformanceDoc*>(windows.back());
    if (!performance) return;
    const CG2DDoc& plot = performance->plot.Store().Doc();
    if (plot.PanelCount() < 1 || plot.Panel(0).lastPoint != 4) return;
    r.clear(), rise.clear();
    for (int i = 0; i <= 4; ++i) {
      r.push_back(plot.PointValue(plot.Panel(0).xColumn, i));
      rise.push_back(plot.PointValue(plot.Panel(0).yColumn, i));
    }
  })) << "the demo did not end";
  ASSERT_EQ(r.size(), 5u) << "a point for each run";
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(r[i], 1e3 * static_cast<double>(i + 1));
    EXPECT_NEAR(rise[i] / (std::log(9.0) * r[i] * 1e-6), 1.0, 1e-3) << r[i];
  }
  ExpectEndedWhereItStarted("the Performance Plots Demo");
}

// A divider of 10 V with R1 and R2 both stepped over 1k, 2k, 3k and 5k: the 3D window's
// surface holds 10 R2 / (R1 + R2) at every pair of stepped values.
TEST_F(ShippedDemosTest, The3DPlotsDemoDrawsTheSurfaceOfTwoSteppedResistors) {
  ASSERT_TRUE(OpenUsersWork());
  SurfaceGrid grid;
  ASSERT_TRUE(PlayShippedDemo(17821, [&] {
    const std::vector<DerivedWindowDoc*> windows = DerivedWindowsOfKind(kWindowGraph3D);
    auto* surface = windows.empty() ? nullptr : dynamic_cast<Surface3DDoc*>(windows.back());
    if (surface && surface->grid.HasData()) grid = surface->grid;
  })) << "the demo did not end";
  ASSERT_TRUE(grid.HasData()) << "the 3D window showed its surface";
  for (double a : {1e3, 2e3, 3e3, 5e3})
    for (double b : {1e3, 2e3, 3e3, 5e3}) {
      const auto x = std::find_if(grid.x.begin(), grid.x.end(), [a](double v) { return std::abs(v - a) < 1e-6; });
      const auto z = std::find_if(grid.z.begin(), grid.z.end(), [b](double v) { return std::abs(v - b) < 1e-6; });
      ASSERT_TRUE(x != grid.x.end() && z != grid.z.end()) << a << " " << b;
      const int j = static_cast<int>(x - grid.x.begin()), k = static_cast<int>(z - grid.z.begin());
      ASSERT_TRUE(grid.Valid(k, j));
      EXPECT_NEAR(grid.Y(k, j), 10.0 * b / (a + b), 1e-9) << a << " " << b;
    }
  ExpectEndedWhereItStarted("the 3D Plots Demo");
}

// The optimizer finds the R1 that puts the corner of an RC low-pass (C 100 nF) at 1 kHz:
// 1 / (2 pi 1 kHz 100 nF) = 1591.5 ohm. A set-up left from earlier work (here one put in
// while the demo runs the AC analysis) is cleared before the dialog opens.
TEST_F(ShippedDemosTest, TheOptimizerDemoFindsTheResistorOfA1kHzCorner) {
  ASSERT_TRUE(OpenUsersWork());
  bool seeded = false;
  std::string firstParameterShown = "(never shown)";
  double found = 0;
  std::string applied;
  ASSERT_TRUE(PlayShippedDemo(17837, [&] {
    auto* plot = dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
    if (!seeded && plot && CurrentAnalysis().g_analysisKind == 1) {
      plot->optimizer.blocks[1].findRows[0].parameter = "C1";
      seeded = true;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->windowTitle() == "Optimize") {
      auto* parameter = FindControl(modal, 18905);
      std::string text;
      if (auto* edit = dynamic_cast<QLineEdit*>(parameter)) text = edit->text().toStdString();
      else if (auto* combo = dynamic_cast<QComboBox*>(parameter)) text = combo->currentText().toStdString();
      if (firstParameterShown == "(never shown)") firstParameterShown = text;
      if (auto* current = dynamic_cast<QLineEdit*>(FindControl(modal, 18921)); current && !current->text().isEmpty())
        found = ParseNumber(current->text().toStdString().c_str());
    }
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (TextViewOf(d) && ViewText(d).find("the Optimizer Demo") != std::string::npos) applied = ViewText(d);
  })) << "the demo did not end";
  ASSERT_TRUE(seeded);
  EXPECT_EQ(firstParameterShown, "") << "the earlier set-up was cleared";
  const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_NEAR(found, closedForm, 0.01 * closedForm);
  EXPECT_NE(applied.find("R1 IN OUT 1.59"), std::string::npos) << "Apply wrote R1 into the text: " << applied;
  ExpectEndedWhereItStarted("the Optimizer Demo");
}

// The Component Editor's Add Part Wizard walked page by page: a part named after the
// zener model of NOM.LIB, of the Diode definition, with the Zener's shape (and so its two
// pins), a memo, palette 1 and its MODEL shown. The part stands in the library while the
// editor is open; closing the editor in a demo drops the edit, and NOM.LIB, the file the
// part names, is not touched.
TEST_F(ShippedDemosTest, TheAddingNewPartsDemoAddsAPartWithTheWizard) {
  ASSERT_TRUE(OpenUsersWork());
  const fs::path nomLib = fs::path(QV_PROGRAM_DATA_DIR) / "library" / "NOM.LIB";
  const std::string nomLibBefore = ReadFile(nomLib);
  std::set<std::string> pages;
  ComponentDefinition added;
  std::string selected;
  bool pictured = false;
  ASSERT_TRUE(PlayShippedDemo(17822, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (modal->windowTitle() == "Component Wizard") {
      if (auto* title = modal->findChild<QLabel*>("PageTitle")) pages.insert(title->text().toStdString());
    } else if (auto* editor = dynamic_cast<CComponentEditorDlg*>(modal)) {
      if (const ComponentDefinition* d = FindComponentByName("GENERIC_ZENER", nullptr, false)) added = *d;
      if (editor->CurrentDefinition()) selected = editor->CurrentDefinition()->name;
      if (selected == "GENERIC_ZENER" && !pictured) {
        SaveDemoPicture(editor, "adding_new_parts_demo.png");
        pictured = true;
      }
    }
  })) << "the demo did not end";
  for (const char* page : {"Name", "Definition", "File", "Shape", "Memo", "Palette", "Display", "Assign Component Name",
                           "Finish"})
    EXPECT_TRUE(pages.count(page)) << "the wizard showed its " << page << " page";
  ASSERT_EQ(added.name, "GENERIC_ZENER") << "Finish added the part";
  EXPECT_EQ(selected, "GENERIC_ZENER") << "the editor selects the new part";
  EXPECT_EQ(added.type, FindElectricalTypeByName("Diode"));
  const ComponentDefinition* zener = FindComponentByName("Zener", nullptr, false);
  ASSERT_TRUE(zener);
  EXPECT_EQ(added.groupId, zener->groupId) << "chosen in the tree, the zener gave the new part its group";
  EXPECT_EQ(added.shape, zener->shape);
  ASSERT_EQ(added.pins.size(), zener->pins.size());
  for (std::size_t i = 0; i < added.pins.size(); ++i) EXPECT_EQ(added.pins[i].name, zener->pins[i].name) << i;
  EXPECT_EQ(added.memo, "5.1 V zener diode");
  EXPECT_EQ(added.mask & kMaskPaletteBits, 1);
  EXPECT_NE(added.mask & kMaskShowModel, 0);
  EXPECT_EQ(FindComponentByName("GENERIC_ZENER", nullptr, false), nullptr) << "a demo's library edit is dropped";
  EXPECT_EQ(ReadFile(nomLib), nomLibBefore);
  ExpectEndedWhereItStarted("GENERIC_ZENER");
}

// File > IBIS to SPICE File reads the demo's buffer (chosen with Browse in the library
// folder): its component and pins are listed, the check finds nothing wrong, and the
// preview draws the output model's waveforms (into 50 ohm the output settles at
// 3.3 V x 50 / (25 + 50) = 2.2 V over 2 ns), then its pull-down and pull-up tables (the
// lines I = V / 20 ohm and I = -V / 25 ohm from -3.3 to 6.6 V: -0.264 A to 0.33 A).
TEST_F(ShippedDemosTest, TheIbisDemoReadsABufferAndShowsItsWaveformsAndTables) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<std::string> components;
  int pins = 0;
  std::string log;
  std::array<double, 4> waves{}, tables{};
  bool sawWaves = false, sawTables = false;
  ASSERT_TRUE(PlayShippedDemo(17840, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->windowTitle() != "IBIS to SPICE") return;
    auto* list = dynamic_cast<QListWidget*>(FindControl(modal, 1418));
    auto* pinList = dynamic_cast<QTreeWidget*>(FindControl(modal, 1386));
    IbisPreview* preview = nullptr;
    for (QWidget* child : modal->findChildren<QWidget*>())
      if (auto* p = dynamic_cast<IbisPreview*>(child)) preview = p;
    if (!list || !pinList || !preview || list->count() == 0) return;
    components.clear();
    for (int i = 0; i < list->count(); ++i) components.push_back(list->item(i)->text().toStdString());
    pins = pinList->topLevelItemCount();
    if (auto* text = dynamic_cast<QPlainTextEdit*>(FindControl(modal, 1393))) log = text->toPlainText().toStdString();
    auto* pulldown = dynamic_cast<QCheckBox*>(FindControl(modal, 1402));
    auto* pullup = dynamic_cast<QCheckBox*>(FindControl(modal, 1403));
    auto* rising = dynamic_cast<QCheckBox*>(FindControl(modal, 1404));
    if (!pulldown || !pullup || !rising) return;
    const std::array<double, 4> range{preview->xMin, preview->xMax, preview->yMin, preview->yMax};
    if (rising->isChecked() && !pulldown->isChecked()) waves = range, sawWaves = true;
    if (pulldown->isChecked() && pullup->isChecked()) {
      if (!sawTables) SaveDemoPicture(modal, "ibis_demo.png");
      tables = range, sawTables = true;
    }
  })) << "the demo did not end";
  EXPECT_EQ(components, std::vector<std::string>{"DemoBuf"});
  EXPECT_GE(pins, 1) << "the output pin is listed";
  EXPECT_NE(log.find("Errors  : 0"), std::string::npos) << log;
  EXPECT_EQ(log.find("File Failed"), std::string::npos) << log;
  ASSERT_TRUE(sawWaves) << "the waveforms were drawn first";
  EXPECT_DOUBLE_EQ(waves[0], 0);
  EXPECT_NEAR(waves[1], 2e-9, 1e-15);
  EXPECT_LE(waves[2], 0);
  EXPECT_GE(waves[3], 3.3 * 50 / (25 + 50));
  EXPECT_LT(waves[3], 3.3);
  ASSERT_TRUE(sawTables) << "then the pull-down and pull-up tables";
  EXPECT_LE(tables[2], -6.6 / 25);
  EXPECT_GE(tables[3], 6.6 / 20);
  EXPECT_GT(tables[2], 2 * -6.6 / 25);
  EXPECT_LT(tables[3], 2 * 6.6 / 20);
  ExpectEndedWhereItStarted("DemoBuf");
}

// A 50 ohm source (2 V, 1 V into a match) drives a 100 ohm line of 2.5 ns ended in
// 200 ohm. With theta = 2 pi f 2.5 ns the line's chain matrix is [cos, j Z0 sin; j sin /
// Z0, cos]: Zin = (ZL cos + j Z0 sin) / (cos + j ZL sin / Z0), V(A) = 2 Zin / (Zin + 50),
// V(LOAD) = V(A) / (cos + j Z0 sin / ZL), and V(A) - 1 is the reflection at the input.
TEST_F(ShippedDemosTest, TheRfDemoMatchesALoadWithAQuarterWaveLine) {
  ASSERT_TRUE(OpenUsersWork());
  std::vector<ShownCurve> load, reflection;
  ASSERT_TRUE(PlayShippedDemo(17838, [&] {
    if (CurrentAnalysis().g_analysisKind != 1) return;
    if (auto c = CompleteBranches(0, 201e6); !c.empty()) load = c;
    if (auto c = CompleteBranches(1, 201e6); !c.empty()) {
      if (reflection.empty() && !QApplication::activeModalWidget()) SaveDemoPicture(window->Frame(), "rf_demo.png");
      reflection = c;
    }
  })) << "the demo did not end";
  ASSERT_EQ(load.size(), 1u);
  ASSERT_EQ(reflection.size(), 1u);
  ASSERT_GE(load[0].x.size(), 201u) << "1 MHz steps";
  ASSERT_EQ(reflection[0].x.size(), load[0].x.size());
  using C = std::complex<double>;
  const double z0 = 100, zl = 200, rs = 50;
  for (std::size_t i = 0; i < load[0].x.size(); ++i) {
    const double f = load[0].x[i], theta = 2 * std::numbers::pi * f * 2.5e-9;
    const C j(0, 1);
    const C zin = (zl * std::cos(theta) + j * z0 * std::sin(theta)) / (std::cos(theta) + j * zl * std::sin(theta) / z0);
    const C va = 2.0 * zin / (zin + rs);
    const C vl = va / (std::cos(theta) + j * z0 * std::sin(theta) / zl);
    EXPECT_NEAR(load[0].y[i], std::abs(vl), 1e-3) << f << " Hz";
    EXPECT_NEAR(reflection[0].y[i], std::abs(va - 1.0), 1e-3) << f << " Hz";
  }
  // Next to the quarter wave (100 MHz) the line matches; next to the half wave (200 MHz)
  // it shows the load as it is.
  const auto at = [&](double f) {
    const auto nearest = std::min_element(load[0].x.begin(), load[0].x.end(),
                                          [f](double a, double b) { return std::abs(a - f) < std::abs(b - f); });
    EXPECT_NEAR(*nearest, f, 1e6);
    return static_cast<std::size_t>(nearest - load[0].x.begin());
  };
  EXPECT_LT(reflection[0].y[at(100e6)], 0.01);
  EXPECT_NEAR(load[0].y[at(100e6)], 2, 1e-3) << "the available 10 mW: 2 V across 200 ohm";
  EXPECT_NEAR(reflection[0].y[at(200e6)], 0.6, 5e-3);
  ExpectEndedWhereItStarted("the RF Demo");
}

}  // namespace
}  // namespace qv::test_ui
