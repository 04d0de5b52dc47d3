// The filter designer's sheet inside the program's main window on Qt's offscreen
// platform: Design > Active Filters, a 4th-order Butterworth low-pass at 1 kHz entered on
// the Design page, its Bode, step and impulse windows against the closed form, a change of
// the order replotted at once, and OK building a circuit that the program simulates to the
// same response.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "analysis/limits_data.h"
#include "platform/doc_frames.h"
#include "analysis/numeric_output.h"
#include "app/engine_startup.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/settings_file.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/cir_doc.h"
#include "circuit/attribute_ops.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "filter/design_entry.h"
#include "filter/filter_documents.h"
#include "filter/part_values.h"
#include "editor/ui/schematic_view.h"
#include "filter/ui/filter_sheet.h"
#include "tests/filter/ui/filter_sheet_finder.h"
#include "tests/platform/qt_test_support.h"
#include "plot/g2d_doc.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "tests/app/program_run.h"
#include "tests/filter/measure_ac.h"
#include "tests/filter/ui/butterworth_truth.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string MessageBoxText(QWidget* box) {
  std::string text;
  for (QLabel* label : box->findChildren<QLabel*>()) text += label->text().toStdString() + " ";
  return text;
}

// Runs `act` once on the designer's sheet as soon as its modal loop shows it.
void OnceTheSheetRuns(QObject* owner, std::function<void(CFilterSheet&)> act) {
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    CFilterSheet* s = test::ShownFilterSheet();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != s) {
      // A message box in the way is a failure of its own: its text is reported.
      ADD_FAILURE() << "unexpected window: " << modal->windowTitle().toStdString() << " "
                    << MessageBoxText(modal);
      modal->close();
      return;
    }
    if (!s || !s->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*s);
  });
  timer->start(10);
}

class FilterSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);  // the stage templates
    window = MainWindow::Instance();
    Preferences().quitWarning = 0;
  }
  void TearDown() override {
    sheet.reset();
    EndMainWindow();
    ResetAllState();
  }
  // The active sheet shown (not modal), with the live circuit off so that the tests see
  // the design alone.
  CFilterSheet& OpenSheet(bool active = true) {
    sheet = std::make_unique<CFilterSheet>(active, window->Frame());
    sheet->Designer().showCircuit = 0;
    sheet->show();
    return *sheet;
  }
  // Design > Active Filters: the 4th-order Butterworth low-pass built as a circuit by OK.
  void DesignButterworth4AsACircuit() {
    OnceTheSheetRuns(window, [this](CFilterSheet& s) {
      s.Designer().showCircuit = 0;
      EnterButterworth4(s);
      s.SetActivePage(2);
      FindControlAs<QRadioButton>(s.options, 16318)->click();  // as a circuit
      s.OKAllPages();
    });
    window->Command(cmd::kActiveFilters);
  }
  // The built circuit is the top document: its AC over 100 Hz to 10 kHz, run by the
  // program from the saved file, is the 4th-order Butterworth response within 0.01 dB.
  void ExpectTheBuiltCircuitSimulatesToTheResponse(const fs::path& path) {
    CCirDoc* circuit = nullptr;
    for (CDoc* doc = g_documentList.head; doc; doc = doc->docNext)
      if (auto* c = dynamic_cast<CCirDoc*>(doc)) circuit = c;
    ASSERT_NE(circuit, nullptr);
    EXPECT_NE(SchematicViewOf(circuit), nullptr) << "the built circuit is shown in a schematic window";
    ASSERT_NO_FATAL_FAILURE(test::MeasureAc(*circuit, "DB(V(OUT))"));
    ASSERT_EQ(SaveCircuitFileCurrent(*circuit, path.string()), kMsgOk);
    const test::ProgramRun run = test::RunProgram(path, "/A");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    int compared = 0;
    for (const auto& r : test::ValueTableRows(run.output)) {
      if (r.size() != 2 || r[0] < 99 || r[0] > 10001) continue;
      EXPECT_NEAR(r[1], test::ButterworthDb(4, r[0], 1000), 0.01) << r[0];
      ++compared;
    }
    EXPECT_EQ(compared, 21) << run.output;
  }
  // Types a value into an edit of the page and leaves it, as the user does.
  static void Type(QWidget* page, int id, const char* text) {
    auto* edit = FindControlAs<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
  }
  // The 4th-order Butterworth low-pass at 1 kHz, in Mode 2.
  void EnterButterworth4(CFilterSheet& s) {
    FindControlAs<QRadioButton>(s.design, 16200)->click();
    FindControlAs<QRadioButton>(s.design, 16205)->click();
    FindControlAs<QRadioButton>(s.design, 16293)->click();
    Type(s.design, 16221, "1k");
    Type(s.design, 16223, "4");
  }

  test::TempHome home;
  MainWindow* window = nullptr;
  std::unique_ptr<CFilterSheet> sheet;
};

TEST_F(FilterSheetTest, DesignMenuOpensTheSheetsUnlessAnAnalysisIsActive) {
  for (int id : {cmd::kActiveFilters, cmd::kPassiveFilters}) {
    SCOPED_TRACE(id);
    window->OnIdle();
    EXPECT_TRUE(window->Action(id)->isEnabled());
    std::string caption;
    OnceTheSheetRuns(window, [&](CFilterSheet& s) {
      caption = s.windowTitle().toStdString();
      s.CancelAllPages();
    });
    window->Command(id);
    EXPECT_EQ(caption, id == cmd::kActiveFilters ? "Active Filter Designer" : "Passive Filter Designer");
    EXPECT_EQ(test::ShownFilterSheet(), nullptr);
  }
  CurrentAnalysis().g_analysisKind = 1;
  window->OnIdle();
  EXPECT_FALSE(window->Action(cmd::kActiveFilters)->isEnabled());
  bool opened = false, looked = false;
  QTimer::singleShot(0, [&] {
    opened = test::ShownFilterSheet() != nullptr;
    looked = true;
  });
  window->Command(cmd::kActiveFilters);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return looked; }, 60000));
  EXPECT_FALSE(opened);
  CurrentAnalysis().g_analysisKind = kNoAnalysis;
}

TEST_F(FilterSheetTest, BodeWindowShowsTheDesignedResponse) {
  CFilterSheet& s = OpenSheet();
  EnterButterworth4(s);
  CFilterDesigner& d = s.Designer();
  EXPECT_EQ(d.designOrder, 4);
  EXPECT_EQ(FindControlAs<QLabel>(s.design, 16210)->text(), "4") << "the Butterworth order read-out";
  d.plotPhase = d.plotGroupDelay = 1;
  d.separatePlots = 1;
  FilterResponseWindow* bode = s.OpenResponseWindow(kFilterPlotBode);
  ASSERT_NE(bode, nullptr);
  EXPECT_EQ(bode->windowTitle(), "Bode Plot");
  const FilterResponseColumns& c = bode->Columns();
  ASSERT_EQ(c.frequency.size(), 500u);
  const double ratio = c.frequency[1] / c.frequency[0];
  for (std::size_t i = 0; i < c.frequency.size(); ++i) {
    const double f = c.frequency[i];
    if (i > 0) {
      ASSERT_NEAR(f / c.frequency[i - 1], ratio, 1e-9 * ratio);
    }
    EXPECT_NEAR(c.gainDb[i], test::ButterworthDb(4, f, 1000), 2e-3 + 1e-4 * std::abs(c.gainDb[i])) << f;
    if (i == 0) continue;
    EXPECT_NEAR(c.phaseDeg[i], test::ButterworthPhaseDeg(4, f, 1000), 0.02) << f;
    // The delay is a difference quotient over one step: compare at the step's middle.
    const double mid = std::sqrt(f * c.frequency[i - 1]);
    EXPECT_NEAR(c.delay[i], test::ButterworthDelay(4, mid, 1000), 2e-3 * test::ButterworthDelay(4, 0, 1000)) << f;
  }
  // The phase runs on past -180 degrees instead of jumping back.
  EXPECT_LT(c.phaseDeg.back(), -300);
  // The plotted curves are the columns: gain from point 0, phase and delay from point 1,
  // each in a plot of its own.
  const auto& curves = bode->Plot()->Curves();
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[0].name, "Gain (dB)");
  EXPECT_EQ(curves[0].y, c.gainDb);
  EXPECT_EQ(curves[1].y, std::vector<double>(c.phaseDeg.begin() + 1, c.phaseDeg.end()));
  EXPECT_EQ(curves[2].y, std::vector<double>(c.delay.begin() + 1, c.delay.end()));
  EXPECT_EQ(curves[2].group, 3);
  // A second press brings the same window to the top.
  EXPECT_EQ(s.OpenResponseWindow(kFilterPlotBode), bode);
}

TEST_F(FilterSheetTest, StepAndImpulseWindowsShowTheTimeResponse) {
  CFilterSheet& s = OpenSheet();
  EnterButterworth4(s);
  test::SheetButton(s, kFilterStepButton)->click();
  FilterResponseWindow* step = s.ResponseWindow(kFilterPlotStep);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->windowTitle(), "Step Response Plot");
  const FilterTimeColumns& t = step->TimeColumns();
  ASSERT_EQ(t.time.size(), 500u);
  EXPECT_DOUBLE_EQ(t.time.back(), 10e-3);
  for (std::size_t i = 0; i < t.time.size(); ++i)
    EXPECT_NEAR(t.value[i], test::ButterworthStep(4, t.time[i], 1000), 2e-4) << t.time[i];
  EXPECT_EQ(step->Plot()->Curves().at(0).y, t.value);
  // The impulse response is the step response's slope.
  test::SheetButton(s, kFilterImpulseButton)->click();
  FilterResponseWindow* impulse = s.ResponseWindow(kFilterPlotImpulse);
  ASSERT_NE(impulse, nullptr);
  const FilterTimeColumns& h = impulse->TimeColumns();
  ASSERT_EQ(h.time.size(), t.time.size());
  const double dt = 1e-7;
  for (std::size_t i = 1; i < h.time.size(); i += 7) {
    const double slope =
        (test::ButterworthStep(4, h.time[i] + dt, 1000) - test::ButterworthStep(4, h.time[i] - dt, 1000)) / (2 * dt);
    EXPECT_NEAR(h.value[i], slope, 2.0) << h.time[i];  // slopes reach about 5000 per second
  }
}

TEST_F(FilterSheetTest, ChangingTheOrderOrRippleReplotsAtOnce) {
  CFilterSheet& s = OpenSheet();
  EnterButterworth4(s);
  FilterResponseWindow* bode = s.OpenResponseWindow(kFilterPlotBode);
  QApplication::processEvents();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<double(double)> expected;  // gain in dB at f
  };
  const Step steps[] = {
      {"order 6", [&] { Type(s.design, 16223, "6"); }, [](double f) { return test::ButterworthDb(6, f, 1000); }},
      {"Chebyshev 0.5 dB",
       [&] {
         FindControlAs<QRadioButton>(s.design, 16206)->click();
         Type(s.design, 16222, "0.5");
       },
       [](double f) {
         // |H|^2 = (1 + e^2) / (1 + e^2 T6(f/fc)^2), e^2 = 10^(R/10) - 1: the even order's
         // ripple runs from 0 dB at DC up to +R, as the designer scales it.
         const double x = f / 1000, e2 = std::pow(10, 0.05) - 1;
         const double t = x <= 1 ? std::cos(6 * std::acos(x)) : std::cosh(6 * std::acosh(x));
         return 10 * std::log10((1 + e2) / (1 + e2 * t * t));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = bode->Plot()->repaints;
    step.act();
    QApplication::processEvents();
    EXPECT_EQ(bode->Plot()->repaints, before + 1) << "one redraw";
    const FilterResponseColumns& c = bode->Columns();
    const auto& gain = bode->Plot()->Curves().at(0).y;
    ASSERT_EQ(gain.size(), c.frequency.size());
    for (std::size_t i = 0; i < gain.size(); i += 5)
      EXPECT_NEAR(gain[i], step.expected(c.frequency[i]), 5e-3 + 1e-4 * std::abs(gain[i])) << c.frequency[i];
  }
}

TEST_F(FilterSheetTest, PagesShowTheDesignAndRefuseBadValues) {
  CFilterSheet& s = OpenSheet();
  CFilterDesigner& d = s.Designer();
  // Mode 1 low-pass: a bad attenuation is refused, a scale suffix is read.
  FindControlAs<QRadioButton>(s.design, 16292)->click();
  Type(s.design, 16243, "-1");
  EXPECT_EQ(FindControlAs<QLineEdit>(s.design, 16243)->text(), "20");
  Type(s.design, 16244, "8k");
  Type(s.design, 16242, "2k");
  EXPECT_EQ(d.spec.lowPassMode1.passband, 2000);
  // The type's picture sketches Mode 1's tolerance scheme; Mode 2 has none to sketch and
  // leaves the place bare (an empty grey box stood there).
  const auto colours = [&] {
    const QImage image = FindControl(s.design, 16199)->grab().toImage();
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return seen;
  };
  EXPECT_GT(colours().size(), 2u) << "the Mode 1 sketch";
  FindControlAs<QRadioButton>(s.design, 16293)->click();
  const std::set<QRgb> bare = colours();
  EXPECT_EQ(bare.size(), 1u);
  // On the page, the picture's place looks like the page around it.
  const QImage page = s.design->grab().toImage();
  QWidget* sketch = FindControl(s.design, 16199);
  const QRect place(sketch->mapTo(s.design, QPoint(0, 0)), sketch->size());
  const QRgb around = page.pixel(place.topLeft() - QPoint(2, 0));
  int differing = 0;
  for (int y = place.top(); y <= place.bottom(); ++y)
    for (int x = place.left(); x <= place.right(); ++x) differing += page.pixel(x, y) != around;
  EXPECT_EQ(differing, 0) << "pixels of an empty picture in Mode 2";
  FindControlAs<QRadioButton>(s.design, 16292)->click();
  // Delay: Mode 2, Bessel enabled, Elliptic not.
  FindControlAs<QRadioButton>(s.design, 16208)->click();
  FindControlAs<QRadioButton>(s.design, 16204)->click();
  EXPECT_TRUE(FindControlAs<QRadioButton>(s.design, 16293)->isChecked());
  EXPECT_FALSE(FindControlAs<QRadioButton>(s.design, 16292)->isEnabled());
  EXPECT_TRUE(FindControlAs<QRadioButton>(s.design, 16207)->isEnabled());
  EXPECT_TRUE(FindControlAs<QRadioButton>(s.design, 16205)->isChecked()) << "Elliptic became Butterworth";
  // An odd low-pass lists its first-order stage with "." for Q0 and FN.
  FindControlAs<QRadioButton>(s.design, 16200)->click();
  FindControlAs<QRadioButton>(s.design, 16293)->click();
  Type(s.design, 16223, "5");
  FilterStageList* list = s.design->stageList;
  ASSERT_EQ(list->rowCount(), 3);
  // Every column is in view and every number in it whole: "Stage" as wide as its title,
  // the numeric columns as their widest number with the rest shared (the 16 digits of a
  // Q0 were cut to "1.306562..." in a column as narrow as the one of ".").
  QCoreApplication::processEvents();
  int columnsWidth = 0;
  for (int c = 0; c < list->columnCount(); ++c) columnsWidth += list->columnWidth(c);
  EXPECT_LE(columnsWidth, list->viewport()->width());
  EXPECT_GT(list->item(0, 2)->text().size(), 12) << "a Q0 of many digits";
  for (int row = 0; row < list->rowCount(); ++row)
    for (int c = 0; c < list->columnCount(); ++c)
      EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(list->item(row, c)->text()) + 6)
          << list->item(row, c)->text().toStdString() << " cut in column " << c;
  EXPECT_EQ(list->item(2, 2)->text(), ".");
  EXPECT_EQ(list->item(2, 3)->text(), ".");
  EXPECT_FALSE(list->IsCellEditable(0, 0));
  EXPECT_TRUE(list->IsCellEditable(1, 0));
  // The swap menu of stage 1's Q0 offers stage 2 only, its F0 stages 2 and 3.
  EXPECT_EQ(list->SwapCandidates(2, 0), std::vector<int>({1}));
  EXPECT_EQ(list->SwapCandidates(1, 0), std::vector<int>({1, 2}));
  // Typing "1k" into an F0 cell stores 1000.
  list->item(0, 1)->setText("1k");
  // (the recalculation runs the stage through the design again: equal to rounding)
  EXPECT_NEAR(d.stageF0[0], 1000, 1e-9);
  EXPECT_NEAR(list->item(0, 1)->text().toDouble(), 1000, 1e-9);
  // The Implementation page lists the stages with their circuits; the Options page's
  // name is built from the filter requirements.
  s.SetActivePage(1);
  ASSERT_NE(s.activePage, nullptr);
  EXPECT_EQ(s.activePage->stageList->rowCount(), 3);
  EXPECT_EQ(s.activePage->stageList->item(0, 1)->text(), "Sallen-Key");
  s.activePage->ChooseCircuit(1, kCircuitMfb);
  EXPECT_EQ(s.activePage->stageList->item(2, 1)->text(), "MFB") << "same circuit for each stage";
  s.SetActivePage(2);
  EXPECT_EQ(d.macroName.substr(d.macroName.find_last_of("/\\") + 1), "L_B_M_1000_5.MAC");
}

// The design's circuit, as OK builds it, run by the program: the AC response is the
// closed form within 0.01 dB.
TEST_F(FilterSheetTest, OkBuildsACircuitThatSimulatesToTheResponse) {
  DesignButterworth4AsACircuit();
  ExpectTheBuiltCircuitSimulatesToTheResponse(home.path() / "butterworth4.cir");
}

// The opamp list of the Implementation page: the designer's ideal opamp, then the opamp
// models of the model libraries (NOM.LIB and a library it names), no other kind of model.
// A picked library opamp goes into the built circuit without a model line of its own, and
// the program's run finds it in the library.
TEST_F(FilterSheetTest, TheOpampListOffersTheLibrariesOpampsAndAPickedOneReachesTheRun) {
  const fs::path library = home.path() / "library";
  fs::create_directories(library);
  std::ofstream(library / "NOM.LIB") << "* test library\n.MODEL GENERIC_D D(IS=1n)\n"
                                        ".MODEL FASTOP OPA(LEVEL=1 A=2E5 ROUTAC=.5m ROUTDC=1m)\n.LIB OPAMPS.LIB\n";
  std::ofstream(library / "OPAMPS.LIB") << ".MODEL SLOWOP OPA(LEVEL=1 A=1E5 ROUTAC=.5m ROUTDC=1m)\n";
  Paths().userPaths[kPathLibrary] = library.string() + "/";
  ASSERT_EQ(SaveSettings(), kMsgOk);  // the program run below reads the library path from them
  std::vector<std::string> listed;
  OnceTheSheetRuns(window, [&](CFilterSheet& s) {
    s.Designer().showCircuit = 0;
    EnterButterworth4(s);
    s.SetActivePage(1);
    auto* opamps = FindControlAs<QComboBox>(s.activePage, 16291);
    if (!opamps) {
      ADD_FAILURE() << "no opamp list";
    } else {
      for (int i = 0; i < opamps->count(); ++i) listed.push_back(opamps->itemText(i).toStdString());
      opamps->setCurrentText("SLOWOP");
    }
    s.SetActivePage(2);
    FindControlAs<QRadioButton>(s.options, 16318)->click();  // as a circuit
    s.OKAllPages();
  });
  window->Command(cmd::kActiveFilters);
  EXPECT_EQ(listed, (std::vector<std::string>{"$IDEAL", "FASTOP", "SLOWOP"}));
  const fs::path path = home.path() / "library_opamp.cir";
  ExpectTheBuiltCircuitSimulatesToTheResponse(path);
  const std::string text = test::ReadFileText(path);
  EXPECT_NE(text.find("SLOWOP"), std::string::npos);
  EXPECT_EQ(text.find("$IDEAL"), std::string::npos) << "no model line of the ideal opamp";
  EXPECT_EQ(text.find(".MODEL SLOWOP"), std::string::npos) << "the library defines it";
}

// The part value selectors of the Implementation page: clearing Exact without a file
// asks for one ("Open Resistor", the resistor files' filter); the chosen E12 file rounds
// the values; Cancel on a later Browse keeps it; Exact set again stops the rounding.
TEST_F(FilterSheetTest, AChosenValueFileRoundsAndCancelKeepsIt) {
  CFilterSheet& s = OpenSheet();
  s.SetActivePage(1);
  ASSERT_NE(s.activePage, nullptr);
  PartValueSelector& r = s.Designer().resistorValues;
  ASSERT_EQ(r.exact, 1);
  r.filePath.clear();
  const std::string e12 = fs::weakly_canonical(test::ProgramDataFile("E12.res")).string();
  // The dialog runs its own loop: a timer of that loop answers it.
  std::vector<std::string> seen;
  auto answer = [&](bool choose) {
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, [timer, choose, e12, &seen] {
      auto* dialog = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      timer->stop();
      timer->deleteLater();
      seen = {dialog->windowTitle().toStdString(), dialog->nameFilters().value(0).toStdString()};
      if (!choose) return dialog->reject();
      dialog->selectFile(QString::fromStdString(e12));
      static_cast<QDialog*>(dialog)->accept();
    });
    timer->start(10);
  };
  answer(true);
  FindControlAs<QCheckBox>(s.activePage, 16297)->click();
  EXPECT_EQ(seen, (std::vector<std::string>{"Open Resistor", "Resistor values (*.res *.RES)"}));
  EXPECT_EQ(r.exact, 0);
  EXPECT_EQ(r.filePath, e12);
  EXPECT_EQ(r.tolerance, "10%");
  EXPECT_EQ(r.RoundToPartValue(1234), 1200);
  EXPECT_FALSE(FindControlAs<QCheckBox>(s.activePage, 16297)->isChecked());
  EXPECT_EQ(FindControlAs<QLabel>(s.activePage, 16298)->text(), "E12.res");
  answer(false);
  FindControlAs<QPushButton>(s.activePage, 16299)->click();
  EXPECT_EQ(r.filePath, e12) << "Cancel keeps the file";
  EXPECT_EQ(r.exact, 0);
  FindControlAs<QCheckBox>(s.activePage, 16297)->click();
  EXPECT_EQ(r.exact, 1);
  EXPECT_EQ(r.RoundToPartValue(1234), 1234);
}

// The Options page's number formats: the component value format chosen there (Scientific,
// 3 digits) is the format of the values in the built circuit; the page shows a format
// the record holds.
TEST_F(FilterSheetTest, TheComponentValueFormatOfTheOptionsPageWritesTheValues) {
  std::string shownKind;
  int shownDigits = -1;
  OnceTheSheetRuns(window, [&](CFilterSheet& s) {
    s.Designer().showCircuit = 0;
    EnterButterworth4(s);
    s.Designer().polynomialFormat.SetSpec("7F");
    s.SetActivePage(2);
    s.options->ShowValues();
    if (FindControlAs<QRadioButton>(s.options, 5803)->isChecked()) shownKind = "Decimal";
    shownDigits = FindControlAs<QSpinBox>(s.options, 5806)->value();
    FindControlAs<QRadioButton>(s.options, 5807)->click();
    auto* digits = FindControlAs<QSpinBox>(s.options, 5812);
    digits->setValue(3);
    emit digits->editingFinished();
    EXPECT_STREQ(s.Designer().componentFormat.specifier, "3E");
    FindControlAs<QRadioButton>(s.options, 16318)->click();  // as a circuit
    s.OKAllPages();
  });
  window->Command(cmd::kActiveFilters);
  EXPECT_EQ(shownKind, "Decimal");
  EXPECT_EQ(shownDigits, 7);
  const fs::path path = home.path() / "formatted.cir";
  ExpectTheBuiltCircuitSimulatesToTheResponse(path);
  // Every resistor and capacitor value has three decimals and an exponent.
  const std::string text = test::ReadFileText(path);
  const std::regex value(R"(ONV=[-0-9]+,[-0-9]+,VALUE,([^\r\n]*))");
  int values = 0;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), value); m != std::sregex_iterator(); ++m) {
    const std::string v = (*m)[1];
    if (v.find_first_of("0123456789") != 0) continue;  // not a number (a model or source text)
    if (v == "15") continue;                           // the opamp supplies of the templates
    EXPECT_TRUE(std::regex_match(v, std::regex(R"(\d\.\d{3}E[-+]\d+)"))) << v;
    ++values;
  }
  EXPECT_GT(values, 4) << text.substr(0, 2000);
}

// The live circuit: with Show on, each change of the design rebuilds the circuit in one
// open schematic, which follows the order (two opamps for 4th order, three for 6th).
TEST_F(FilterSheetTest, TheShownCircuitFollowsTheDesign) {
  CFilterSheet& s = OpenSheet();
  EnterButterworth4(s);
  s.SetActivePage(2);
  FindControlAs<QCheckBox>(s.options, 16456)->click();
  ASSERT_EQ(s.Designer().showCircuit, 1);
  auto opamps = [&] {
    auto* live = dynamic_cast<CCirDoc*>(s.Designer().openedDocument);
    if (!live || !IsOpenDocument(static_cast<const CCTDoc*>(live))) return -1;
    int count = 0;
    for (const CircuitElement& e : live->circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrModel) == "$IDEAL") ++count;
    return count;
  };
  EXPECT_EQ(opamps(), 2);
  // Kept as the pointer the designer holds: after Show off it only names a closed document.
  const CCTDoc* first = s.Designer().openedDocument;
  EXPECT_NE(SchematicViewOf(s.Designer().openedDocument), nullptr) << "the live circuit is shown in a window";
  s.SetActivePage(0);
  Type(s.design, 16223, "6");
  EXPECT_EQ(opamps(), 3);
  EXPECT_EQ(s.Designer().openedDocument, first) << "the same schematic, rebuilt";
  s.SetActivePage(2);
  FindControlAs<QCheckBox>(s.options, 16456)->click();
  EXPECT_EQ(s.Designer().openedDocument, nullptr) << "Show off closes it";
  EXPECT_FALSE(IsOpenDocument(first));
}

// The built circuit runs in its window as a user runs it: Analysis > AC, Run, with no
// message on the way and the design's response in the numeric output.
TEST_F(FilterSheetTest, TheBuiltCircuitRunsFromItsWindow) {
  DesignButterworth4AsACircuit();
  CCirView* front = dynamic_cast<CCirView*>(GetTopDocumentView());
  ASSERT_NE(front, nullptr);
  CCirDoc& circuit = front->Doc();
  std::vector<std::string> messages;
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      messages.push_back(MessageBoxText(modal));
      modal->close();
    }
  });
  boxes.start(20);
  window->Command(cmd::kAc);
  ASSERT_NO_FATAL_FAILURE(test::MeasureAc(circuit, "DB(V(OUT))"));
  window->Command(cmd::kRun);
  boxes.stop();
  EXPECT_TRUE(messages.empty()) << messages.front();
  const std::string table = test::ReadFileText(NumericOutputFileName(circuit.PathName(), kLimitsAc));
  int compared = 0;
  for (const auto& r : test::ValueTableRows(table)) {
    if (r.size() != 2 || r[0] < 99 || r[0] > 10001) continue;
    EXPECT_NEAR(r[1], test::ButterworthDb(4, r[0], 1000), 0.01) << r[0];
    ++compared;
  }
  EXPECT_EQ(compared, 21) << table;
  window->Command(cmd::kExitAnalysis);
}

}  // namespace
}  // namespace qv
