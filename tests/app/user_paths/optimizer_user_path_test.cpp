// The optimizer on a schematic, the user's whole way: the AC limits typed (Alt+2), another
// circuit's SPICE text opened on top, Ctrl+F11's Optimize dialog filled with R1 and the
// 1 kHz corner (-3.0103 dB), Optimize, Apply; the schematic then shows R1's new value, the
// analysis of the optimized circuit is the one that comes back, and the saved circuit run
// by the program (`quasivolt rc.cir /A`) gives the corner of the applied resistor:
// |H(f)| = 1 / sqrt(1 + (2 pi f R C)^2), 1 / (2 pi 1 kHz 100 nF) = 1591.549 ohm.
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

namespace qv::test_ui {
namespace {

constexpr double kCapacitance = 100e-9;
constexpr int kFindParameter = 18905, kFindLow = 18909, kFindHigh = 18913, kFindCurrent = 18921;
constexpr int kThatType = 18925, kThatFunction = 18929, kThatTo = 18964;
constexpr int kOptimizeButton = 18939, kApplyButton = 18975, kCloseButton = 8;

double Gain(double f, double r) { return 1.0 / std::sqrt(1.0 + std::pow(2 * std::numbers::pi * f * r * kCapacitance, 2)); }

CircuitElement* PartNamed(CCirDoc& doc, const std::string& name) {
  for (CircuitElement& e : doc.circuit.elements)
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return &e;
  return nullptr;
}

TEST_F(UserPathTest, TheOptimizersApplyIsDrawnSavedAndRunFromTheCommandLine) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CCirDoc& doc = view->Doc();
  CircuitElement* r1 = PartNamed(doc, "R1");
  ASSERT_TRUE(r1);
  ASSERT_EQ(GetAttributeValue(r1, kAttrValue), "1K");
  BoxAnswerer boxes(kButtonOk);

  // Alt+2: the AC limits, the output's gain in dB printed.
  CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_2);
  ASSERT_TRUE(limits) << "Alt+2 opened no limits window";
  TypeLimitsField(limits, kAcFrequencyRange, "10K,100");
  TypeLimitsField(limits, kAcPointCount, "41");
  TypeLimitsCell(limits, 0, kColumnYExpression, "DB(V(OUT))");
  ClickNumericOutputIcon(limits, 0);
  // Another circuit's text comes on top, as a user looks at something else.
  const fs::path other = home.path() / "other.ckt";
  std::ofstream(other, std::ios::binary) << "Other\r\nR9 1 0 1K\r\nV9 1 0 1\r\n.END\r\n";
  ASSERT_TRUE(Open(other));
  QApplication::processEvents();

  double shownCurrent = 0;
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
    Type(FindControl(dialog, kThatFunction), "Y_LEVEL(DB(V(OUT)),1,1,1K)");
    Type(FindControl(dialog, kThatTo), "-3.0103");
    Click(FindControl(dialog, kOptimizeButton));
    ASSERT_TRUE(WaitFor([&] { return FindControl(dialog, kApplyButton)->isEnabled(); }, 120000))
        << (boxes.texts.empty() ? "" : boxes.texts[0]);
    shownCurrent = EvaluateNumberTextOrZero(dynamic_cast<QLineEdit*>(FindControl(dialog, kFindCurrent))->text().toStdString().c_str());
    Click(FindControl(dialog, kApplyButton));
    Click(FindControl(dialog, kCloseButton));
  });
  MainKey(Qt::Key_F11, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 180000));
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;
  const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * kCapacitance);
  EXPECT_NEAR(shownCurrent, closedForm, 0.01 * closedForm);
  // The optimized circuit's analysis came back, not one of the text on top.
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 1);
  EXPECT_EQ(CurrentCircuit().g_currentCircuitDoc, &doc);

  // R1 holds the applied value and the schematic draws it.
  const std::string applied = GetAttributeValue(r1, kAttrValue);
  const double r = EvaluateNumberTextOrZero(applied.c_str());
  EXPECT_NEAR(r, closedForm, 0.01 * closedForm) << applied;
  view->update();
  QApplication::processEvents();
  bool drawn = false;
  for (const AttributeTextBox& box : view->ShownAttributeTexts(*r1)) drawn = drawn || box.text == applied;
  EXPECT_TRUE(drawn) << "the schematic does not show " << applied;

  // F3, Ctrl+S: the circuit keeps its limits and the applied value.
  view->ActivateFrame();
  MainKey(Qt::Key_F3);
  ASSERT_TRUE(WaitFor([] { return LimitsWindow() == nullptr; }, 10000));
  view->ActivateFrame();
  MainKey(Qt::Key_S, Qt::ControlModifier);
  const fs::path saved = home.path() / "rc_schematic.cir";
  ASSERT_TRUE(WaitFor([&] { return test::ReadFileText(saved).find("VALUE," + applied) != std::string::npos; }, 10000))
      << test::ReadFileText(saved);

  const test::ProgramRun run = RunSaved(saved, "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_GE(rows.size(), 40u) << run.output;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u) << run.output;
    EXPECT_NEAR(row[1], 20 * std::log10(Gain(row[0], r)), 1e-3) << "at " << row[0] << " Hz";
  }
}

}  // namespace
}  // namespace qv::test_ui
