// Features whose code existed but that the program did not reach until the engine's
// start-up connected them, run as a user runs them: through the command-line program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_element.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::RunProgramOnText;
using test::ValueTableRows;

// .PARAM values and .FUNC calls in braces reach .MODEL parameters: I(R1) = 1 V / (1k x R).
TEST(ConnectedFeatures, ModelParametersSeeTheCircuitsDefinitions) {
  test::TempHome home;
  struct Case {
    const char* definitions;
    const char* modelValue;
    double r;
  };
  const Case cases[] = {
      {".PARAM K=3", "{K}", 3},
      {".PARAM K=3\n.FUNC DBL(X) {2*X}", "{DBL(K)+1}", 7},
      {".PARAM K=2 M={K*K}", "{M}", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modelValue);
    const std::string text = std::string("model values\nV1 1 0 DC 1\nR1 1 0 RM 1K\n") + c.definitions +
                             "\n.MODEL RM RES (R=" + c.modelValue + ")\n.OPTIONS NUMDGT=10\n.TRAN 1U 2U\n" +
                             ".PRINT TRAN I(R1)\n.END\n";
    const test::ProgramRun run = RunProgramOnText(home.path(), "model_values.ckt", text, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    // The value table's five rows follow the operating point's one.
    const auto rows = ValueTableRows(run.output);
    ASSERT_EQ(rows.size(), 6u) << run.output;
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_NEAR(rows[r][1], 1.0 / (1e3 * c.r), 1e-12);
  }
}

// A failing .MODEL statement or part names its own line, in its own file when it was
// included.
TEST(ConnectedFeatures, AFailingModelStatementNamesItsLine) {
  test::TempHome home;
  {
    std::ofstream library(home.path() / "parts.lib", std::ios::binary);
    library << "* parts\n\n.MODEL RX RES (R=abc)\n";
    std::ofstream parts(home.path() / "parts.inc", std::ios::binary);
    parts << "* parts kept apart\nRA 1 0 1K\nD9 1 0 MISSINGDIODE\n";
  }
  struct Case {
    const char* netlist;
    const char* named;  // file and line the message names
  };
  const std::string circuit = (home.path() / "bad_model.ckt").string();
  const std::string library = (home.path() / "parts.lib").string();
  const std::string included = (home.path() / "parts.inc").string();
  const std::string netlists[] = {
      "bad model\nV1 1 0 DC 1\nR1 1 0 RM 1K\n.PARAM K=3\n.MODEL RM RES (R={K}+abc)\n.TRAN 1U 2U\n.END\n",
      "included model\nV1 1 0 DC 1\n.INCLUDE \"" + library + "\"\nR1 1 0 RX 1K\n.TRAN 1U 2U\n.END\n",
      "included part\nV1 1 0 DC 1\nR0 1 0 1K\n.INCLUDE \"" + included + "\"\n.TRAN 1U 2U\n.END\n",
  };
  const Case cases[] = {{netlists[0].c_str(), ": line 5"}, {netlists[1].c_str(), ": line 3"},
                        {netlists[2].c_str(), ": line 3"}};
  const std::string files[] = {circuit, library, included};
  const char* messages[] = {"Bad value", "Bad value", "MISSINGDIODE"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].netlist);
    const test::ProgramRun run = RunProgramOnText(home.path(), "bad_model.ckt", cases[i].netlist, "/T");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.messages.find(messages[i]), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find(files[i] + cases[i].named), std::string::npos) << run.messages;
  }
}

// A circuit that does not converge says which device failed, in its numeric output.
TEST(ConnectedFeatures, NonConvergenceIsReportedInTheNumericOutput) {
  test::TempHome home;
  // A source that drives its own control through a unit-gain loop has no solution.
  const std::string text =
      "no solution\nV1 1 0 DC 1\nR1 1 2 1K\nE1 2 0 POLY(1) 2 0 1 0 1\n.TRAN 1U 2U\n.PRINT TRAN V(2)\n.END\n";
  const test::ProgramRun run = RunProgramOnText(home.path(), "no_solution.ckt", text, "/T");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.output.find("the following devices failed to converge."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Poly source E1 failed"), std::string::npos) << run.output;
}

// The run log (how the solver reached its operating point) lands in the circuit's Info
// page after a run through the program's run entry.
class RunLogInfoPageTest : public test::EngineFixture {};

TEST_F(RunLogInfoPageTest, TheRunLogIsWrittenIntoTheInfoPage) {
  auto* document = new CTxtDoc;
  const auto path = home.path() / "divider.ckt";
  {
    std::ofstream out(path, std::ios::binary);
    // Long enough to take a measurable time (a run of no duration writes no log), and
    // still short.
    out << "rc\nV1 1 0 PULSE(0 1 0 1N 1N 5U 10U)\nR1 1 2 1K\nC1 2 0 1N\n.TRAN 1N 20U 0 1N\n.END\n";
  }
  ASSERT_EQ(LoadSpiceTextFile(*document, path.string()), kMsgOk);
  const int info = document->FindInfoPage();
  ASSERT_GE(info, 0);
  ASSERT_EQ(RunAnalysis(*document, 0, false), kMsgOk) << Messages();
  const std::string report = document->PageText(info)->Text();
  EXPECT_EQ(document->infoReportLength, report.size());
  ASSERT_EQ(AnalysisDocumentOf(*document).ExecuteRun(0), kMsgOk) << Messages();
  const std::string& text = document->PageText(info)->Text();
  EXPECT_EQ(text.rfind(report, 0), 0u) << text;  // the compile's report stays
  EXPECT_NE(text.find("Transient Analysis", report.size()), std::string::npos) << text;
  EXPECT_NE(text.find(": Operating point", report.size()), std::string::npos) << text;
  EndAnalysis(*document, false);
  delete document;
}

}  // namespace
}  // namespace qv
