// The distortion analysis set up the user's whole way. It has no command-line switch, so
// it is run from its window: a schematic whose function source E1 makes
// V(OUT) = x + 0.2 x^2 + 0.1 x^3 of the input x = V(IN) (the source's and the input's
// values typed in their attribute dialogs), Alt+8's limits window filled with keys
// (fundamental, input source, amplitude, output, cycles, time step) and its harmonics row
// printed, F3 and Ctrl+S; then a copy of the saved file opened afresh, Alt+8 and F2 run
// it. For x = A sin(wt) the harmonics are closed form:
//   H1 = A + 3 c A^3 / 4,  H2 = b A^2 / 2,  H3 = c A^3 / 4,
// and the plotted and printed harmonics and their percentages of the fundamental are
// checked against them. While it runs, the status bar says it is a distortion run.
#include "tests/app/user_paths/user_path_fixture.h"

#include <QComboBox>
#include <cmath>
#include <set>
#include <string>

#include "analysis/limits_fields.h"
#include "analysis/limits_row.h"
#include "analysis/numeric_output.h"
#include "app/run_entry.h"
#include "core/ui_services.h"
#include "platform/qt_ui_services.h"
#include "plot/g2d_doc.h"
#include "plot/run_step.h"

namespace qv::test_ui {
namespace {

constexpr double kA = 0.5, kB = 0.2, kC = 0.1;  // the amplitude typed, the polynomial's terms
constexpr double kH1 = kA + 3 * kC * kA * kA * kA / 4, kH2 = kB * kA * kA / 2, kH3 = kC * kA * kA * kA / 4;

// The status bar's text at each accepted point of a run, the window's own hook called on.
std::set<std::string> g_prompts;
RunStepHooks g_savedStepHooks;
void RecordPromptAtPoint(CG2DDoc& document) {
  g_prompts.insert(static_cast<QtUiServices&>(Ui()).lastStatusText);
  if (g_savedStepHooks.pointAccepted) g_savedStepHooks.pointAccepted(document);
}

class DistortionUserPathTest : public UserPathTest {
 protected:
  // The example schematic made the polynomial stage: its battery a SPICE source, its
  // capacitor a function voltage source from OUT to ground, the source's node labelled IN.
  CCirView* OpenPolynomialStage() {
    return OpenExampleSchematic({{"Definition=Battery", "Definition=VSpice"},
                                 {"Definition=Capacitor", "Definition=NFV"},
                                 {"[Schematic]", "[Grid Text]\r\nText=\"IN\"\r\nGrid=4,6\r\n\r\n[Schematic]"}},
                                "poly_stage.cir");
  }
  // A field of the limits window typed into (the edit of a field with a list).
  static void TypeField(CAnalysisLimitsDlg* limits, int field, const QString& text) {
    QWidget* control = limits->FieldControl(field);
    ASSERT_TRUE(control) << field;
    auto* box = qobject_cast<QComboBox*>(control);
    Type(box && box->lineEdit() ? box->lineEdit() : control, text);
    Key(Qt::Key_Tab);
  }
  // The panel of a limits row, -1 when none.
  static int PanelOfRow(CG2DDoc& analysis, int row) {
    for (int p = 0; p < analysis.PanelCount(); ++p)
      if (analysis.Panel(p).limitsRow == row) return p;
    return -1;
  }
  // The curve's Y at the X nearest to x.
  static double YAt(CG2DDoc& analysis, int panel, double x) {
    double best = INFINITY, y = NAN;
    for (int i = 0; i < analysis.BranchPointCount(panel, 0); ++i) {
      const double d = std::abs(analysis.BranchPointValue(panel, 0, kAxisX, i) - x);
      if (d < best) best = d, y = analysis.BranchPointValue(panel, 0, kAxisY, i);
    }
    return y;
  }
};

TEST_F(DistortionUserPathTest, TheDistortionLimitsWindowRunsThePolynomialStageHarmonics) {
  CCirView* view = OpenPolynomialStage();
  ASSERT_TRUE(view);
  BoxAnswerer boxes(kButtonOk);
  ASSERT_TRUE(TypeValueOfPartAt(view, {4, 9}, "SIN(0 1 1K)"));
  ASSERT_TRUE(TypeValueOfPartAt(view, {18, 9}, "V(IN)+0.2*V(IN)*V(IN)+0.1*V(IN)*V(IN)*V(IN)"));

  CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_8);
  ASSERT_TRUE(limits) << "Alt+8 opened no limits window";
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, kLimitsDistortion);
  TypeField(limits, kDistFundamental, "1K");
  TypeField(limits, kDistInputSource, "V1");
  TypeField(limits, kDistInputAmplitude, "0.5");
  TypeField(limits, kDistOutputExpression, "V(OUT)");
  TypeField(limits, kDistCycles, "3");
  TypeField(limits, kDistMaxTimeStep, "0.1U");
  AnalysisKindLimits& kind = AnalysisDocumentOf(view->Doc()).limits.kinds[kLimitsDistortion];
  ASSERT_FALSE(kind.rows.empty());
  if (!(kind.rows[0].options & kRowNumericOutput)) ClickNumericOutputIcon(limits, 0);
  ASSERT_TRUE(kind.rows[0].options & kRowNumericOutput) << "the click did not print the harmonics row";
  const fs::path saved = home.path() / "poly_stage.cir";
  ASSERT_TRUE(ExitAnalysisAndSave(view, saved, "Analysis=Distortion")) << test::ReadFileText(saved);
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  // The saved circuit opened afresh (a copy, as another user gets it) and run from its window.
  const fs::path copy = home.path() / "poly_copy.cir";
  fs::copy_file(saved, copy);
  CCirView* reopened = SchematicViewOf(Open(copy));
  ASSERT_TRUE(reopened);
  ASSERT_NE(reopened, view);
  reopened->ActivateFrame();
  limits = StartAnalysisByKey(Qt::Key_8);
  ASSERT_TRUE(limits) << "Alt+8 opened no limits window";
  CG2DDoc& analysis = AnalysisDocumentOf(reopened->Doc());
  EXPECT_EQ(analysis.limits.kinds[kLimitsDistortion].fields[kDistInputAmplitude], "0.5");
  analysis.runEnded = 0;
  // What the program tells the main window's status bar at every point the run accepts
  // (while the time loop runs, the message pane itself sits under the run's progress bar).
  g_prompts.clear();
  g_savedStepHooks = RunStepHookTable();
  RunStepHookTable().pointAccepted = RecordPromptAtPoint;
  MainKey(Qt::Key_F2);
  ASSERT_TRUE(WaitFor([&] { return analysis.runEnded == 1; }, 120000));
  RunStepHookTable() = g_savedStepHooks;
  std::string seen;
  for (const std::string& text : g_prompts) seen += "\"" + text + "\" ";
  EXPECT_TRUE(g_prompts.count("Running Distortion Analysis")) << seen;
  EXPECT_FALSE(g_prompts.count("Running Transient Analysis.")) << seen;
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  const int harm = PanelOfRow(analysis, 0), thd = PanelOfRow(analysis, 2);
  ASSERT_GE(harm, 0) << "no harmonics plot";
  EXPECT_NEAR(YAt(analysis, harm, 1000), kH1, 1e-4 * kH1);
  EXPECT_NEAR(YAt(analysis, harm, 2000), kH2, 1e-4 * kH2);
  EXPECT_NEAR(YAt(analysis, harm, 3000), kH3, 1e-4 * kH3);
  EXPECT_LT(YAt(analysis, harm, 4000), 1e-6);
  // Each harmonic in percent of the fundamental.
  const int ihd = PanelOfRow(analysis, 1);
  ASSERT_GE(ihd, 0) << "no plot of the individual distortion";
  EXPECT_NEAR(YAt(analysis, ihd, 2000), 100 * kH2 / kH1, 1e-4 * 100 * kH2 / kH1);
  EXPECT_NEAR(YAt(analysis, ihd, 3000), 100 * kH3 / kH1, 1e-4 * 100 * kH3 / kH1);
  if (thd >= 0) {
    // The total in percent, every harmonic up to the point counted.
    const double total = 100 * std::hypot(kH2, kH3) / kH1;
    EXPECT_NEAR(YAt(analysis, thd, 5000), total, 1e-3 * total);
  }

  // The printed harmonics in the numeric output of the run.
  std::string printed = test::ReadFileText(NumericOutputFileName(copy.string(), kLimitsDistortion));
  std::erase(printed, '\r');  // the file's lines end in CR LF
  ASSERT_FALSE(printed.empty()) << NumericOutputFileName(copy.string(), kLimitsDistortion);
  std::map<long, double> harmonics;
  for (const auto& row : PrintedRows(printed))
    if (row.size() == 2) harmonics[std::lround(row[0])] = row[1];
  ASSERT_TRUE(harmonics.count(1000) && harmonics.count(2000) && harmonics.count(3000)) << printed;
  EXPECT_NEAR(harmonics[1000], kH1, 1e-3 * kH1) << printed;
  EXPECT_NEAR(harmonics[2000], kH2, 1e-3 * kH2) << printed;
  EXPECT_NEAR(harmonics[3000], kH3, 1e-3 * kH3) << printed;
  MainKey(Qt::Key_F3);
}

}  // namespace
}  // namespace qv::test_ui
