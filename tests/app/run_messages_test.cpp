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
