// A schematic runs its analysis again as it ran the first time: the .MODEL statements of
// its text page are read anew by every compile, and must not meet the previous compile's
// copies of themselves as duplicates; the automatic range a nearly flat curve left in its
// row must be one the next run accepts. Its nodes are named by their node-name texts.
#include <gtest/gtest.h>

#include <cmath>

#include "app/run_entry.h"
#include "plot/g2d_doc.h"
#include "tests/app/schematic_fixture.h"

namespace qv {
namespace {

using test::SchematicPart;

class SchematicRerunTest : public test::SchematicCircuitTest {};

TEST_F(SchematicRerunTest, TextPageModelsDoNotDuplicateOnTheSecondRun) {
  const std::vector<SchematicPart> parts = {{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 5"}}},
                                            {"Resistor", "R1", {"IN", "A"}, {{"VALUE", "1K"}}},
                                            {"Diode", "D1", {"A", "0"}, {{"MODEL", "DX"}}}};
  ASSERT_EQ(CompileSchematic(parts, ".MODEL DX D(IS=1E-14 N=1)\n.TRAN 1U 10U\n"), kMsgOk) << Messages();
  ReleaseCompileData(*doc);
  // One plotted row: the voltage of the node the text "A" names (the diode's anode).
  CG2DDoc& analysisDocument = AnalysisDocumentOf(*doc);
  ASSERT_EQ(analysisDocument.limits.SetLimitsRowCount(kLimitsTransient, 1), kMsgOk);
  LimitsRow& row = analysisDocument.limits.kinds[kLimitsTransient].rows[0];
  row.plotGroup = '1';
  row.options = kRowLinearX | kRowLinearY;
  row.xExpression = "T";
  row.yExpression = "V(A)";
  double first = 0;
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << "run " << run << ": " << Messages();
    CG2DDoc& analysis = AnalysisDocumentOf(*doc);
    ASSERT_EQ(analysis.ExecuteRun(0), kMsgOk) << "run " << run << ": " << Messages();
    const int count = analysis.BranchPointCount(0, 0);
    ASSERT_GT(count, 1);
    const double diodeVoltage = analysis.BranchPointValue(0, 0, 1, count - 1);
    EndAnalysis(*doc, false);
    if (run == 0) {
      first = diodeVoltage;
      // The diode equation at the current through 1 kohm: V = n Vt ln(I / IS + 1).
      const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
      EXPECT_NEAR(first, vt * std::log((5 - first) / 1e3 / 1e-14 + 1), 1e-4);
    } else {
      EXPECT_EQ(diodeVoltage, first) << "run " << run;
    }
  }
}

}  // namespace
}  // namespace qv
