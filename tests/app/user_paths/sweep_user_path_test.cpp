// Stepping and Monte Carlo set up in their dialogs (the tolerance of Monte Carlo a define
// of R1's value typed on the text page) on the example RC schematic (a 1 V step
// into R1 and C1 = 100 nF from a discharged capacitor), the user's whole way: the dialogs
// filled with keys and clicks, the circuit saved, the saved file run by the program
// (`quasivolt rc_schematic.cir /T`) and each printed run checked against the RC step
// V(OUT) = 1 - exp(-t / RC) of its resistor.
#include "tests/app/user_paths/user_path_fixture.h"

#include <QComboBox>
#include <QRadioButton>
#include <cmath>

#include "analysis/limits_fields.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/text_buffer.h"
#include "editor/ui/text_edit_window.h"
#include "plot/ui/monte_carlo_dialog.h"

namespace qv::test_ui {
namespace {

constexpr int kStepWhat = 18101, kFrom = 18103, kTo = 18104, kStep = 18105, kYes = 18113;
constexpr int kMcRuns = 17156, kMcUniform = 17158, kMcOn = 17162, kMcSeed = 17164;

// The printed runs of a stepped or Monte Carlo output: the value rows of each table, in
// the order printed (a table's rows follow its headings).
std::vector<std::vector<std::vector<double>>> PrintedRuns(const std::string& output) {
  std::vector<std::vector<std::vector<double>>> runs;
  std::istringstream lines(output);
  std::string table;
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    const bool heading = line.find(" T ") != std::string::npos && line.find("V(OUT)") != std::string::npos;
    if (heading) {
      if (inTable && !table.empty()) runs.push_back(UserPathTest::PrintedRows(table));
      table.clear();
      inTable = true;
    }
    if (inTable) table += line + "\n";
  }
  if (inTable && !table.empty()) runs.push_back(UserPathTest::PrintedRows(table));
  return runs;
}

TEST_F(UserPathTest, R1SteppedInTheSteppingDialogRunsEachValueFromTheCommandLine) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  BoxAnswerer boxes(kButtonOk);
  ASSERT_TRUE(StartAnalysisByKey(Qt::Key_1));
  bool shown = false;
  WhenModalShows([&](QWidget* dialog) {
    shown = true;
    ASSERT_EQ(dialog->windowTitle(), "Stepping");
    auto* what = dynamic_cast<QComboBox*>(FindControl(dialog, kStepWhat));
    ASSERT_TRUE(what && what->lineEdit());
    Type(what->lineEdit(), "R1");
    Key(Qt::Key_Tab);
    Type(FindControl(dialog, kFrom), "1k");
    Type(FindControl(dialog, kTo), "3k");
    Type(FindControl(dialog, kStep), "1k");
    Click(FindControl(dialog, kYes));
    PressOk(dialog);
  });
  MainKey(Qt::Key_F11);
  ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 30000));
  const fs::path saved = home.path() / "rc_schematic.cir";
  ASSERT_TRUE(ExitAnalysisAndSave(view, saved, "[Stepping]")) << test::ReadFileText(saved);
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  const test::ProgramRun run = RunSaved(saved, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const auto runs = PrintedRuns(run.output);
  ASSERT_EQ(runs.size(), 3u) << run.output << test::ReadFileText(saved);
  for (std::size_t b = 0; b < runs.size(); ++b) {
    const double r = 1e3 * static_cast<double>(b + 1);
    ASSERT_GE(runs[b].size(), 10u) << run.output;
    for (const auto& row : runs[b]) EXPECT_NEAR(row[1], RcStep(row[0], r), 2e-3) << "R1 = " << r << " at " << row[0];
  }
}

TEST_F(UserPathTest, AToleranceAndTheMonteCarloOptionsRunTheirCasesFromTheCommandLine) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CircuitElement* r1 = PartNamed(view->Doc(), "R1");
  ASSERT_TRUE(r1);
  BoxAnswerer boxes(kButtonOk);
  // R1's value named RV in its attribute dialog (a double click on it)...
  ASSERT_TRUE(TypeValueOfPartAt(view, {11, 6}, "RV"));
  ASSERT_EQ(GetAttributeValue(r1, kAttrValue), "RV");
  // ... and RV defined with a 20 % lot tolerance on the circuit's text page.
  int textPage = -1;
  for (std::size_t i = 0; i < view->Doc().circuit.pages.size(); ++i)
    if (view->Doc().circuit.pages[i].type == kPageText && view->Doc().circuit.pages[i].name == "Text")
      textPage = static_cast<int>(i);
  ASSERT_GE(textPage, 0);
  view->ShowPage(textPage);
  QApplication::processEvents();
  QWidget* editor = view->PageEditor(textPage);
  ASSERT_TRUE(editor);
  test::FocusForInput(editor);
  test::PressKey(editor, Qt::Key_End, Qt::ControlModifier);
  test::PressKey(editor, Qt::Key_Return);
  test::TypeText(editor, ".DEFINE {LOT=20%} RV 1K");
  test::LetEventsArrive();
  ASSERT_NE(view->Doc().PageText(textPage)->Text().find(".DEFINE {LOT=20%} RV 1K"), std::string::npos);
  view->ShowPage(0);
  QApplication::processEvents();
  test::FocusForInput(view->Area());  // back in the schematic
  ASSERT_TRUE(StartAnalysisByKey(Qt::Key_1)) << (boxes.texts.empty() ? "" : boxes.texts.back());
  bool shown = false;
  WhenModalShows([&](QWidget* dialog) {
    shown = true;
    ASSERT_EQ(dialog->windowTitle(), "Monte Carlo Options");
    Click(FindControl(dialog, kMcOn));
    Click(FindControl(dialog, kMcUniform));
    Type(FindControl(dialog, kMcRuns), "5");
    Type(FindControl(dialog, kMcSeed), "7");
    PressOk(dialog);
  });
  window->Command(kMonteCarloOptionsCommand);  // Analysis > Monte Carlo Options...
  ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 30000));
  const fs::path saved = home.path() / "rc_schematic.cir";
  ASSERT_TRUE(ExitAnalysisAndSave(view, saved, "Monte Carlo")) << test::ReadFileText(saved);
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  const test::ProgramRun run = RunSaved(saved, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const auto runs = PrintedRuns(run.output);
  ASSERT_EQ(runs.size(), 5u) << run.output;
  // Each case's resistor lies within 20 % of 1 kOhm, so its step within the two ends' steps,
  // and the cases differ.
  std::set<long> atHalfTau;
  for (const auto& rows : runs) {
    ASSERT_GE(rows.size(), 10u) << run.output;
    for (const auto& row : rows) {
      EXPECT_GE(row[1], RcStep(row[0], 1200) - 2e-3) << row[0];
      EXPECT_LE(row[1], RcStep(row[0], 800) + 2e-3) << row[0];
    }
    atHalfTau.insert(std::lround(rows[1][1] * 1000));
  }
  EXPECT_GT(atHalfTau.size(), 2u) << run.output;
}

}  // namespace
}  // namespace qv::test_ui
