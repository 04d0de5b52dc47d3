// The DC limits of the example RC low-pass set up the user's whole way: Alt+3's window
// given the swept source V1 and its range (2 V down to 0 in 0.5 V steps), the first row
// printed; the circuit saved and run by the program (`quasivolt rc_schematic.cir /D`).
// The capacitor carries no direct current, so V(OUT) is V1 at each printed point.
#include "tests/app/user_paths/user_path_fixture.h"

#include "analysis/limits_fields.h"
#include "analysis/limits_row.h"
#include "app/run_entry.h"
#include "plot/g2d_doc.h"

namespace qv::test_ui {
namespace {

TEST_F(UserPathTest, TheSweptSourceAndRangeOfTheDcLimitsRunFromTheCommandLine) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  BoxAnswerer boxes(kButtonOk);
  CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_3);
  ASSERT_TRUE(limits) << "Alt+3 opened no limits window";
  TypeLimitsField(limits, kDcName1, "V1");
  TypeLimitsField(limits, kDcRange1, "2,0,0.5");
  TypeLimitsCell(limits, 0, kColumnXExpression, "DCINPUT1");
  TypeLimitsCell(limits, 0, kColumnYExpression, "V(OUT)");
  AnalysisKindLimits& dc = AnalysisDocumentOf(view->Doc()).limits.kinds[kLimitsDc];
  if (!(dc.rows[0].options & kRowNumericOutput)) ClickNumericOutputIcon(limits, 0);
  const fs::path saved = home.path() / "rc_schematic.cir";
  ASSERT_TRUE(ExitAnalysisAndSave(view, saved, "2,0,0.5")) << test::ReadFileText(saved);
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  const test::ProgramRun run = RunSaved(saved, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output << test::ReadFileText(saved);
  const auto rows = PrintedRows(run.output);
  std::vector<double> swept;
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 2u) << run.output;
    swept.push_back(row[0]);
    EXPECT_NEAR(row[1], row[0], 1e-6) << run.output;
  }
  // The table prints the limits' 51 points across the typed range.
  ASSERT_EQ(swept.size(), 51u) << run.output;
  EXPECT_EQ(swept.front(), 0.0);
  EXPECT_EQ(swept.back(), 2.0);
}

}  // namespace
}  // namespace qv::test_ui
