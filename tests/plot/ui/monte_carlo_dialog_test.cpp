// The Monte Carlo Options dialog and the statistics report through the program: 50 runs
// of a toleranced divider set up in the dialog, the report of their output written and
// shown, and the same seed giving the same report again; a schematic keeps the options in
// its circuit file.
#include <QLineEdit>
#include <QRadioButton>
#include <fstream>
#include <sstream>

#include "circuit/cct_doc.h"
#include "plot/monte_carlo_options.h"
#include "plot/ui/monte_carlo_dialog.h"
#include "sweep/monte_carlo.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

const char* const kDivider =
    "Divider with 5 % resistors\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT RTOL 10K\r\n"
    "R2 OUT 0 RTOL 10K\r\n"
    ".MODEL RTOL RES(R=1 DEV=5%)\r\n"
    ".DC V1 0 10 5\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

void ClickButton(QWidget* dialog, int id) { test::ClickControl(dialog, id); }
void TypeText(QWidget* dialog, int id, const char* text) { test::TypeIntoControl(dialog, id, text); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MonteCarloDialogTest : public PlotWindowTest {
 protected:
  // The report made by the Statistics command, from its "Runs" line on (the banner
  // carries the date and time).
  std::string Report() {
    test::WhenModalShows([](QWidget* dialog) {
      TypeText(dialog, 17167, "High_Y(V(OUT),1)");
      ClickButton(dialog, kIdOk);
    });
    window->OnIdle();
    EXPECT_TRUE(window->Action(kMonteCarloStatisticsCommand)->isEnabled());
    window->Command(kMonteCarloStatisticsCommand);
    const std::string path = MonteCarloReportFileName(Analysis()->CircuitPath(), 2);
    // The report is shown in a text window of its own.
    auto* shown = dynamic_cast<CIODoc*>(GetTopDocument());
    EXPECT_TRUE(shown && shown->PathName() == path);
    const std::string text = ReadText(path);
    const std::size_t runs = text.find(" Runs");
    return runs == std::string::npos ? text : text.substr(text.rfind('\n', runs) + 1);
  }
};

TEST_F(MonteCarloDialogTest, FiftyRunsSetUpInTheDialogGiveTheSameReportForTheSameSeed) {
  CDoc* circuitText = OpenText("divider.ckt", kDivider);
  ASSERT_TRUE(circuitText);
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  bool shown = false;
  test::WhenModalShows([&](QWidget* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Monte Carlo Options");
    EXPECT_TRUE(dynamic_cast<QRadioButton*>(FindControl(dialog, 17163))->isChecked()) << "Off at first";
    ClickButton(dialog, 17162);  // On
    ClickButton(dialog, 17157);  // Gauss
    TypeText(dialog, 17156, "50");
    TypeText(dialog, 17164, "7");
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      dialog->grab().save(QString::fromStdString((fs::path(folder) / "monte-carlo-options.png").string()));
    ClickButton(dialog, kIdOk);
  });
  window->OnIdle();
  ASSERT_TRUE(window->Action(kMonteCarloOptionsCommand)->isEnabled());
  window->Command(kMonteCarloOptionsCommand);
  ASSERT_TRUE(shown);
  CG2DDoc& doc = *Analysis();
  EXPECT_EQ(doc.monteCarloOptions[2], kMonteCarloOn | kMonteCarloGauss);
  EXPECT_EQ(doc.monteCarloRuns[2], "50");

  window->Command(cmd::kRun);
  ASSERT_EQ(doc.BranchCount(), 50);
  const std::string first = Report();
  ASSERT_NE(first.find("50 Runs"), std::string::npos) << first;
  EXPECT_NE(first.find("Summary"), std::string::npos);
  EXPECT_NE(first.find(" High_Y(V(OUT),1)"), std::string::npos) << first;
  // One line per run, the number in two columns, then the separator and the value.
  EXPECT_NE(first.find("\n 1  "), std::string::npos) << first;
  EXPECT_NE(first.find("\n 50 "), std::string::npos) << first;
  // The statistics of V(OUT) at 10 V in: a mean near 5 V, a spread from the 5 % DEV.
  std::vector<double> values;
  ASSERT_EQ(MeasureMonteCarloRuns(doc, "High_Y(V(OUT),1)", values), kMsgOk);
  ASSERT_EQ(values.size(), 50u);
  const MonteCarloSummary s = SummariseMonteCarloRuns(values);
  EXPECT_NEAR(s.mean, 5.0, 0.1);
  EXPECT_GT(s.deviation, 0.01);
  EXPECT_LT(s.deviation, 0.5);
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_DOUBLE_EQ(values[i], *doc.GetPointValue(doc.Panel(0).yColumn, doc.BranchEnd(doc.Panel(0), static_cast<int>(i))));
  // The same seed: the same runs, the same report.
  window->Command(cmd::kRun);
  ASSERT_EQ(doc.BranchCount(), 50);
  EXPECT_EQ(Report(), first);
  // The text keeps the options as its .MC statement when the analysis ends.
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  const std::string text = test_ui::ViewText(circuitText);
  EXPECT_NE(text.find(".MC 50 GAUSS SEED=7\r\n.END"), std::string::npos) << text;
}

// A schematic keeps its Monte Carlo set-up in its circuit file's Monte Carlo section, not
// as a .MC statement on its text page: saved, closed and opened again, the options are
// those chosen in the dialog.
TEST_F(MonteCarloDialogTest, ASchematicKeepsTheOptionsInItsCircuitFile) {
  const fs::path path = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", path);
  {
    test_ui::BoxAnswerer imports(kButtonOk);
    ASSERT_TRUE(Open(path));
  }
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  test::WhenModalShows([&](QWidget* dialog) {
    ClickButton(dialog, 17162);  // On
    ClickButton(dialog, 17159);  // Worst Case
    TypeText(dialog, 17156, "12");
    TypeText(dialog, 17164, "31");
    ClickButton(dialog, kIdOk);
  });
  window->OnIdle();
  window->Command(kMonteCarloOptionsCommand);
  EXPECT_EQ(Analysis()->monteCarloOptions[0], kMonteCarloOn | kMonteCarloWorstCase);
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  window->OnIdle();
  window->Command(cmd::kFileSave);
  const std::string saved = ReadText(path.string());
  const std::size_t section = saved.find("[Monte Carlo Options]\r\nAnalysis=Transient\r\nStatus=On\r\n");
  ASSERT_NE(section, std::string::npos) << saved;
  EXPECT_NE(saved.find("Distribution=Worst Case\r\nNumber of Runs=12\r\nSeed=31\r\n", section), std::string::npos)
      << saved.substr(section, 200);
  EXPECT_EQ(saved.find(".MC"), std::string::npos) << "no statement on the text page";
  {
    test_ui::BoxAnswerer no(kButtonNo);
    window->Command(cmd::kFileClose);
  }
  QApplication::processEvents();
  test_ui::BoxAnswerer imports(kButtonOk);
  auto* circuit = dynamic_cast<CCTDoc*>(Open(path));
  ASSERT_TRUE(circuit);
  const CG2DDoc& reread = AnalysisDocumentOf(*circuit);
  EXPECT_EQ(reread.monteCarloOptions[0], kMonteCarloOn | kMonteCarloWorstCase);
  EXPECT_EQ(reread.monteCarloRuns[0], "12");
  EXPECT_EQ(reread.monteCarloSeed[0], "31");
}

}  // namespace
}  // namespace qv::test_plot
