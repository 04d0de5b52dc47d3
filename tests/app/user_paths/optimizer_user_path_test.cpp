// The optimizer on a schematic, the user's whole way: the example RC circuit's transient
// (the step from a discharged capacitor, Alt+1, more points typed), another circuit's SPICE
// text opened on top, Ctrl+F11's Optimize dialog filled with R1 and the target V(OUT) =
// 0.5 at 100 us, Optimize, Apply; the schematic then shows R1's new value, the analysis of
// the optimized circuit is the one that comes back, and the saved circuit run by the
// program (`quasivolt rc_schematic.cir /T`) gives the step of the applied resistor:
// V(OUT) = 1 - exp(-t / RC), and 100 us / (100 nF ln 2) = 1442.695 ohm.
#include "tests/app/user_paths/user_path_fixture.h"

#include <QComboBox>
#include <cmath>
#include <numbers>

#include "analysis/limits_fields.h"
#include "app/app_state.h"
#include "app/ui/optimize_dialog.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/number_eval.h"
#include "editor/element_geometry.h"
#include "analysis/limits_row.h"
#include "app/run_entry.h"
#include "plot/g2d_doc.h"

namespace qv::test_ui {
namespace {

constexpr double kCapacitance = 100e-9;  // C1 of the example
constexpr int kFindParameter = 18905, kFindLow = 18909, kFindHigh = 18913, kFindCurrent = 18921;
constexpr int kThatType = 18925, kThatFunction = 18929, kThatTo = 18964;
constexpr int kOptimizeButton = 18939, kApplyButton = 18975, kCloseButton = 8;


// Counts the paint events of a widget while it lives.
struct PaintCounter : QObject {
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;

 private:
  QWidget* widget_;
};

TEST_F(UserPathTest, TheOptimizersApplyIsDrawnSavedAndRunFromTheCommandLine) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CCirDoc& doc = view->Doc();
  CircuitElement* r1 = PartNamed(doc, "R1");
  ASSERT_TRUE(r1);
  ASSERT_EQ(GetAttributeValue(r1, kAttrValue), "1K");
  BoxAnswerer boxes(kButtonOk);

  // Alt+1: the transient limits, with more points printed.
  CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_1);
  ASSERT_TRUE(limits) << "Alt+1 opened no limits window";
  TypeLimitsField(limits, kTranPointCount, "51");
  ASSERT_TRUE(AnalysisDocumentOf(doc).limits.kinds[0].rows[0].options & kRowNumericOutput);
  // Another circuit's text comes on top, as a user looks at something else.
  const fs::path other = home.path() / "other.ckt";
  std::ofstream(other, std::ios::binary) << "Other\r\nR9 1 0 1K\r\nV9 1 0 1\r\n.END\r\n";
  ASSERT_TRUE(Open(other));
  QApplication::processEvents();

  double shownCurrent = 0;
  int paintsAfterApply = 0;
  bool shown = false;
  WhenModalShows([&](QWidget* dialog) {
    shown = true;
    ASSERT_EQ(dialog->windowTitle(), "Optimize");
    Type(FindControl(dialog, kFindParameter), "R1");
    Type(FindControl(dialog, kFindLow), "100");
    Type(FindControl(dialog, kFindHigh), "10K");
    // The That row: Equates, chosen from its list by its first letter.
    auto* type = dynamic_cast<QComboBox*>(FindControl(dialog, kThatType));
    ASSERT_TRUE(type);
    test::FocusForInput(type);
    test::TypeText(type, "E");
    test::LetEventsArrive();
    ASSERT_EQ(type->currentText(), "Equates");
    Type(FindControl(dialog, kThatFunction), "Y_LEVEL(V(OUT),1,1,100U)");
    Type(FindControl(dialog, kThatTo), "0.5");
    Click(FindControl(dialog, kOptimizeButton));
    ASSERT_TRUE(WaitFor([&] { return FindControl(dialog, kApplyButton)->isEnabled(); }, 120000))
        << (boxes.texts.empty() ? "" : boxes.texts[0]);
    shownCurrent = EvaluateNumberTextOrZero(dynamic_cast<QLineEdit*>(FindControl(dialog, kFindCurrent))->text().toStdString().c_str());
    QApplication::processEvents();
    PaintCounter paints(view->Area());
    Click(FindControl(dialog, kApplyButton));
    WaitFor([&] { return paints.count > 0; }, 5000);
    paintsAfterApply = paints.count;
    Click(FindControl(dialog, kCloseButton));
  });
  MainKey(Qt::Key_F11, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 180000));
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;
  const double closedForm = 100e-6 / (kCapacitance * std::numbers::ln2);
  EXPECT_NEAR(shownCurrent, closedForm, 0.01 * closedForm);
  // The optimized circuit's analysis came back, not one of the text on top.
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 0);
  EXPECT_EQ(CurrentCircuit().g_currentCircuitDoc, &doc);

  // R1 holds the applied value and the schematic draws it.
  const std::string applied = GetAttributeValue(r1, kAttrValue);
  const double r = EvaluateNumberTextOrZero(applied.c_str());
  EXPECT_NEAR(r, closedForm, 0.01 * closedForm) << applied;
  EXPECT_GT(paintsAfterApply, 0) << "Apply did not redraw the schematic";
  bool drawn = false;
  for (const AttributeTextBox& box : view->ShownAttributeTexts(*r1)) drawn = drawn || box.text == applied;
  EXPECT_TRUE(drawn) << "the schematic does not show " << applied;

  // F2: the analysis runs with the applied value.
  AnalysisDocumentOf(doc).runEnded = 0;
  MainKey(Qt::Key_F2);
  ASSERT_TRUE(WaitFor([&] { return AnalysisDocumentOf(doc).runEnded == 1; }));
  CG2DDoc& analysis = AnalysisDocumentOf(doc);
  ASSERT_GE(analysis.PanelCount(), 1);
  int points = 0;
  for (int i = 0; i < analysis.BranchPointCount(0, 0); ++i, ++points) {
    const double t = analysis.BranchPointValue(0, 0, 0, i);
    EXPECT_NEAR(analysis.BranchPointValue(0, 0, 1, i), RcStep(t, r), 2e-3) << "at " << t << " s";
  }
  EXPECT_GT(points, 20);

  // F3, Ctrl+S: the circuit keeps its limits and the applied value.
  const fs::path saved = home.path() / "rc_schematic.cir";
  ASSERT_TRUE(ExitAnalysisAndSave(view, saved, "VALUE," + applied)) << test::ReadFileText(saved);

  ExpectRcStepRun(saved, r, 2e-3, 50);
}

}  // namespace
}  // namespace qv::test_ui
