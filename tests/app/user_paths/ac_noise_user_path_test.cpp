// The output noise of the example RC low-pass set up the user's whole way: the source made
// a SPICE voltage source in the circuit file, its value "DC 1 AC 1" typed in its attribute
// dialog (a double click on it), Alt+2's AC limits window given the frequency range (100 Hz
// to 10 kHz, across the corner at 1.59 kHz), the noise input and output, the other rows
// deleted and a printed ONOISE row; the circuit saved and run by the program
// (`quasivolt rc_schematic.cir /A`). R1's thermal noise seen through the capacitor is
// sqrt(4kTR) / |1 + j 2 pi f RC| at every printed frequency.
#include "tests/app/user_paths/user_path_fixture.h"

#include <cmath>
#include <numbers>

#include "analysis/limits_fields.h"
#include "analysis/limits_row.h"
#include "app/run_entry.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "plot/g2d_doc.h"

namespace qv::test_ui {
namespace {

TEST_F(UserPathTest, TheNoiseFieldsOfTheAcLimitsRunTheLowPassNoiseFromTheCommandLine) {
  CCirView* view = OpenExampleSchematic({{"Definition=Battery", "Definition=VSpice"}});
  ASSERT_TRUE(view);
  CircuitElement* v1 = PartNamed(view->Doc(), "V1");
  ASSERT_TRUE(v1);
  BoxAnswerer boxes(kButtonOk);

  ASSERT_TRUE(TypeValueOfPartAt(view, {4, 9}, "DC 1 AC 1"));
  ASSERT_EQ(GetAttributeValue(v1, kAttrValue), "DC 1 AC 1");

  CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_2);
  ASSERT_TRUE(limits) << "Alt+2 opened no limits window";
  TypeLimitsField(limits, kAcFrequencyRange, "10K,100");
  TypeLimitsField(limits, kAcNoiseInput, "V1");
  TypeLimitsField(limits, kAcNoiseOutput, "OUT");
  // Noise is plotted alone: the other rows deleted (a click in the row, then Delete).
  AnalysisKindLimits& ac = AnalysisDocumentOf(view->Doc()).limits.kinds[kLimitsAc];
  for (int row = static_cast<int>(ac.rows.size()) - 1; row > 0; --row) {
    Click(limits->Grid()->Cell(row, kColumnYExpression));
    Click(FindControl(limits, kDeleteButton));
  }
  ASSERT_EQ(ac.rows.size(), 1u);
  TypeLimitsCell(limits, 0, kColumnYExpression, "ONOISE");
  if (!(ac.rows[0].options & kRowNumericOutput)) ClickNumericOutputIcon(limits, 0);
  const fs::path saved = home.path() / "rc_schematic.cir";
  ASSERT_TRUE(ExitAnalysisAndSave(view, saved, "ONOISE")) << test::ReadFileText(saved);
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  const test::ProgramRun run = RunSaved(saved, "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output << test::ReadFileText(saved);
  const auto rows = PrintedRows(run.output);
  ASSERT_GE(rows.size(), 10u) << run.output;
  const double k = 1.380649e-23, kelvin = 300.15, r = 1e3, c = 100e-9;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u) << run.output;
    const double wrc = 2 * std::numbers::pi * row[0] * r * c;
    const double onoise = std::sqrt(4 * k * kelvin * r / (1 + wrc * wrc));
    // Printed in nV with three decimals (half the last digit), read between the solved
    // frequencies, whose steps change the curve by up to the limits' 5 %.
    EXPECT_NEAR(row[1], onoise, 0.51e-12 + 1.5e-3 * onoise) << "at " << row[0] << " Hz\n" << run.output;
  }
}

}  // namespace
}  // namespace qv::test_ui
