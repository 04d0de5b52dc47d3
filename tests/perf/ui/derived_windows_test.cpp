// The derived windows through the program: a stepped RC run measured by a performance
// window, a Monte Carlo run shown as a histogram against a stored numpy reference and the
// statistics report, and the FFT window of a square wave. Each window is added by its
// menu command and set up in its Properties sheet as the user does.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "perf/ui/derived_documents.h"
#include "perf/ui/performance_numeric_output.h"
#include "perf/ui/derived_plot_view.h"
#include "perf/ui/histogram_view.h"
#include "perf/ui/surface_view.h"
#include "plot/ui/goto_performance_dialog.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_object_dialogs.h"
#include <QFileDialog>

#include "analysis/numeric_output.h"
#include "core/number_eval.h"
#include "perf/monte_carlo_failures.h"
#include "plot/monte_carlo_options.h"
#include "tests/app/program_run.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

constexpr double kPi = 3.14159265358979323846;

void Click(QWidget* dialog, int id) { test::ClickControl(dialog, id); }
void TypeText(QWidget* dialog, int id, const char* text) { test::TypeIntoControl(dialog, id, text); }

std::vector<double> ReadNumbers(const fs::path& path) {
  std::ifstream in(path);
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

class DerivedWindowsTest : public PlotWindowTest {
 protected:
  // Adds the window of the command, its Properties sheet set up by `setUp` and closed with OK.
  template <class Doc>
  Doc* AddWindow(int command, const std::function<void(QWidget*)>& setUp) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      EXPECT_EQ(dialog->windowTitle(), "Properties");
      setUp(dialog);
      Click(dialog, kIdOk);
    });
    window->OnIdle();
    EXPECT_TRUE(window->Action(command)->isEnabled()) << command;
    window->Command(command);
    EXPECT_TRUE(shown);
    QApplication::processEvents();
    const int kind = command == 14570   ? kWindowPerformance
                     : command == 14650 ? kWindowFft
                     : command == 14600 ? kWindowGraph3D
                                        : kWindowHistogram;
    const auto windows = DerivedWindowsOfKind(kind);
    return windows.empty() ? nullptr : dynamic_cast<Doc*>(windows.back());
  }
  void SaveWindowPicture(const QImage& picture, const char* name) {
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      picture.save(QString::fromStdString((fs::path(folder) / name).string()));
  }
  // The pixels of a picture that differ from its corner's colour.
  static int DrawnPixels(const QImage& picture) {
    const QRgb background = picture.pixel(picture.width() / 2, 2);
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) != background;
    return n;
  }
};

constexpr const char* kSteppedRc =
    "RC charged by a step, R stepped\r\n"
    "V1 IN 0 PULSE(0 1 0 1n 1n 1 2)\r\n"
    "R1 IN OUT 1k\r\n"
    "C1 OUT 0 1u\r\n"
    ".TRAN 10u 60m 0 10u\r\n"
    ".STEP R1 LIST 1k 2k 3k 4k 5k 6k 7k 8k 9k 10k\r\n"
    ".PLOT TRAN V(OUT)\r\n"
    ".END\r\n";

TEST_F(DerivedWindowsTest, PerformanceWindowPlotsTheRiseTimeOfEverySteppedResistor) {
  ASSERT_TRUE(OpenText("rc.ckt", kSteppedRc));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 10);
  // "Get" chooses the call in the performance function sheet: the function, the curve,
  // the condition and the parameters as typed.
  bool chosen = false;
  auto* doc = AddWindow<PerformanceDoc>(14570, [&chosen](QWidget* dialog) {
    test::WhenModalShows([&chosen](QWidget* sheet) {
      chosen = true;
      EXPECT_EQ(sheet->windowTitle(), "Get Performance Function");
      auto* function = dynamic_cast<QComboBox*>(FindControl(sheet, kControlPerformanceFunction));
      ASSERT_TRUE(function);
      function->setCurrentIndex(function->findText("Rise_Time"));
      EXPECT_EQ(dynamic_cast<QComboBox*>(FindControl(sheet, kControlPerformanceCurve))->currentText(), "V(OUT)");
      EXPECT_TRUE(FindControl(sheet, kControlPerformanceCondition)->isVisible());
      const char* values[] = {"1", "0.1", "0.9"};
      for (int k = 0; k < 3; ++k) TypeText(sheet, kControlPerformanceFirstValue + k, values[k]);
      Click(sheet, kIdOk);
    });
    Click(dialog, 20555);
    EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(dialog, 20556))->text(), "Rise_Time(V(OUT),1,1,0.1,0.9)");
  });
  EXPECT_TRUE(chosen);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->record.curves.size(), 1u);
  EXPECT_EQ(doc->record.curves[0].spec.expression, "Rise_Time(V(OUT),1,1,0.1,0.9)");
  const CG2DDoc& plot = doc->plot.Store().Doc();
  ASSERT_EQ(plot.PanelCount(), 1);
  const PlotPanel& panel = plot.Panel(0);
  ASSERT_EQ(panel.lastPoint, 9);
  EXPECT_EQ(panel.xText, "R1");
  for (int i = 0; i < 10; ++i) {
    const double r = 1e3 * (i + 1);
    EXPECT_DOUBLE_EQ(plot.PointValue(panel.xColumn, i), r);
    // 10 % to 90 % of an RC charge: RC ln 9.
    EXPECT_NEAR(plot.PointValue(panel.yColumn, i) / (std::log(9.0) * r * 1e-6), 1.0, 1e-3) << r;
  }
  EXPECT_EQ(doc->Title(), "Performance: Rise_Time(V(OUT),1,1,0.1,0.9) vs R1");
  auto* view = dynamic_cast<DerivedPlotView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  const QImage picture = view->Picture();
  EXPECT_GT(DrawnPixels(picture), 500);
  SaveWindowPicture(picture, "performance-window.png");
  // A second run recomputes the window.
  window->Command(cmd::kRun);
  EXPECT_EQ(doc->plot.Store().Doc().Panel(0).lastPoint, 9);

  // Go To Performance in the analysis window measures the run chosen in its branch
  // choice: the fourth run (R1 = 4k) rises in 2.197 x 4 ms, and both cursors go there.
  CG2DView* analysis = View();
  ASSERT_TRUE(analysis);
  analysis->ActivateFrame();
  std::string result;
  test::WhenModalShows([&result](QWidget* dialog) {
    auto* branch = dynamic_cast<QComboBox*>(FindControl(dialog, kControlGoToBranch));
    ASSERT_TRUE(branch);
    ASSERT_EQ(branch->count(), 10);
    branch->setCurrentIndex(3);
    auto* function = dynamic_cast<QComboBox*>(FindControl(dialog, kControlPerformanceFunction));
    function->setCurrentIndex(function->findText("Rise_Time"));
    const char* values[] = {"1", "0.1", "0.9"};
    for (int k = 0; k < 3; ++k) TypeText(dialog, kControlPerformanceFirstValue + k, values[k]);
    Click(dialog, kButtonGoToLeft);
    result = dynamic_cast<QLabel*>(FindControl(dialog, kControlPerformanceResult))->text().toStdString();
    Click(dialog, kButtonGoToClose);
  });
  ASSERT_TRUE(analysis->Command(plotcmd::kGoToPerformance));
  ASSERT_EQ(result.rfind("Rise_Time=", 0), 0u) << result;
  EXPECT_NEAR(std::stod(result.substr(10)) / (std::log(9.0) * 4e3 * 1e-6), 1.0, 1e-3) << result;
  const PlotPanel& curve = Analysis()->Panel(Analysis()->selectedPanel);
  EXPECT_EQ(curve.cursors[0].branch, 3);
  EXPECT_EQ(curve.cursors[1].branch, 3);
}

// Numeric Output (F5) of a performance window: the file is named after the window with
// no ":" in it, holds one row per stepped resistor with the rise time 2.197 R C, and is
// opened in a text window.
TEST_F(DerivedWindowsTest, PerformanceWindowNumericOutputListsTheRiseTimeOfEveryRun) {
  ASSERT_TRUE(OpenText("rc.ckt", kSteppedRc));
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  auto* doc = AddWindow<PerformanceDoc>(14570, [](QWidget* dialog) {
    TypeText(dialog, 20556, "Rise_Time(V(OUT),1,1,0.1,0.9)");
  });
  ASSERT_TRUE(doc);
  DocumentWindowOf(*doc).mainView->ActivateFrame();
  QApplication::processEvents();
  std::string path;
  bool asked = false;
  test::WhenModalShows([&](QWidget* dialog) {
    asked = true;
    EXPECT_EQ(dialog->windowTitle(), "Numeric Output");
    auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, 115));
    ASSERT_TRUE(edit);
    path = edit->text().toStdString();
    Click(dialog, kIdOk);
  });
  window->OnIdle();
  window->Command(cmd::kNumericOutput);
  ASSERT_TRUE(asked);
  const fs::path file(path);
  EXPECT_EQ(file.filename().string(), "rc Performance_ Rise_Time(V(OUT),1,1,0.1,0.9) vs R1.TNO");
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    std::istringstream words(l);
    std::string x, y;
    return words >> x >> y && x == "R1" && y == "Rise_Time(V(OUT),1,1,0.1,0.9)";
  });
  ASSERT_NE(heading, lines.end());
  EXPECT_NE(std::find(lines.begin(), heading, "Performance: Rise_Time(V(OUT),1,1,0.1,0.9) vs R1"), heading);
  for (int i = 0; i < 10; ++i) {
    ASSERT_LT(heading + 1 + i, lines.end());
    std::istringstream words(*(heading + 1 + i));
    std::string x, y;
    ASSERT_TRUE(words >> x >> y) << *(heading + 1 + i);
    const double r = 1e3 * (i + 1);
    EXPECT_NEAR(EvaluateNumberTextOrZero(x.c_str()), r, 1e-9) << x;
    // The value format shows three digits.
    EXPECT_NEAR(EvaluateNumberTextOrZero(y.c_str()) / (std::log(9.0) * r * 1e-6), 1.0, 5e-3) << y;
  }
  EXPECT_TRUE((heading + 11)->empty());
  bool shown = false;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && io->PathName() == path) shown = HasDocumentWindow(io);
  EXPECT_TRUE(shown);
}

// Cancel in the Numeric Output dialog writes nothing.
TEST_F(DerivedWindowsTest, CancelledNumericOutputWritesNoFile) {
  ASSERT_TRUE(OpenText("rc.ckt", kSteppedRc));
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  auto* doc = AddWindow<PerformanceDoc>(14570, [](QWidget* dialog) { TypeText(dialog, 20556, "Rise_Time(V(OUT),1,1,0.1,0.9)"); });
  ASSERT_TRUE(doc);
  DocumentWindowOf(*doc).mainView->ActivateFrame();
  QApplication::processEvents();
  std::string path;
  test::WhenModalShows([&](QWidget* dialog) {
    if (auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, 115))) path = edit->text().toStdString();
    Click(dialog, kIdCancel);
  });
  window->OnIdle();
  window->Command(cmd::kNumericOutput);
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(fs::exists(path));
}

// Browse... in the Numeric Output dialog: a name typed into the file dialog replaces the
// proposed one, and the numeric output is written there.
TEST_F(DerivedWindowsTest, NumericOutputBrowseTakesATypedName) {
  ASSERT_TRUE(OpenText("rc.ckt", kSteppedRc));
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  auto* doc = AddWindow<PerformanceDoc>(14570, [](QWidget* dialog) { TypeText(dialog, 20556, "Rise_Time(V(OUT),1,1,0.1,0.9)"); });
  ASSERT_TRUE(doc);
  DocumentWindowOf(*doc).mainView->ActivateFrame();
  QApplication::processEvents();
  const fs::path chosen = home.path() / "rise times.tno";
  std::string title, shown;
  test::WhenModalShows([&](QWidget* dialog) {
    test_ui::TypeIntoFilePrompt(chosen.string(), &title);
    Click(dialog, kButtonNumericOutputBrowse);
    if (auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, 115))) shown = edit->text().toStdString();
    Click(dialog, kIdOk);
  });
  window->OnIdle();
  window->Command(cmd::kNumericOutput);
  EXPECT_EQ(title, "Save As");
  EXPECT_EQ(fs::path(shown), chosen);
  ASSERT_TRUE(fs::exists(chosen));
  EXPECT_NE(test::ReadBytes(chosen).find("Rise_Time(V(OUT),1,1,0.1,0.9)"), std::string::npos);
}

TEST_F(DerivedWindowsTest, CancellingTheSheetOfANewWindowClosesItAgain) {
  ASSERT_TRUE(OpenText("rc.ckt", kSteppedRc));
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  test::WhenModalShows([](QWidget* dialog) { Click(dialog, kIdCancel); });
  window->OnIdle();
  window->Command(14570);
  QApplication::processEvents();
  EXPECT_TRUE(DerivedWindowsOfKind(kWindowPerformance).empty());
}

constexpr const char* kMonteCarloDivider =
    "Divider with 5 % resistors\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT RTOL 10K\r\n"
    "R2 OUT 0 RTOL 10K\r\n"
    ".MODEL RTOL RES(R=1 DEV=5%)\r\n"
    ".DC V1 0 10 5\r\n"
    ".MC 1000 GAUSS SEED=3\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

TEST_F(DerivedWindowsTest, HistogramOfAThousandRunsMatchesNumpyAndTheStatisticsReport) {
  ASSERT_TRUE(OpenText("divider.ckt", kMonteCarloDivider));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 1000);
  auto* doc = AddWindow<HistogramDoc>(17154, [](QWidget* dialog) { TypeText(dialog, 20556, "High_Y(V(OUT),1)"); });
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->values.size(), 1000u);
  auto* view = dynamic_cast<HistogramView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  const HistogramShape& bins = view->Bins();

  // The values equal the stored run of the same seed, and the bins numpy's of them.
  const fs::path data = test::TestDataDir() / "perf";
  const std::vector<double> stored = ReadNumbers(data / "mc_values.txt");
  if (std::getenv("QV_WRITE_REFERENCE")) {
    std::ofstream out(data / "mc_values.txt");
    out.precision(17);
    for (double v : doc->values) out << v << "\n";
    std::ofstream edges(data / "mc_edges.txt");
    edges.precision(17);
    edges << bins.low << " " << bins.high << " " << bins.count << "\n";
  }
  ASSERT_EQ(stored.size(), 1000u);
  for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_NEAR(doc->values[i], stored[i], 1e-12) << i;
  const std::vector<double> edges = ReadNumbers(data / "mc_edges.txt");
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_NEAR(bins.low, edges[0], 1e-12);
  EXPECT_NEAR(bins.high, edges[1], 1e-12);
  ASSERT_EQ(bins.count, static_cast<int>(edges[2]));
  const std::vector<double> numpy = ReadNumbers(data / "mc_numpy_counts.txt");
  ASSERT_EQ(numpy.size(), static_cast<std::size_t>(bins.count));
  for (int i = 0; i < bins.count; ++i) EXPECT_EQ(bins.counts[static_cast<std::size_t>(i)], numpy[static_cast<std::size_t>(i)]) << i;
  EXPECT_NEAR(bins.percentShown, 100.0, 1e-9);

  // Mean and deviation: those of the statistics report of the same expression.
  std::vector<double> reported;
  ASSERT_EQ(MeasureMonteCarloRuns(*Analysis(), "High_Y(V(OUT),1)", reported), kMsgOk);
  const MonteCarloSummary report = SummariseMonteCarloRuns(reported);
  EXPECT_DOUBLE_EQ(doc->statistics.mean, report.mean);
  EXPECT_DOUBLE_EQ(doc->statistics.deviation, report.deviation);
  EXPECT_EQ(view->statistics[1]->text().toStdString(),
            [&] { char t[64]; return std::string(doc->record.format.FormatValue(t, sizeof t, report.mean, 0, 0)); }());
  EXPECT_EQ(view->valueList->count(), 1000);
  EXPECT_EQ(view->percentLine->text(), "Percent displayed 100.00");
  const QImage picture = view->Picture();
  EXPECT_GT(DrawnPixels(picture), 2000);
  SaveWindowPicture(view->grab().toImage(), "histogram-window.png");

  // A user range: Auto off, spacing typed in the frame's edit.
  Click(view, 13918);
  EXPECT_FALSE(doc->record.autoRange);
  view->rangeEdits[0]->setFocus();
  view->rangeEdits[0]->selectAll();
  const std::string spacing = doc->record.gridSpacing;
  QTest::keyClicks(view->rangeEdits[0], "0");
  QTest::keyClick(view->rangeEdits[0], Qt::Key_Return);
  EXPECT_EQ(doc->record.gridSpacing, "0");
  EXPECT_EQ(view->Bins().count, 11);
}

// Load MC File: the failing cases a REPORT condition wrote into the numeric output become
// circuits of their own, whose rerun gives the reported value.
TEST_F(DerivedWindowsTest, LoadMonteCarloFileWritesACircuitPerFailingCase) {
  std::string text = kMonteCarloDivider;
  text.replace(text.find(".MC 1000 GAUSS SEED=3"), 21, ".MC 20 GAUSS SEED=3 REPORT V(OUT)>5.05");
  ASSERT_TRUE(OpenText("divider.ckt", text));
  window->Command(cmd::kDc);
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 20);
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  const std::string output = NumericOutputFileName(Analysis()->CircuitPath(), 2);
  ASSERT_TRUE(fs::exists(output)) << output;
  std::ifstream in(output, std::ios::binary);
  std::stringstream outputText;
  outputText << in.rdbuf();
  const std::size_t cases = ReadMonteCarloFailures(outputText.str()).size();
  ASSERT_GT(cases, 0u) << outputText.str();
  // The numeric output's name typed into the program's file dialog.
  std::string title;
  test_ui::TypeIntoFilePrompt(output, &title);
  window->OnIdle();
  ASSERT_TRUE(window->Action(17102)->isEnabled());
  window->Command(17102);
  EXPECT_EQ(title, "Open MC");
  for (std::size_t n = 1; n <= cases; ++n) {
    const fs::path written = home.path() / ("divider" + std::to_string(n) + ".ckt");
    ASSERT_TRUE(fs::exists(written)) << written;
    std::ifstream circuit(written, std::ios::binary);
    std::stringstream circuitText;
    circuitText << circuit.rdbuf();
    EXPECT_NE(circuitText.str().find("RTOL_1"), std::string::npos) << circuitText.str();
    EXPECT_NE(circuitText.str().find("*.MC 20"), std::string::npos);
  }
}

// Load MC File as a user works it: a Monte Carlo DC run of a divider whose two resistors
// draw their own values, the circuit's window closed, the numeric output chosen in the
// command's file dialog; each case it writes, run by the program from the command line,
// gives the failure it was written for: V(OUT) at V1 = 10 V above 5.05 V, and exactly the
// divider of the drawn values its model lines hold.
TEST_F(DerivedWindowsTest, LoadMonteCarloFileFindsAClosedCircuitAndItsCasesRerunToTheirFailure) {
  const char* const kDivider =
      "Divider of two drawn resistors\r\n"
      "V1 IN 0 DC 10\r\n"
      "R1 IN OUT RA 10K\r\n"
      "R2 OUT 0 RB 10K\r\n"
      ".MODEL RA RES(R=1 LOT=5%)\r\n"
      ".MODEL RB RES(R=1 LOT=5%)\r\n"
      ".OPTIONS NUMDGT=10\r\n"
      ".DC V1 0 10 5\r\n"
      ".MC 20 GAUSS SEED=3 REPORT V(OUT)>5.05\r\n"
      ".PRINT DC V(OUT)\r\n"
      ".END\r\n";
  CDoc* circuit = OpenText("divider.ckt", kDivider);
  ASSERT_TRUE(circuit);
  window->Command(cmd::kDc);
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 20);
  const std::string output = NumericOutputFileName(Analysis()->CircuitPath(), 2);
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  // File > Close on the circuit's window, its changes not saved: nothing of it is open
  // any more.
  {
    test_ui::BoxAnswerer dontSave(kButtonNo);
    window->Command(cmd::kFileClose);
    QApplication::processEvents();
  }
  for (CDoc* d = g_documentList.head; d; d = d->docNext) ASSERT_NE(d, circuit) << "the circuit is still open";
  ASSERT_TRUE(fs::exists(output)) << output;
  ASSERT_NE(fs::path(output).parent_path(), home.path()) << "the numeric output is not beside the circuit";
  test_ui::TypeIntoFilePrompt(output);
  window->OnIdle();
  window->Command(17102);
  QApplication::processEvents();
  std::vector<fs::path> cases;
  for (int n = 1; fs::exists(home.path() / ("divider" + std::to_string(n) + ".ckt")); ++n)
    cases.push_back(home.path() / ("divider" + std::to_string(n) + ".ckt"));
  ASSERT_FALSE(cases.empty()) << test_ui::ReadFile(output);
  for (const fs::path& written : cases) {
    SCOPED_TRACE(written.string());
    const std::string text = test_ui::ReadFile(written);
    // The drawn values, as the case's model lines hold them.
    auto drawn = [&](const char* model) {
      const std::size_t at = text.find(std::string(".MODEL ") + model + "_1 RES");
      EXPECT_NE(at, std::string::npos) << text;
      const std::size_t r = text.find("R=", at);
      if (at == std::string::npos || r == std::string::npos) return 0.0;
      const std::string value = text.substr(r + 2, text.find_first_of(" )", r) - r - 2);
      MessageId error = kMsgOk;
      const double drawn = EvaluateNumberText(value.c_str(), &error);  // with its scale letter
      EXPECT_EQ(error, kMsgOk) << value;
      return drawn;
    };
    const double ra = drawn("RA"), rb = drawn("RB");
    const test::ProgramRun run = test::RunProgram(written, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    // The sweep's row at V1 = 10 V.
    std::vector<double> last;
    for (const std::vector<double>& row : test::ValueTableRows(run.output))
      if (row.size() == 2 && row[0] == 10.0) last = row;
    ASSERT_EQ(last.size(), 2u) << run.output << "\n" << text;
    EXPECT_NEAR(last[1], 10 * rb / (ra + rb), 1e-6);
    EXPECT_GT(last[1], 5.05) << "the case fails as reported";
  }
}

constexpr const char* kSquareWave =
    "1 kHz square wave\r\n"
    "V1 OUT 0 PULSE(-1 1 488.28125n 1n 1n 499.999u 1m)\r\n"
    "R1 OUT 0 1k\r\n"
    ".TRAN 1u 1m 0 1u\r\n"
    ".PLOT TRAN V(OUT)\r\n"
    ".END\r\n";

TEST_F(DerivedWindowsTest, FftWindowOfASquareWaveShowsItsOddHarmonics) {
  ASSERT_TRUE(OpenText("square.ckt", kSquareWave));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_TRUE(Analysis()->HasPlotData());
  auto* doc = AddWindow<FftDoc>(14650, [](QWidget* dialog) { Click(dialog, 1656); });
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->record.curves.size(), 1u);
  EXPECT_EQ(doc->record.curves[0].spec.expression, "V(OUT)");
  EXPECT_EQ(doc->Title(), "FFT: Harm(V(OUT))");
  const CG2DDoc& plot = doc->plot.Store().Doc();
  const PlotPanel& panel = plot.Panel(0);
  ASSERT_EQ(panel.lastPoint, 1023);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_NEAR(plot.PointValue(panel.xColumn, n), 1000.0 * n, 1e-6);
    const double expected = n % 2 ? 4.0 / (n * kPi) : 0.0;
    EXPECT_NEAR(plot.PointValue(panel.yColumn, n), expected, 1e-3) << "harmonic " << n;
  }
  auto* view = dynamic_cast<DerivedPlotView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  const QImage picture = view->Picture();
  EXPECT_GT(DrawnPixels(picture), 500);
  SaveWindowPicture(picture, "fft-window.png");
  // Numeric Output (F5) lists the harmonics of the run (three digits).
  view->ActivateFrame();
  QApplication::processEvents();
  std::string path;
  test::WhenModalShows([&](QWidget* dialog) {
    if (auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, 115))) path = edit->text().toStdString();
    Click(dialog, kIdOk);
  });
  window->OnIdle();
  window->Command(cmd::kNumericOutput);
  ASSERT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(fs::path(path).filename().string(), "square FFT_ Harm(V(OUT)).TNO");
  std::ifstream in(path);
  std::vector<std::pair<double, double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string x, y, more;
    if (!(words >> x >> y) || (words >> more) || !std::isdigit(static_cast<unsigned char>(x[0]))) continue;
    rows.emplace_back(EvaluateNumberTextOrZero(x.c_str()), EvaluateNumberTextOrZero(y.c_str()));
  }
  ASSERT_EQ(rows.size(), 1024u);
  for (int n = 1; n <= 9; n += 2) {
    EXPECT_NEAR(rows[static_cast<std::size_t>(n)].first, 1000.0 * n, 1e-6);
    EXPECT_NEAR(rows[static_cast<std::size_t>(n)].second / (4.0 / (n * kPi)), 1.0, 5e-3) << "harmonic " << n;
  }
}

// Analysis > Delete FFT Window... lists the analysis's FFT windows; the ones chosen close
// and leave the circuit, the others stay; with none left the command is off.
TEST_F(DerivedWindowsTest, DeleteFftWindowClosesTheChosenWindows) {
  ASSERT_TRUE(OpenText("square.ckt", kSquareWave));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  window->OnIdle();
  EXPECT_FALSE(window->Action(14651)->isEnabled()) << "no FFT window yet";
  ASSERT_TRUE(AddWindow<FftDoc>(14650, [](QWidget* dialog) { Click(dialog, 1656); }));
  ASSERT_TRUE(AddWindow<FftDoc>(14650, [](QWidget* dialog) { Click(dialog, 1656); }));
  ASSERT_EQ(DerivedWindowsOfKind(kWindowFft).size(), 2u);
  const DerivedWindowDoc* kept = DerivedWindowsOfKind(kWindowFft).back();
  std::vector<std::string> listed;
  test::WhenModalShows([&listed](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Delete FFT Window");
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text().toStdString());
    list->item(0)->setSelected(true);
    Click(dialog, kIdOk);
  });
  window->OnIdle();
  ASSERT_TRUE(window->Action(14651)->isEnabled());
  window->Command(14651);
  QApplication::processEvents();
  EXPECT_EQ(listed, (std::vector<std::string>{"FFT: Harm(V(OUT))", "FFT: Harm(V(OUT))"}));
  ASSERT_EQ(DerivedWindowsOfKind(kWindowFft).size(), 1u);
  EXPECT_EQ(DerivedWindowsOfKind(kWindowFft).front(), kept);
  // Cancel deletes nothing.
  test::WhenModalShows([](QWidget* dialog) { Click(dialog, kIdCancel); });
  window->Command(14651);
  QApplication::processEvents();
  EXPECT_EQ(DerivedWindowsOfKind(kWindowFft).size(), 1u);
  test::WhenModalShows([](QWidget* dialog) {
    dialog->findChild<QListWidget*>()->item(0)->setSelected(true);
    Click(dialog, kIdOk);
  });
  window->Command(14651);
  QApplication::processEvents();
  EXPECT_TRUE(DerivedWindowsOfKind(kWindowFft).empty());
  window->OnIdle();
  EXPECT_FALSE(window->Action(14651)->isEnabled());
}

constexpr const char* kTwoSteppedResistors =
    "Divider stepped two ways\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT 1k\r\n"
    "R2 OUT 0 1k\r\n"
    ".DC V1 0 10 5\r\n"
    ".STEP R1 LIST 1k 2k 3k 5k\r\n"
    ".STEP R2 LIST 1k 2k 3k 5k\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

TEST_F(DerivedWindowsTest, ThreeDWindowOfTwoSteppedResistorsDrawsTheRunsSurface) {
  ASSERT_TRUE(OpenText("divider.ckt", kTwoSteppedResistors));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 16);
  auto* doc = AddWindow<Surface3DDoc>(14600, [](QWidget* dialog) {
    TypeText(dialog, 20556, "High_Y(V(OUT),1)");
  });
  ASSERT_TRUE(doc);
  const SurfaceGrid& g = doc->grid;
  ASSERT_TRUE(g.HasData());
  ASSERT_EQ(g.patchesX, 40);
  ASSERT_EQ(g.patchesZ, 40);
  EXPECT_EQ(doc->Title(), "Graph3D: High_Y(V(OUT),1) vs R1 vs R2");
  // The grid points at the stepped values (every 100 ohms from 1k to 5k) are the runs'
  // results: V(OUT) at 10 V in of the divider.
  const std::vector<double> r1 = {1e3, 2e3, 3e3, 5e3}, r2 = {1e3, 2e3, 3e3, 5e3};
  for (double a : r1)
    for (double b : r2) {
      const int j = static_cast<int>(std::lround((a - 1e3) / 100)), k = static_cast<int>(std::lround((b - 1e3) / 100));
      ASSERT_NEAR(g.x[static_cast<std::size_t>(j)], a, 1e-9);
      ASSERT_NEAR(g.z[static_cast<std::size_t>(k)], b, 1e-9);
      EXPECT_TRUE(g.Valid(k, j));
      EXPECT_NEAR(g.Y(k, j), 10.0 * b / (a + b), 1e-9) << a << " " << b;
    }
  // Between the runs the surface interpolates: halfway between R2 = 1k and 2k at R1 = 1k.
  EXPECT_NEAR(g.Y(5, 0), 0.5 * (5.0 + 10.0 * 2 / 3), 1e-9);
  auto* view = dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  const QImage before = view->Picture();
  EXPECT_GT(DrawnPixels(before), 5000);
  SaveWindowPicture(before, "graph3d-window.png");
  // Dragging turns the view.
  const double yRot = doc->record.yRot;
  view->setFocus();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(view, QPoint(140, 100));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(140, 100));
  QApplication::processEvents();
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_NE(doc->record.yRot, yRot);
  EXPECT_NE(view->Picture(), before);
  // The view's letter keys: Q 36 times turns about X once round; X looks along X.
  const double xRot = doc->record.xRot;
  for (int i = 0; i < 36; ++i) QTest::keyClick(view, Qt::Key_Q);
  EXPECT_NEAR(doc->record.xRot, xRot, 1e-9);
  QTest::keyClick(view, Qt::Key_X);
  EXPECT_EQ(doc->record.xRot, 0);
  EXPECT_EQ(doc->record.yRot, 90);
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(doc->record.xRot, 30);
  EXPECT_EQ(doc->record.yRot, 30);
  // C: the surface seen from above as a colour map with its contour lines; C again back.
  const QImage turned = view->Picture();
  QTest::keyClick(view, Qt::Key_C);
  EXPECT_EQ(doc->record.contour, 1);
  const QImage contour = view->Picture();
  EXPECT_NE(contour, turned);
  EXPECT_GT(DrawnPixels(contour), 5000);
  SaveWindowPicture(contour, "graph3d-contour.png");
  // The contour lines are drawn in the isolines colour over the map.
  auto linePixels = [&](const QImage& picture) {
    const QRgb line = ColorTable::Get().Color(doc->record.wireGridColor).rgb();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == line;
    return n;
  };
  doc->record.isolines = 0;
  view->Redraw();
  EXPECT_GT(linePixels(contour), linePixels(view->Picture()) + 100);
  doc->record.isolines = 1;
  view->Redraw();
  QTest::keyClick(view, Qt::Key_C);
  EXPECT_EQ(doc->record.contour, 0);
  EXPECT_EQ(view->Picture(), turned);
  // Numeric Output (F5) over the 3D window shows the analysis's numeric output: the 3D
  // and histogram windows have no table of their own.
  view->ActivateFrame();
  QApplication::processEvents();
  window->OnIdle();
  window->Command(cmd::kNumericOutput);
  QApplication::processEvents();
  auto* text = dynamic_cast<CIODoc*>(GetTopDocument());
  ASSERT_TRUE(text);
  EXPECT_EQ(fs::path(text->PathName()).filename(), fs::path(NumericOutputFileName(Analysis()->CircuitPath(), kLimitsDc)).filename());
}

// The sections of a circuit file that keep the derived windows, with the [Tools] and
// [AObject] sections that follow each window, in file order.
std::string DerivedWindowSections(const std::string& file) {
  static const std::set<std::string> windows = {"[Graph 3D]", "[Performance]", "[Performance WaveForm]",
                                                "[Monte Carlo]", "[FFT]", "[FFT WaveForm]"};
  std::string kept;
  bool keeping = false;
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    std::string name = line;
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty() && name.front() == '[') {
      if (windows.count(name)) keeping = true;
      else if (name != "[Tools]" && name != "[AObject]") keeping = false;
    }
    if (keeping) kept += line + "\n";
  }
  return kept;
}

// The derived windows are saved with their schematic: File > Save writes their sections,
// Exit Analysis closes them (their records stay with the circuit), the circuit closed and
// opened again opens them with its analysis window, the run fills them with the same
// numbers, and saving again writes the same bytes.
TEST_F(DerivedWindowsTest, DerivedWindowsAreSavedWithTheSchematicAndOpenAgainWithItsAnalysis) {
  const fs::path path = home.path() / "rc_stepped.cir";
  test::WriteBytes(path, test::ReadBytes(test::TestDataDir() / "perf" / "rc_stepped_two_ways.cir"));
  // The offer to import the file's components, and any other question, answered Yes.
  test_ui::BoxAnswerer answer(1);
  ASSERT_TRUE(Open(path));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 9);
  auto* performance = AddWindow<PerformanceDoc>(14570, [](QWidget* dialog) {
    TypeText(dialog, 20556, "Rise_Time(V(OUT),1,1,0.1,0.9)");
  });
  auto* surface = AddWindow<Surface3DDoc>(14600, [](QWidget* dialog) { TypeText(dialog, 20556, "High_Y(V(OUT),1)"); });
  auto* fft = AddWindow<FftDoc>(14650, [](QWidget* dialog) { Click(dialog, 1656); });
  ASSERT_TRUE(performance && surface && fft);
  const std::vector<double> riseTimes = [&] {
    std::vector<double> out;
    const CG2DDoc& plot = performance->plot.Store().Doc();
    for (int i = 0; i <= plot.Panel(0).lastPoint; ++i) out.push_back(plot.PointValue(plot.Panel(0).yColumn, i));
    return out;
  }();
  ASSERT_FALSE(riseTimes.empty());
  const Graph3DWindow surfaceRecord = surface->record;
  surface->record.xRot = 50;  // turned in its window after it was added
  // File > Save with a derived window on top saves the schematic it belongs to.
  auto* schematic = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
  ASSERT_TRUE(schematic);
  ASSERT_EQ(GetTopDocument(), fft);
  window->OnIdle();
  EXPECT_TRUE(window->Action(cmd::kFileSave)->isEnabled());
  window->Command(cmd::kFileSave);
  auto saveSchematic = [&](CCTDoc& circuit) {
    DocumentWindowOf(circuit).mainView->ActivateFrame();
    QApplication::processEvents();
    window->OnIdle();
    window->Command(cmd::kFileSave);
  };
  const std::string saved = test::ReadBytes(path);
  for (const char* section : {"[Graph 3D]", "[Performance]", "[Performance WaveForm]", "[FFT]", "[FFT WaveForm]"})
    EXPECT_NE(saved.find(section), std::string::npos) << section;
  EXPECT_NE(saved.find("PMExpression=Rise_Time(V(OUT),1,1,0.1,0.9)"), std::string::npos);
  EXPECT_NE(saved.find("XRot=50"), std::string::npos);

  // Exit Analysis closes the windows; the circuit keeps them.
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  for (int kind : {kWindowPerformance, kWindowGraph3D, kWindowFft}) EXPECT_TRUE(DerivedWindowsOfKind(kind).empty());
  DocumentWindowOf(*schematic).mainView->ActivateFrame();
  QApplication::processEvents();
  window->Command(cmd::kFileClose);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !g_documentList.Contains(static_cast<CDoc*>(schematic)); }, 60000));

  auto* reopened = dynamic_cast<CCTDoc*>(Open(path));
  ASSERT_TRUE(reopened);
  const DerivedWindows& kept = AnalysisDocumentOf(*reopened).derived;
  ASSERT_EQ(kept.performance[kLimitsTransient].size(), 1u);
  ASSERT_EQ(kept.graphs3d[kLimitsTransient].size(), 1u);
  ASSERT_EQ(kept.fft.size(), 1u);
  for (int kind : {kWindowPerformance, kWindowGraph3D, kWindowFft}) EXPECT_TRUE(DerivedWindowsOfKind(kind).empty());
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  ASSERT_EQ(DerivedWindowsOfKind(kWindowPerformance).size(), 1u);
  ASSERT_EQ(DerivedWindowsOfKind(kWindowGraph3D).size(), 1u);
  ASSERT_EQ(DerivedWindowsOfKind(kWindowFft).size(), 1u);
  window->Command(cmd::kRun);
  auto* again = dynamic_cast<PerformanceDoc*>(DerivedWindowsOfKind(kWindowPerformance)[0]);
  auto* surfaceAgain = dynamic_cast<Surface3DDoc*>(DerivedWindowsOfKind(kWindowGraph3D)[0]);
  ASSERT_TRUE(again && surfaceAgain);
  EXPECT_EQ(again->record.curves[0].spec.expression, "Rise_Time(V(OUT),1,1,0.1,0.9)");
  const CG2DDoc& plot = again->plot.Store().Doc();
  ASSERT_EQ(plot.Panel(0).lastPoint + 1, static_cast<int>(riseTimes.size()));
  for (std::size_t i = 0; i < riseTimes.size(); ++i)
    EXPECT_DOUBLE_EQ(plot.PointValue(plot.Panel(0).yColumn, static_cast<int>(i)), riseTimes[i]) << i;
  EXPECT_EQ(surfaceAgain->record.xRot, 50);
  EXPECT_EQ(surfaceAgain->record.spec.expression, surfaceRecord.spec.expression);
  EXPECT_TRUE(surfaceAgain->grid.HasData());
  EXPECT_EQ(dynamic_cast<FftDoc*>(DerivedWindowsOfKind(kWindowFft)[0])->record.curves[0].spec.what, 1656);

  // Saved again: the windows' sections have the same bytes (the analysis window's own
  // placement, kept when it closed, may differ). A window closed by hand leaves the circuit.
  Analysis()->derived.performance[kLimitsTransient][0].curves.clear();  // the open window's copy wins
  reopened->modified = true;
  saveSchematic(*reopened);
  ASSERT_FALSE(DerivedWindowSections(saved).empty());
  EXPECT_EQ(DerivedWindowSections(test::ReadBytes(path)), DerivedWindowSections(saved));
  CloseDocument(DerivedWindowsOfKind(kWindowFft)[0]);
  EXPECT_TRUE(Analysis()->derived.fft.empty());
  EXPECT_TRUE(reopened->modified);
  saveSchematic(*reopened);
  EXPECT_EQ(test::ReadBytes(path).find("[FFT]"), std::string::npos);
}

}  // namespace
}  // namespace qv::test_plot
