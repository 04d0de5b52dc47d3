// A Digital Stimulus drawn on a new schematic and filled in through its attribute dialog
// as a user fills it: COMMAND named, the define's commands typed into the definition
// text, the curve plotted before OK; then the transient limits typed, the circuit saved
// and run by the program from the command line (`quasivolt stimulus.cir /T`): the printed
// states are the commands' (0 up to 10 ns, 1 up to 20 ns, 0 after).
#include "tests/app/user_paths/user_path_fixture.h"

#include "analysis/limits_fields.h"
#include "app/ui/attribute_plot_window.h"
#include "circuit/attribute_ops.h"
#include "plot/g2d_doc.h"
#include "app/app_state.h"
#include "app/run_entry.h"
#include "analysis/limits_data.h"
#include "plot/ui/g2d_view.h"
#include "plot/value_mapping.h"
#include "tests/app/digital_state_rows.h"

namespace qv::test_ui {
namespace {

constexpr int kCommandAttribute = 13;

// The state the commands "0ns 0 10ns 1 20ns 0" give at a time (ns).
char StimulusState(double ns) { return ns >= 10 && ns < 20 ? '1' : '0'; }

TEST_F(UserPathTest, AStimulusFilledInItsDialogPlotsBeforeOkAndRunsFromTheCommandLine) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  BoxAnswerer boxes(kButtonOk);
  std::vector<std::pair<double, char>> plotted;  // time, level
  QImage picture;
  std::string commandShown;
  CircuitElement* stimulus = Place(view, "Digital Stimulus", {10, 10}, [&](CAttributeDlg& d) {
    // The dialog opens on COMMAND: its name typed, then the define's commands after it.
    EXPECT_EQ(d.Edit().Row(d.SelectedRow())->keyId, kCommandAttribute);
    TypeAttributeValue(d, "ck");
    auto* text = d.findChild<QPlainTextEdit*>("DefinitionText");
    ASSERT_TRUE(text);
    commandShown = text->toPlainText().toStdString();
    test::FocusForInput(text);
    test::PressKey(text, Qt::Key_End, Qt::ControlModifier);
    test::TypeText(text, " 0ns 0 10ns 1 20ns 0");
    test::LetEventsArrive();
    // Plot before OK draws the typed stimulus.
    Click(d.findChild<QPushButton*>("Plot"));
    CAttPlotFrameDlg* plot = AttributePlotWindowOf(d);
    ASSERT_TRUE(plot) << "Plot opened no window";
    CG2DDoc& curves = plot->Document().Plot();
    ASSERT_EQ(curves.PanelCount(), 1) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    for (int i = 0; i < curves.BranchPointCount(0, 0); ++i)
      plotted.emplace_back(curves.BranchPointValue(0, 0, kAxisX, i),
                           DigitalLevel(static_cast<int>(curves.BranchPointValue(0, 0, kAxisY, i))));
    picture = plot->View()->Picture();
    PressOk(&d);
  });
  ASSERT_NE(stimulus, nullptr);
  EXPECT_EQ(commandShown, ".define CK");
  EXPECT_EQ(GetAttributeValue(stimulus, kCommandAttribute), "CK");
  ASSERT_GT(plotted.size(), 3u);
  // The drawn curve holds the three levels where the commands put them.
  for (const auto& [t, level] : plotted) {
    const double ns = t * 1e9;
    if (ns < 0.5 || std::abs(ns - 10) < 0.5 || std::abs(ns - 20) < 0.5) continue;
    EXPECT_EQ(level, StimulusState(ns)) << "at " << ns << " ns";
  }
  EXPECT_GT(plotted.back().first, 25e-9);
  if (const char* folder = std::getenv("QV_SCREENSHOT_DIR")) picture.save(QString(folder) + "/stimulus_plot.png");

  // After OK the dialog opens on the circuit's define, and its Plot draws the same.
  std::vector<std::pair<double, char>> replotted;
  WhenModalShows([&](QWidget* dialog) {
    auto* d = dynamic_cast<CAttributeDlg*>(dialog);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QPlainTextEdit*>("DefinitionText")->toPlainText().toStdString(),
              ".define CK 0ns 0 10ns 1 20ns 0");
    Click(d->findChild<QPushButton*>("Plot"));
    if (CAttPlotFrameDlg* plot = AttributePlotWindowOf(*d)) {
      CG2DDoc& curves = plot->Document().Plot();
      for (int i = 0; curves.PanelCount() == 1 && i < curves.BranchPointCount(0, 0); ++i)
        replotted.emplace_back(curves.BranchPointValue(0, 0, kAxisX, i),
                               DigitalLevel(static_cast<int>(curves.BranchPointValue(0, 0, kAxisY, i))));
      if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
        plot->View()->Picture().save(QString(folder) + "/stimulus_plot_after_ok.png");
    }
    PressOk(dialog);
  });
  test::FocusForInput(view->Area());
  test::DoubleClickMouse(view->Area(), At(view, {10, 10}));
  ASSERT_TRUE(WaitFor([&] { return !replotted.empty() && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_EQ(replotted, plotted);

  // Alt+1: the transient over 30 ns, the stimulus's node in the first row.
  view->ActivateFrame();
  CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_1);
  ASSERT_TRUE(limits) << "Alt+1 opened no limits window";
  TypeLimitsField(limits, kTranTimeRange, "30n");
  TypeLimitsCell(limits, 0, kColumnYExpression, "D(1)");
  ClickNumericOutputIcon(limits, 0);
  MainKey(Qt::Key_F3);  // Exit Analysis keeps the limits in the circuit
  ASSERT_TRUE(WaitFor([] { return LimitsWindow() == nullptr; }, 10000));
  view->ActivateFrame();
  const fs::path saved = home.path() / "stimulus.cir";
  ASSERT_TRUE(SaveAs(saved));
  EXPECT_EQ(boxes.count, 0) << boxes.texts[0];

  const test::ProgramRun run = RunSaved(saved, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output << test::ReadFileText(saved);
  EXPECT_EQ(run.messages, "");
  const auto rows = test::DigitalStateRows(run.output, 1);
  ASSERT_GT(rows.size(), 10u) << run.output << test::ReadFileText(saved);
  for (const auto& row : rows) {
    const double ns = row.time * 1e9;
    if (ns < 0.5 || std::abs(ns - 10) < 0.5 || std::abs(ns - 20) < 0.5) continue;
    EXPECT_EQ(row.states[0], StimulusState(ns)) << "at " << ns << " ns\n" << run.output;
  }
}

}  // namespace
}  // namespace qv::test_ui
