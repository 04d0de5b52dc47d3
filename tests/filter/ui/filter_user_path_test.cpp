// The filter designer the way a user goes: Design > Active Filters, the Design page filled
// with clicks and typed keys, the Options page's tab clicked, "Circuit" or "Macro" chosen,
// OK; the circuit it places saved with File > Save As and run by the program from the
// command line (`quasivolt filter.cir /A`) with the analysis the designer set up. Every row
// it printed is the Butterworth response in closed form: the circuit's gain DB(V(OUT)) and
// the designer's ideal response DB(LP), DB(HP) or DB(BP), which reads the ".define" texts the
// designer placed. Nothing of the circuit, its rows or its texts is written by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "analysis/limits_fields.h"
#include "analysis/numeric_output.h"
#include "app/engine_startup.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/settings_file.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "core/document_list.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "filter/stage_writers.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "netlist/statements/text_node.h"
#include "platform/doc_frames.h"
#include "filter/ui/filter_sheet.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "tests/app/program_run.h"
#include "tests/app/scaled_value_table.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/filter/ui/designer_window.h"
#include "tests/filter/ui/filter_sheet_finder.h"
#include "tests/platform/qt_input.h"
#include "tests/platform/qt_test_support.h"
#include "filter/ui/plot_axis_ticks.h"
#include "core/number_text.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kLowPass = 0, kHighPass = 1, kBandpass = 2;

// The n-th order Butterworth magnitude in dB of each type (the bandpass's n is its
// low-pass prototype's order, its -3 dB width fc/q).
// The bandpass's q sets its band edges (1 -+ 0.5/q) times the centre: the response is the
// low-pass prototype moved to their geometric mean with their distance for its width.
double ButterworthDbOfType(int type, int n, double f, double fc, double q) {
  double x = f / fc;
  if (type == kHighPass) x = fc / f;
  if (type == kBandpass) {
    const double f1 = (1 - 0.5 / q) * fc, f2 = (1 + 0.5 / q) * fc, centre = std::sqrt(f1 * f2);
    x = centre / (f2 - f1) * (f / centre - centre / f);
  }
  return -10 * std::log10(1 + std::pow(std::fabs(x), 2 * n));
}

struct Design {
  const char* name;
  int type;
  double frequency;  // cutoff, or the bandpass's centre
  int order;
  double q;          // bandpass only
  const char* ideal; // the designer's ideal response row
  bool chebyshev = false;  // a 0.5 dB Chebyshev low-pass instead of a Butterworth response
  bool passive = false;    // Design > Passive Filters
};

// An odd-order Chebyshev low-pass of 0.5 dB ripple, 0 dB at DC:
// |H|^2 = 1 / (1 + e^2 Tn(f/fc)^2), e^2 = 10^(R/10) - 1.
double ChebyshevDb(int n, double f, double fc) {
  const double x = f / fc, e2 = std::pow(10, 0.05) - 1;
  const double t = x <= 1 ? std::cos(n * std::acos(x)) : std::cosh(n * std::acosh(x));
  return -10 * std::log10(1 + e2 * t * t);
}

double ResponseDb(const Design& d, double f) {
  return d.chebyshev ? ChebyshevDb(d.order, f, d.frequency) : ButterworthDbOfType(d.type, d.order, f, d.frequency, d.q);
}

class FilterUserPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::StartDesignerMainWindow(home.path()));
    window = MainWindow::Instance();
    Preferences().quitWarning = 0;
    window->Frame()->show();
  }
  void TearDown() override {
    EndMainWindow();
    ResetAllState();
  }

  static void Click(QWidget* page, int id) {
    QWidget* control = FindControl(page, id);
    ASSERT_NE(control, nullptr) << id;
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(6, control->height() / 2));
  }
  // Types into an edit and leaves it with Tab, as the user does.
  static void Type(QWidget* page, int id, const std::string& text) {
    auto* edit = FindControlAs<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr) << id;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_FALSE(edit->hasFocus()) << "Tab left the field " << id;
  }
  static void ClickTab(CFilterSheet& s, int page) {
    QTabBar* tabs = s.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    ASSERT_EQ(s.ActiveIndex(), page) << "the tab's page is shown";
  }
  static std::string Number(double value) { return FormatToString("%g", value); }

  // Design > Active Filters: the design entered, "Circuit" or "Macro" chosen, OK pressed.
  // A message box on the way is a failure, its text reported.
  // `choose` picks on the pages what the case wants besides the design, before OK.
  void DesignAndPlace(const Design& design, bool asMacro, bool live = false,
                      const std::function<void(CFilterSheet&)>& choose = {}) {
    bool done = false;
    // Message boxes are answered also while the pages are being filled; a failed step
    // leaves the sheet open, which is closed then to end the test.
    test::MessageBoxAnswerer boxes;
    QTimer failed;
    QObject::connect(&failed, &QTimer::timeout, [&] {
      if (done && HasFailure() && test::ShownFilterSheet()) test::ShownFilterSheet()->close();
    });
    failed.start(10);
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
      CFilterSheet* s = test::ShownFilterSheet();
      if (!s || !s->isVisible() || done) return;
      done = true;
      s->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(s)) << "the sheet has the keyboard";
      // The Options page's "Show" box as the case wants it: the live circuit or none.
      ClickTab(*s, 2);
      if (FindControlAs<QCheckBox>(s->options, 16456)->isChecked() != live) Click(s->options, 16456);
      ASSERT_EQ(s->Designer().showCircuit != 0, live);
      ClickTab(*s, 0);
      Click(s->design, 16200 + design.type);
      Click(s->design, design.chebyshev ? 16206 : 16205);
      Click(s->design, 16293);  // Mode 2
      if (design.chebyshev) Type(s->design, 16222, "0.5");
      const int orderField = design.type == kBandpass ? 16233 : 16223;
      Type(s->design, design.type == kBandpass ? 16231 : 16221, Number(design.frequency));
      if (design.type == kBandpass) Type(s->design, 16234, Number(design.q));
      // A macro's automatic name follows the design as typed, also when the design changes
      // after the Options page showed a name: the order is typed one less first, then the
      // Options page visited, then the order typed anew and OK pressed on the Design page.
      // (Two less for a passive Chebyshev design: an even order of it has no equal ends.)
      const int firstOrder = design.order - (!asMacro ? 0 : design.passive && design.chebyshev ? 2 : 1);
      Type(s->design, orderField, Number(firstOrder));
      ClickTab(*s, 2);
      Click(s->options, asMacro ? 16319 : 16318);
      if (asMacro) {
        const std::string name = FindControlAs<QLineEdit>(s->options, 16320)->text().toStdString();
        EXPECT_NE(name.find("_" + Number(design.frequency) + "_" + Number(firstOrder) + ".MAC"),
                  std::string::npos)
            << name;
        ClickTab(*s, 0);
        Type(s->design, orderField, Number(design.order));
      }
      if (choose) {
        ASSERT_NO_FATAL_FAILURE(choose(*s));
      }
      QPushButton* ok = nullptr;
      for (QPushButton* b : s->findChildren<QPushButton*>())
        if (b->text().remove('&') == "OK") ok = b;
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    timer->start(10);
    window->Command(design.passive ? cmd::kPassiveFilters : cmd::kActiveFilters);
    timer->stop();
    failed.stop();
    for (const std::string& text : boxes.texts) ADD_FAILURE() << "message: " << text;
    timer->deleteLater();
    ASSERT_TRUE(done) << "the sheet did not show";
    ASSERT_EQ(test::ShownFilterSheet(), nullptr) << "OK closed the sheet";
  }

  // The schematic the build left in front, saved with File > Save As as `name`.
  fs::path SaveFrontCircuit(CCirDoc& circuit, const std::string& name) {
    // Its window brought to the front, as a click on it does.
    CCirView* view = SchematicViewOf(&circuit);
    EXPECT_NE(view, nullptr) << "the placed circuit has a window";
    if (view) view->MaximizeAndActivate();
    QApplication::processEvents();
    const fs::path path = home.path() / name;
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"); shots && view)
      view->Area()->grab().save(QString(shots) + "/" + QString::fromStdString(fs::path(name).stem().string()) + ".png");
    test_ui::ChooseInFileDialog(path.string());
    window->Command(cmd::kFileSaveAs);
    EXPECT_TRUE(fs::exists(path)) << path;
    return path;
  }

  // The program's AC run of the saved circuit from the command line.
  void ExpectTheRunGivesTheResponse(const fs::path& path, const Design& d) {
    const test::ProgramRun run = test::RunProgram(path, "/A");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    EXPECT_EQ(run.messages.find("Error"), std::string::npos) << run.messages;
    ExpectTheRowsGiveTheResponse(run.output, d);
  }
  // Every row of the designer's numeric output is the closed form, the gain column and the
  // ideal response's; the rows cover the designer's frequency range.
  static void ExpectTheRowsGiveTheResponse(const std::string& output, const Design& d) {
    EXPECT_NE(output.find(std::string("DB(") + d.ideal + ")"), std::string::npos) << output;
    int compared = 0;
    double lowest = 1e300, highest = 0;
    for (const std::vector<double>& row : test::ScaledValueRows(output)) {
      if (row.size() != 3) continue;
      const double f = row[0], expected = ResponseDb(d, f);
      // The printed frequency has four digits: far in a skirt that alone moves the
      // closed form by a few hundredths of a dB.
      const double tolerance = 0.02 + 2e-3 * std::fabs(expected);
      EXPECT_NEAR(row[1], expected, tolerance) << "DB(V(OUT)) at " << f;
      EXPECT_NEAR(row[2], expected, tolerance) << "DB(" << d.ideal << ") at " << f;
      lowest = std::min(lowest, f);
      highest = std::max(highest, f);
      ++compared;
    }
    EXPECT_GT(compared, 50) << output;
    EXPECT_LT(lowest, d.frequency / 1.5) << output;
    EXPECT_GT(highest, d.frequency * 1.5) << output;
  }

  // Every schematic document open now.
  static std::vector<CCirDoc*> Schematics() {
    std::vector<CCirDoc*> found;
    for (CDoc* doc = g_documentList.head; doc; doc = doc->docNext)
      if (auto* c = dynamic_cast<CCirDoc*>(doc)) found.push_back(c);
    return found;
  }

  test::TempHome home;
  MainWindow* window = nullptr;
};

const Design kDesigns[] = {
    {"low-pass", kLowPass, 1000, 4, 0, "LP"},
    {"high-pass", kHighPass, 1000, 4, 0, "HP"},
    {"bandpass", kBandpass, 1000, 2, 2, "BP"},
};

// A 5th-order 0.5 dB Chebyshev low-pass, as Sallen-Key stages and as a passive ladder
// (whose gain row doubles the output behind the source and load divider).
const Design kChebyshevDesigns[] = {
    {"active Chebyshev", kLowPass, 1000, 5, 0, "LP", true, false},
    {"passive Chebyshev", kLowPass, 1000, 5, 0, "LP", true, true},
};

TEST_F(FilterUserPathTest, EachPlacedCircuitRunsItsOwnAnalysis) {
  std::vector<Design> designs(std::begin(kDesigns), std::end(kDesigns));
  designs.insert(designs.end(), std::begin(kChebyshevDesigns), std::end(kChebyshevDesigns));
  for (const Design& d : designs) {
    SCOPED_TRACE(d.name);
    const std::vector<CCirDoc*> before = Schematics();
    ASSERT_NO_FATAL_FAILURE(DesignAndPlace(d, false));
    CCirDoc* built = nullptr;
    for (CCirDoc* c : Schematics())
      if (std::find(before.begin(), before.end(), c) == before.end()) built = c;
    ASSERT_NE(built, nullptr) << "OK placed a circuit";
    const fs::path path = SaveFrontCircuit(*built, std::string("filter_") + d.ideal + (d.chebyshev ? "_cheb" : "") +
                                                       (d.passive ? "_passive" : "") + ".cir");
    ExpectTheRunGivesTheResponse(path, d);
  }
}

// A macro: the main circuit holds the macro's part, its sources and the describing texts,
// and no loose stage part (those live in the macro file, with their models); the main
// circuit runs to the design's response. A user's own resistor component, found before the
// program's library, does not go into the macro: its pins are not where the stage
// templates' wires end.
TEST_F(FilterUserPathTest, AMacroRunsFromItsMainCircuitWhateverTheUsersComponents) {
  static const char* const kCases[] = {"the program's components", "a user's resistor first", "the live circuit shown",
                                       "an active Chebyshev design", "a passive Chebyshev design"};
  for (const int step : {0, 1, 2, 3, 4}) {
    const bool userResistorFirst = step == 1, live = step == 2;
    SCOPED_TRACE(kCases[step]);
    if (userResistorFirst) {
      // A library of the user's, loaded before the program's: a resistor six steps long.
      ComponentLibraryFile mine;
      mine.stamp.path = (home.path() / "mine.cmp").string();
      for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
        for (const ComponentDefinition& c : library.definitions)
          if (c.name == "Resistor" && mine.definitions.empty()) mine.definitions.push_back(c);
      ASSERT_EQ(mine.definitions.size(), 1u);
      mine.definitions.front().name = "Long Resistor";
      mine.definitions.front().pins[1].x = 6;
      auto& libraries = ComponentLibraries().g_componentLibraries;
      libraries.insert(libraries.begin(), std::move(mine));
      FindComponentByType(0);  // a library came: what was found by type is looked up anew
    }
    const Design d = step < 3 ? kDesigns[0] : kChebyshevDesigns[step - 3];
    const std::vector<CCirDoc*> before = Schematics();
    ASSERT_NO_FATAL_FAILURE(DesignAndPlace(d, true, live));
    CCirDoc* main = nullptr;
    for (CCirDoc* c : Schematics()) {
      if (std::find(before.begin(), before.end(), c) != before.end()) continue;
      for (const CircuitElement& e : c->circuit.elements)
        if (e.kind == kElementPart && e.definition && e.definition->type == 22) main = c;
    }
    ASSERT_NE(main, nullptr) << "the main circuit holds the macro's part";
    // The macro is named after the design that was built.
    const std::string macro = std::string("L_") + (d.chebyshev ? "C" : "B") + "_S_1000_" + Number(d.order) + ".MAC";
    EXPECT_TRUE(fs::exists(home.path() / "library" / macro)) << macro;
    for (const CircuitElement& e : main->circuit.elements)
      if (e.kind == kElementPart && e.definition && e.definition->type == 22) {
        EXPECT_EQ(GetAttributeValue(&e, kAttrFile), macro);
      }
    std::set<std::string> models;
    for (const CircuitElement& e : main->circuit.elements)
      if (e.kind == kElementPart) models.insert(GetAttributeValue(&e, kAttrModel));
    EXPECT_EQ(models.count("RM1") + models.count("CM1") + models.count("IM1") + models.count("$IDEAL"), 0u)
        << "no stage part stands loose in the main circuit";
    // The design left two circuits: the main one and the macro's; no circuit of a live
    // update stands open besides them.
    int made = 0;
    for (CCirDoc* c : Schematics()) made += std::find(before.begin(), before.end(), c) == before.end();
    EXPECT_EQ(made, 2);
    const fs::path path = SaveFrontCircuit(*main, "macro_main_" + std::to_string(step) + ".cir");
    ExpectTheRunGivesTheResponse(path, d);
    for (CCirDoc* c : Schematics())
      if (std::find(before.begin(), before.end(), c) == before.end()) {
        c->SetDirty(0);
        CloseDocument(c);
      }
  }
}

// The choices of the Implementation and Options pages reach the run: a library opamp picked
// from the opamp list with the arrow keys stands in the circuit with no model line of its
// own, and the component value format chosen on the Options page (Scientific, 3 digits,
// typed) writes the values. The placed circuit runs in its window (Analysis > AC, Run) and,
// saved, from the command line, each time with the designer's own rows.
TEST_F(FilterUserPathTest, PickedOpampAndValueFormatReachTheWindowAndCommandLineRuns) {
  const fs::path library = home.path() / "library";
  std::ofstream(library / "NOM.LIB") << "* test library\n.MODEL GENERIC_D D(IS=1n)\n"
                                        ".MODEL FASTOP OPA(LEVEL=1 A=2E5 ROUTAC=.5m ROUTDC=1m)\n.LIB OPAMPS.LIB\n";
  std::ofstream(library / "OPAMPS.LIB") << ".MODEL SLOWOP OPA(LEVEL=1 A=1E5 ROUTAC=.5m ROUTDC=1m)\n";
  const Design d = kDesigns[0];
  std::string picked;
  const std::vector<CCirDoc*> before = Schematics();
  ASSERT_NO_FATAL_FAILURE(DesignAndPlace(d, false, false, [&](CFilterSheet& s) {
    ClickTab(s, 1);
    auto* opamps = FindControlAs<QComboBox>(s.activePage, 16291);
    ASSERT_NE(opamps, nullptr);
    for (int i = 0; i < opamps->count() && opamps->currentText() != "SLOWOP"; ++i) QTest::keyClick(opamps, Qt::Key_Down);
    picked = opamps->currentText().toStdString();
    ClickTab(s, 2);
    Click(s.options, 5807);  // Scientific
    auto* digits = FindControlAs<QSpinBox>(s.options, 5812);
    ASSERT_NE(digits, nullptr);
    QTest::mouseClick(digits, Qt::LeftButton);
    digits->selectAll();
    QTest::keyClicks(digits, "3");
    QTest::keyClick(digits, Qt::Key_Tab);
    EXPECT_EQ(digits->value(), 3);
  }));
  EXPECT_EQ(picked, "SLOWOP");
  CCirDoc* built = nullptr;
  for (CCirDoc* c : Schematics())
    if (std::find(before.begin(), before.end(), c) == before.end()) built = c;
  ASSERT_NE(built, nullptr) << "OK placed a circuit";
  const fs::path path = SaveFrontCircuit(*built, "picked.cir");
  const std::string text = test::ReadFileText(path);
  EXPECT_NE(text.find("SLOWOP"), std::string::npos);
  EXPECT_EQ(text.find("$IDEAL"), std::string::npos) << "no model line of the ideal opamp";
  EXPECT_EQ(text.find(".MODEL SLOWOP"), std::string::npos) << "the library defines it";
  const std::regex value(R"(ONV=[-0-9]+,[-0-9]+,VALUE,([0-9][^\r\n]*))");
  int values = 0;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), value); m != std::sregex_iterator(); ++m) {
    const std::string v = (*m)[1];
    if (v == "15") continue;  // the opamp supplies of the stage templates
    EXPECT_TRUE(std::regex_match(v, std::regex(R"(\d\.\d{3}E[-+]\d+)"))) << v;
    ++values;
  }
  EXPECT_GT(values, 4);

  // Analysis > AC, then Run, as from the menu: no message on the way.
  {
    test::MessageBoxAnswerer boxes;
    window->Command(cmd::kAc);
    window->Command(cmd::kRun);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  }
  ExpectTheRowsGiveTheResponse(test::ReadFileText(NumericOutputFileName(built->PathName(), kLimitsAc)), d);
  window->Command(cmd::kExitAnalysis);

  ExpectTheRunGivesTheResponse(path, d);
}

// The Bode window the user opens from the sheet: its axes carry a label at every grid
// line (the decades of the frequency, even steps of the gain), and a click puts a cursor on
// the curve whose gain it reads at that frequency; Right moves it a point, End to the end.
TEST_F(FilterUserPathTest, TheBodeWindowLabelsItsGridAndReadsTheGainAtItsCursor) {
  const Design d = kDesigns[0];
  ASSERT_NO_FATAL_FAILURE(DesignAndPlace(d, false, false, [&](CFilterSheet& s) {
    ClickTab(s, 0);
    QPushButton* bodeButton = test::SheetButton(s, kFilterBodeButton);
    ASSERT_NE(bodeButton, nullptr);
    test::ClickMouse(bodeButton, bodeButton->rect().center());
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return s.ResponseWindow(kFilterPlotBode) != nullptr; }, 60000));
    FilterResponseWindow* bode = s.ResponseWindow(kFilterPlotBode);
    FilterPlotWidget* plot = bode->Plot();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return plot->repaints > 0 && !plot->XLabels().empty(); }, 60000));
    const std::vector<double>& f = bode->Columns().frequency;
    const std::vector<double>& gain = bode->Columns().gainDb;
    ASSERT_GT(f.size(), 10u);
    // A label at every decade of the swept range, not only at its ends.
    std::vector<std::string> decades;
    for (int k = static_cast<int>(std::ceil(std::log10(f.front()))); std::pow(10.0, k) <= f.back() * (1 + 1e-9); ++k)
      decades.push_back(TickText(std::pow(10.0, k), 1));
    EXPECT_GE(decades.size(), 3u);
    EXPECT_EQ(plot->XLabels(), decades);
    // The gain's labels: evenly spaced values that hold the whole curve.
    ASSERT_FALSE(plot->YLabels().empty());
    const std::vector<std::string>& gainLabels = plot->YLabels().front();
    ASSERT_GE(gainLabels.size(), 3u);
    std::vector<double> values;
    for (const std::string& text : gainLabels) values.push_back(ParseNumber(text.c_str()));
    const double step = values[1] - values[0];
    EXPECT_GT(step, 0);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_NEAR(values[i] - values[i - 1], step, 1e-9 * step);
    EXPECT_LE(values.front(), *std::min_element(gain.begin(), gain.end()));
    EXPECT_GE(values.back(), *std::max_element(gain.begin(), gain.end()));
    // A click at 1 kHz: the cursor on the nearest point, its gain the closed form's -3 dB.
    EXPECT_TRUE(std::isnan(plot->CursorX()));
    test::ClickMouse(plot, QPoint(static_cast<int>(std::lround(plot->XPixel(1000))), plot->height() / 3));
    ASSERT_FALSE(std::isnan(plot->CursorX()));
    const auto at = std::find(f.begin(), f.end(), plot->CursorX());
    ASSERT_NE(at, f.end()) << "the cursor is on a point";
    EXPECT_LT(std::abs(std::log10(plot->CursorX() / 1000)), 2 * std::log10(f[1] / f[0]));
    EXPECT_NEAR(plot->CursorValue(0), ResponseDb(d, plot->CursorX()), 0.01);
    EXPECT_NEAR(plot->CursorValue(0), -3.0103, 0.1);
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) bode->grab().save(QString(shots) + "/filter_bode_cursor.png");
    test::FocusForInput(plot);
    test::PressKey(plot, Qt::Key_Right);
    EXPECT_EQ(plot->CursorX(), *(at + 1));
    test::PressKey(plot, Qt::Key_End);
    EXPECT_EQ(plot->CursorX(), f.back());
    EXPECT_NEAR(plot->CursorValue(0), gain.back(), 1e-9 * std::abs(gain.back()));
    bode->close();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
  }));
}

}  // namespace
}  // namespace qv
