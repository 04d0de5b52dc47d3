// Model parameter limits through the program: a user.san in the user folder makes the
// numeric output warn about given values outside the limits (naming the library file a
// model came from), and the library check writes Sanity.doc for a circuit's libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "netlist/circuit_compile.h"
#include "netlist/library_check.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/program_run.h"

namespace qv {
namespace {

TEST(ModelLimitsProgram, ValuesOutsideTheLimitsAreWarnedInTheNumericOutput) {
  test::TempHome home;
  std::ofstream(home.path() / "user.san") << "[Main]\nFileType=SAN\n[DIODE]\nIS=1e-20,1e-10\nN=0.5,2\n";
  std::ofstream(home.path() / "vendor.lib") << ".MODEL DLIB D (N=3)\n";
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "limits.cir",
      "limits\n.LIB vendor.lib\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 DMOD\nD2 2 0 DLIB\n.MODEL DMOD D (IS=1 N=1)\n"
      ".OPTIONS NUMDGT=8\n.TRAN 1U 2U\n.PRINT TRAN V(2)\n.END\n",
      "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_NE(run.output.find("Warning parameter IS=1 is too big(max=100p) in model DMOD.\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Warning parameter N=3 is too big(max=2) in model DLIB. From File " +
                            (home.path() / "vendor.lib").string()),
            std::string::npos)
      << run.output;
}

class LibraryCheckTest : public test::EngineFixture {};

TEST_F(LibraryCheckTest, TheCheckWritesItsReportForTheCircuitsLibraries) {
  std::ofstream(home.path() / "user.san") << "[NPN]\nBF=10,500\n";
  std::ofstream(home.path() / "a.lib") << ".MODEL QA NPN (BF=1000)\n.LIB b.lib\n";
  std::ofstream(home.path() / "b.lib") << ".MODEL QB NPN (BF=5)\n.MODEL QBAD NPN (BF=\n";
  // A schematic whose text page names the library; NOM.LIB is not installed here.
  auto* document = new CCirDoc;
  document->SetPathName((home.path() / "check.cir").string());
  document->PageText(1)->SetText(".LIB a.lib\r\n");
  std::string reportPath;
  ASSERT_EQ(CheckModelLibraryParameters(CompileDataOf(*document).compile, reportPath), kMsgOk) << Messages();
  EXPECT_EQ(reportPath, (home.path() / "Sanity.doc").string());
  std::ifstream in(reportPath);
  std::stringstream report;
  report << in.rdbuf();
  const std::string text = report.str();
  EXPECT_NE(text.find("File:" + (home.path() / "a.lib").string() +
                      "\n\tParameter BF=1K is too big(max=500) in model QA.\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("File:" + (home.path() / "b.lib").string() +
                      "\n\tParameter BF=5 is too small(min=10) in model QB.\n"),
            std::string::npos)
      << text;
  // The message of the statement that cannot be read went into the report, indented.
  EXPECT_NE(text.find("\tExpecting"), std::string::npos) << text;
  EXPECT_TRUE(ui.messages.empty()) << Messages();
  ReleaseCompileData(*document);
  delete document;
}

}  // namespace
}  // namespace qv
