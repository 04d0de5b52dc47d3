// A SPICE text analysed the way a user runs it: the run entry compiles and prepares the
// circuit, the analysis document runs the analysis its statements set up, and the
// numeric output file holds the results.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_settings.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "netlist/compile_pipeline.h"
#include "netlist/reader/compile_settings.h"
#include "devices/device_list.h"
#include "solver/sparse_matrix.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Takes SPICE text from a document page through to solved values, or to the message that stops it.
// Each test fills page 0 of a fresh document and calls RunAnalysis with an analysis kind (0 for
// the transient runs, 3 for distortion). When that succeeds, ExecuteRun on the attached analysis
// document does the solving, and EndAnalysis must follow to release the devices and reset the
// current analysis kind. That kind, the current documents and the device lists are program-wide
// state, so the tests also check what a finished or refused run leaves there.
class RunEntryTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    doc = new CTxtDoc;
  }
  // The document goes before the engine fixture is torn down, the reverse of SetUp, so its
  // destructor still runs with the engine in place.
  void TearDown() override {
    delete doc;
    EngineFixture::TearDown();
  }
  void SetText(const std::string& text) { doc->PageText(0)->SetText(text); }
  CTxtDoc* doc = nullptr;
};

TEST_F(RunEntryTest, TransientOfATextRunsWithItsStatements) {
  doc->SetPathName((home.path() / "rc.ckt").string());
  SetText(
      "RC charging\r\n"
      "V1 IN 0 PULSE(0 1 0 1n 1n 1 2)\r\n"
      "R1 IN OUT 1K\r\n"
      "C1 OUT 0 1U\r\n"
      ".TRAN 0.1M 5M\r\n"
      ".PRINT TRAN V(OUT)\r\n"
      ".END\r\n");
  ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CG2DDoc& analysis = AnalysisDocumentOf(*doc);
  ASSERT_EQ(analysis.ExecuteRun(0), kMsgOk) << Messages();
  ASSERT_FALSE(analysis.panels.empty());
  const int count = analysis.BranchPointCount(0, 0);
  // 5 ms in steps of 0.1 ms is 50 intervals, hence at least 51 points with the one at time zero.
  ASSERT_GT(count, 50);
  // The last point: 5 time constants, 1 - e^-5 of the step.
  EXPECT_NEAR(analysis.BranchPointValue(0, 0, 0, count - 1), 5e-3, 1e-12);
  // The expected value is about 0.9933; a fully charged 1.0 would miss it by 0.0067, well outside
  // the tolerance.
  EXPECT_NEAR(analysis.BranchPointValue(0, 0, 1, count - 1), 1.0 - std::exp(-5.0), 1e-3);
  EndAnalysis(*doc, false);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, -1);
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 0);
  // The document outlives the analysis, so a device pointer kept here would dangle once the lists
  // are emptied.
  for (const CircuitElement& element : doc->circuit.elements) EXPECT_EQ(element.device, nullptr);
  EXPECT_EQ(sparse_memory::KeptBytes(), 0u);  // the matrices' kept memory is given back
}

TEST_F(RunEntryTest, NodeFedOnlyByACurrentSourceIsASingularMatrix) {
  *ProgramCompileSettings().checkDcPathToGround = 0;  // the preference off: the solver meets the node
  doc->SetPathName((home.path() / "singular.ckt").string());
  SetText("singular\r\nV1 1 0 1\r\nR1 1 0 1K\r\nI1 2 0 1M\r\n.TRAN 1U 10U\r\n.PRINT TRAN V(2)\r\n");
  // Compiling succeeds; the error appears only in ExecuteRun, because I1 gives node 2 a current
  // but no conductance.
  ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
  EXPECT_EQ(AnalysisDocumentOf(*doc).ExecuteRun(0), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, kMsgMatrixSingular);
  EndAnalysis(*doc, false);
}

TEST_F(RunEntryTest, FloatingNodesAreReportedWhenTheDcPathCheckIsOn) {
  *ProgramCompileSettings().checkDcPathToGround = 1;
  // C1 is open at DC, so R2 merely joins nodes 2 and 3 into one island.
  SetText("floating\r\nV1 1 0 1\r\nR1 1 0 1K\r\nC1 1 2 1U\r\nR2 2 3 1K\r\n.TRAN 1U 10U\r\n");
  EXPECT_EQ(RunAnalysis(*doc, 0, false), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, 10863);  // "Nodes 2, 3 have no DC path to ground."
}

TEST_F(RunEntryTest, CompileFailureEndsTheAnalysisAndClearsTheCurrentCircuit) {
  SetText("no ground\r\nV1 A B DC 1\r\nR1 A B 1K\r\n");
  EXPECT_EQ(RunAnalysis(*doc, 0, false), kMsgAlreadyReported);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, -1);
  EXPECT_EQ(CurrentCircuit().g_currentCircuitDoc, nullptr);
  EXPECT_EQ(CurrentCircuit().g_currentAnalysisDoc, nullptr);
}

TEST_F(RunEntryTest, DistortionNeedsASineSource) {
  SetText("no sine\r\nV1 A 0 DC 1\r\nR1 A 0 1K\r\n");
  EXPECT_EQ(RunAnalysis(*doc, 3, false), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, kMsgNeedsSineSource);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, -1);
}

}  // namespace
}  // namespace qv
