// Load MC File's engine: the failing cases of a numeric output file, the names of their
// circuits (eight characters with the case number), and a case applied to a SPICE text
// (drawn models under new names, used by the listed parts, the originals and the Monte
// Carlo statement commented out).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/history_list.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "perf/monte_carlo_failures.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const char* const kOutput =
    "                 Temperature=27  Case=3\n"
    " T      V(OUT)\n"
    "V(OUT)>5.1 occurred for the following parameters:\n"
    "model for: R1 R2 \n"
    ".MODEL RTOL RES (R=1.034)\n"
    "R1 Resistance=10.34k\n"
    "R2 Resistance=10.34k\n"
    "                 Temperature=27  Case=7\n"
    "V(OUT)>5.1 occurred for the following parameters:\n"
    "model for: R2 \n"
    ".MODEL RTOL RES (R=0.97)\n";

const char* const kCircuit =
    "Divider\r\nV1 IN 0 DC 10\r\nR1 IN OUT RTOL 10K\r\nR2 OUT 0 RTOL 10K\r\n"
    ".MODEL RTOL RES(R=1 DEV=5%)\r\n.DC V1 0 10 5\r\n.MC 100 GAUSS SEED=3 REPORT V(OUT)>5.1\r\n.END\r\n";

TEST(MonteCarloFailures, CasesOfANumericOutputFile) {
  const std::vector<FailureCase> cases = ReadMonteCarloFailures(kOutput);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].heading, "V(OUT)>5.1 occurred for the following parameters:");
  EXPECT_NE(cases[0].temperatureLine.find("Case=3"), std::string::npos);
  ASSERT_EQ(cases[0].models.size(), 1u);
  EXPECT_EQ(cases[0].models[0].parts, " R1 R2 ");
  EXPECT_EQ(cases[0].models[0].statement, ".MODEL RTOL RES (R=1.034)");
  EXPECT_NE(cases[1].temperatureLine.find("Case=7"), std::string::npos);
  EXPECT_EQ(cases[1].models[0].parts, " R2 ");
  EXPECT_TRUE(ReadMonteCarloFailures(" T V(OUT)\n 1 2\n").empty());
}

TEST(MonteCarloFailures, CaseNamesFitEightCharacters) {
  EXPECT_EQ(fs::path(FailureCaseFileName("/a/divider.ckt", 1)).filename(), "divider1.ckt");
  EXPECT_EQ(fs::path(FailureCaseFileName("/a/sevench.CIR", 12)).filename(), "sevenc12.CIR");
  EXPECT_EQ(fs::path(FailureCaseFileName("/a/ab.ckt", 3)).filename(), "ab3.ckt");
}

TEST(MonteCarloFailures, ACaseRenamesTheDrawnModelOfItsParts) {
  const std::vector<FailureCase> cases = ReadMonteCarloFailures(kOutput);
  const std::string second = ApplyFailureCase(kCircuit, cases[1]);
  EXPECT_NE(second.find("R1 IN OUT RTOL 10K\r\n"), std::string::npos) << second;  // not listed
  EXPECT_NE(second.find("R2 OUT 0 RTOL_1 10K\r\n"), std::string::npos) << second;
  EXPECT_NE(second.find("*.MODEL RTOL RES(R=1 DEV=5%)\r\n"), std::string::npos);
  EXPECT_NE(second.find("*.MC 100"), std::string::npos);
  EXPECT_NE(second.find(".MODEL RTOL_1 RES (R=0.97)\r\n.END\r\n"), std::string::npos) << second;
  EXPECT_NE(second.find("* V(OUT)>5.1 occurred for the following parameters:\r\n"), std::string::npos);
}

TEST(MonteCarloFailures, EveryCaseBecomesACircuitWithAFreeName) {
  test::TempHome home;
  const fs::path circuit = home.path() / "divider.ckt";
  std::ofstream(circuit, std::ios::binary) << kCircuit;
  const fs::path output = home.path() / "divider.DNO";
  std::ofstream(output, std::ios::binary) << kOutput;
  std::ofstream(home.path() / "divider1.ckt") << "taken";
  const std::vector<std::string> written = WriteFailureCaseCircuits(output.string(), circuit.string());
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(fs::path(written[0]).filename(), "divider2.ckt");
  EXPECT_EQ(fs::path(written[1]).filename(), "divider3.ckt");
  std::ifstream in(written[0], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("R1 IN OUT RTOL_1 10K"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("R2 OUT 0 RTOL_1 10K"), std::string::npos);
  // No failure reports: nothing written.
  std::ofstream(output, std::ios::binary) << " T V(OUT)\n";
  EXPECT_TRUE(WriteFailureCaseCircuits(output.string(), circuit.string()).empty());
}

// The numeric output goes to the data folder, the circuit stays where the user keeps it:
// with no window open on it, Load MC File finds it along the data path or among the
// recently used files, never a schematic of that name or a circuit of another name; a
// report whose circuit is nowhere says so instead of "no failures".
TEST(MonteCarloFailures, TheCircuitIsFoundWhereverItLives) {
  ResetAllState();
  test::TempHome home;
  InitDefaultPaths(true);
  const fs::path data = GetDefaultPath(kPathData), elsewhere = home.path() / "projects", other = home.path() / "other";
  fs::create_directories(data);
  fs::create_directories(elsewhere);
  fs::create_directories(other);
  const fs::path output = data / "divider.DNO";
  std::ofstream(output, std::ios::binary) << kOutput;
  std::vector<std::string> written;
  EXPECT_EQ(WriteFailureCasesOf(output.string(), written), kMsgFailureCircuitNotFound);
  EXPECT_TRUE(written.empty());
  // Recently used: a schematic of that name and a circuit of another name do not count.
  std::ofstream(elsewhere / "divider.cir", std::ios::binary) << "[Main]\r\nFileType=CIR\r\n";
  std::ofstream(other / "divide.ckt", std::ios::binary) << kCircuit;
  std::ofstream(other / "divider.ckt", std::ios::binary) << kCircuit;
  AddRecentFile((other / "divider.ckt").string());
  AddRecentFile((other / "divide.ckt").string());
  AddRecentFile((elsewhere / "divider.cir").string());
  EXPECT_EQ(FindFailureCircuit(output.string()), (other / "divider.ckt").string());
  ASSERT_EQ(WriteFailureCasesOf(output.string(), written), 0);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(fs::path(written[0]).parent_path(), other) << "the cases stand beside their circuit";
  // A circuit along the data path comes before the recent files.
  Paths().userPaths[kPathData] = data.string() + ";" + elsewhere.string();
  std::ofstream(elsewhere / "divider.cir", std::ios::binary) << kCircuit;
  EXPECT_EQ(FindFailureCircuit(output.string()), (elsewhere / "divider.cir").string());
  // Beside the numeric output comes first of all.
  std::ofstream(data / "divider.ckt", std::ios::binary) << kCircuit;
  EXPECT_EQ(FindFailureCircuit(output.string()), (data / "divider.ckt").string());
  // A file without failure reports is said to be one, whatever the circuit.
  std::ofstream(output, std::ios::binary) << " T V(OUT)\n";
  EXPECT_EQ(WriteFailureCasesOf(output.string(), written), kMsgNoMonteCarloFailures);
  ResetAllState();
}

}  // namespace
}  // namespace qv
