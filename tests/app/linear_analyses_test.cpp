// Linear circuits written as SPICE text and run the way a user runs them (run entry, then
// the analysis document's run), checked against closed forms: nested DC sweeps, initial
// conditions, node sets and a coupled-inductor transformer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class LinearAnalysesTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    doc = new CTxtDoc;
    doc->SetPathName((home.path() / "circuit.ckt").string());
  }
  void TearDown() override {
    EndAnalysis(*doc, true);
    delete doc;
    EngineFixture::TearDown();
  }
  // Runs the kind of analysis on the text; the analysis document holds the points.
  CG2DDoc& Run(const std::string& text, int kind) {
    doc->PageText(0)->SetText(text);
    EXPECT_EQ(RunAnalysis(*doc, kind, false), kMsgOk) << Messages();
    CG2DDoc& analysis = AnalysisDocumentOf(*doc);
    EXPECT_EQ(analysis.ExecuteRun(kind), kMsgOk) << Messages();
    return analysis;
  }
  CTxtDoc* doc = nullptr;
};

TEST_F(LinearAnalysesTest, NestedDcSweepGivesOneCurvePerOuterValue) {
  // OUT = (V1 + V2) / 2 through two equal resistors.
  CG2DDoc& a = Run(
      "nested sweep\nV1 A 0 0\nV2 B 0 0\nR1 A OUT 1K\nR2 B OUT 1K\n"
      ".DC V1 0 10 1 V2 0 2 1\n.PRINT DC V(OUT)\n",
      2);
  ASSERT_FALSE(a.panels.empty());
  ASSERT_EQ(a.BranchCount(), 3);
  for (int branch = 0; branch < 3; ++branch) {
    ASSERT_EQ(a.BranchPointCount(0, branch), 11) << branch;
    for (int i = 0; i < 11; ++i) {
      const double v1 = a.BranchPointValue(0, branch, 0, i);
      EXPECT_NEAR(v1, i, 1e-12);
      EXPECT_NEAR(a.BranchPointValue(0, branch, 1, i), (v1 + branch) / 2.0, 1e-9) << branch << " " << i;
    }
  }
}

TEST_F(LinearAnalysesTest, InitialConditionStartsTheCapacitorWithUic) {
  // With UIC the capacitor starts at its .IC value and discharges through R.
  CG2DDoc& a = Run(
      "ic\nR1 OUT 0 1K\nC1 OUT 0 1U\n.IC V(OUT)=2\n.TRAN 10U 2M UIC\n.PRINT TRAN V(OUT)\n", 0);
  ASSERT_FALSE(a.panels.empty());
  const int n = a.BranchPointCount(0, 0);
  ASSERT_GT(n, 20);
  // The first point follows a tiny first step; later steps grow to the 2% maximum, where
  // the truncation-error control (RELTOL 1e-3) keeps the error near a tenth of a percent.
  const double t0 = a.BranchPointValue(0, 0, 0, 0);
  EXPECT_LT(t0, 1e-6);
  EXPECT_NEAR(a.BranchPointValue(0, 0, 1, 0), 2.0 * std::exp(-t0 / 1e-3), 1e-6);
  for (int i = 0; i < n; ++i) {
    const double t = a.BranchPointValue(0, 0, 0, i);
    EXPECT_NEAR(a.BranchPointValue(0, 0, 1, i), 2.0 * std::exp(-t / 1e-3), 2e-3) << t;
  }
}

TEST_F(LinearAnalysesTest, InitialConditionHoldsTheOperatingPoint) {
  // Without UIC, .IC holds the node during the operating point only.
  CG2DDoc& a = Run(
      "ic op\nV1 IN 0 10\nR1 IN OUT 1K\nR2 OUT 0 1K\nC1 OUT 0 1U\n.IC V(OUT)=2\n"
      ".TRAN 10U 5M\n.PRINT TRAN V(OUT)\n",
      0);
  ASSERT_FALSE(a.panels.empty());
  const int n = a.BranchPointCount(0, 0);
  EXPECT_NEAR(a.BranchPointValue(0, 0, 1, 0), 2.0, 1e-3);
  // Then the node relaxes to the divider's 5 V with tau = (1K || 1K) 1U.
  EXPECT_NEAR(a.BranchPointValue(0, 0, 1, n - 1), 5.0 - 3.0 * std::exp(-5e-3 / 0.5e-3), 2e-3);
}

TEST_F(LinearAnalysesTest, CoupledInductorsTransformTheVoltageByTheirTurnsRatio) {
  // L2 = 4 L1 with K = 1: turns ratio 2. Well above the primary's corner the secondary
  // carries twice the primary voltage into a light load.
  CG2DDoc& a = Run(
      "transformer\nV1 IN 0 AC 1\nR1 IN P 1\nL1 P 0 10M\nL2 S 0 40M\nK1 L1 L2 1\nR2 S 0 1MEG\n"
      ".AC LIN 1 100K 100K\n.PRINT AC MAG(V(S)) MAG(V(P))\n",
      1);
  ASSERT_GE(a.panels.size(), 2u);
  ASSERT_EQ(a.BranchPointCount(0, 0), 1);
  const double secondary = a.BranchPointValue(0, 0, 1, 0), primary = a.BranchPointValue(1, 0, 1, 0);
  EXPECT_NEAR(secondary / primary, 2.0, 1e-6);
}

}  // namespace
}  // namespace qv
