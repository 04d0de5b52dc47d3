// Messages a run routes into its numeric output: they reach the file with its header,
// whatever the output switches say, instead of a message box, and the end of the run
// points the user at the numeric output.
#include <gtest/gtest.h>

#include <string>

#include "analysis/numeric_output.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "core/report_message.h"
#include "plot/g2d_doc.h"
#include "solver/transient_state.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/program_run.h"

namespace qv {
namespace {

TEST(RunMessagesTest, RoutedMessagesGoToTheNumericOutput) {
  test::TempHome home;
  test::RecordingUi ui;
  ResetAllState();
  InstallEngine();
  auto* doc = new CTxtDoc;
  doc->SetPathName((home.path() / "routed.ckt").string());
  doc->PageText(0)->SetText("r\nV1 1 0 DC 1\nR1 1 0 1K\n.TRAN 1U 2U\n.PRINT TRAN V(1)\n");
  ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk);
  CG2DDoc& a = AnalysisDocumentOf(*doc);
  a.analysisKind = 0;
  a.numericOutput[0].write = 0;  // forced on for the message
  ASSERT_EQ(a.OpenNumericOutput(), kMsgOk);
  ui.messages.clear();
  Transient().g_routeMessagesToNumericOutput = 1;
  ReportMessage("E", 15051);
  Transient().g_routeMessagesToNumericOutput = 0;
  EXPECT_TRUE(ui.messages.empty());  // no box
  EXPECT_TRUE(NumericOutput().g_numericOutputMessagesWritten);
  EXPECT_EQ(a.numericOutput[0].write, 0);  // the switch is back as it was
  a.CloseNumericOutput();
  const std::string text = test::ReadFileText(NumericOutputFileName(a.CircuitPath(), 0));
  EXPECT_NE(text.find("Transient Analysis of routed"), std::string::npos) << text;
  EXPECT_NE(text.find("Matrix is singular.\r\n"), std::string::npos) << text;
  // Not routing: the box again.
  ReportMessage("E", 15051);
  EXPECT_EQ(ui.messages.size(), 1u);
  EndAnalysis(*doc, true);
  delete doc;
  ResetAllState();
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A run long enough to be timed (10k steps) leaves its run-time line and log after the
// circuit report of the Info page; a second run replaces them.
TEST(RunMessagesTest, TheRunLogFollowsTheCircuitReportOfTheInfoPage) {
  test::TempHome home;
  test::RecordingUi ui;
  ResetAllState();
  InstallEngine();
  auto* doc = new CTxtDoc;
  doc->SetPathName((home.path() / "timed.ckt").string());
  doc->PageText(0)->SetText("timed\nV1 1 0 DC 1\nR1 1 2 1K\nC1 2 0 1U\n.TRAN 10m 100m 0 10u\n.PRINT TRAN V(2)\n");
  ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk);
  CG2DDoc& a = AnalysisDocumentOf(*doc);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(a.ExecuteRun(0), kMsgOk);
    const std::string info = doc->PageText(doc->FindInfoPage())->Text();
    ASSERT_LE(doc->infoReportLength, info.size());
    const std::string tail = info.substr(doc->infoReportLength);
    ASSERT_EQ(tail.rfind("\r\nTransient Analysis ", 0), 0u) << tail;
    EXPECT_GT(std::stod(tail.substr(21)), 0.0);
    const std::size_t log = tail.find("\r\n", 2);
    ASSERT_NE(log, std::string::npos);
    // This run's log only (the matrix is prepared by the first run alone).
    const std::string entries = tail.substr(log + 2);
    EXPECT_EQ(entries.rfind("    Phase 0: Operating point\n\r\n", 0), 0u) << entries;
    EXPECT_EQ(entries.find("Operating point", 30), std::string::npos) << entries;
    const std::string last = "    Starting transient analysis.\n\r\n    Transient analysis completed.\n\r\n";
    ASSERT_GE(entries.size(), last.size());
    EXPECT_EQ(entries.substr(entries.size() - last.size()), last);
  }
  EndAnalysis(*doc, true);
  delete doc;
  ResetAllState();
}

}  // namespace
}  // namespace qv
