// The compile's checks and the preferences that steer them, run as a user runs them:
// the command-line program on a netlist file, with the preferences in its settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct ProgramCase {
  const char* label;
  const char* preferences;  // lines of the settings file's [Preferences] section ("" none)
  const char* netlist;
  const char* analysisSwitch;
  int exitStatus;
  const char* shown;     // a message text the run shows ("" none to look for)
  const char* notShown;  // a message text it must not show ("" none)
};

class CompileChecksProgramTest : public ::testing::TestWithParam<ProgramCase> {
 protected:
  test::TempHome home;
};

// The circuit of a floating pair beside a grounded divider.
constexpr const char* kFloatingPair =
    "floating pair\nV1 IN 0 1\nR1 IN 0 1K\nC1 X Y 1U\nR2 X Y 1K\n.DC V1 0 1 0.5\n.PRINT DC V(IN) V(X)\n.END\n";
constexpr const char* kNoDcPath = "Nodes X, Y have no DC path to ground.";
constexpr const char* kResistorsAdded = "Nodes X, Y have no DC path to ground.\nResistors added.";
constexpr const char* kBatteryOnly = "battery\nV1 IN 0 DC 1\nR1 IN 0 1K\n.AC DEC 2 1K 10K\n.PRINT AC VM(IN)\n.END\n";
constexpr const char* kZeroAc = "The AC signal magnitudes of all sources in this circuit are zero.";
constexpr const char* kCheckLoop = "Inductor/voltage source loop found.";

TEST_P(CompileChecksProgramTest, RunShowsWhatTheCircuitAndPreferencesCallFor) {
  const ProgramCase& c = GetParam();
  if (*c.preferences) {
    std::ofstream(home.path() / "qvlt.dat", std::ios::binary)
        << "[main]\r\nFileType=QVLT.DAT\r\nVersion=8.00\r\n[Preferences]\r\n" << c.preferences;
  }
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "circuit.ckt", c.netlist, c.analysisSwitch);
  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.messages;
  if (*c.shown) {
    EXPECT_NE(run.messages.find(c.shown), std::string::npos) << run.messages;
  }
  if (*c.notShown) {
    EXPECT_EQ(run.messages.find(c.notShown), std::string::npos) << run.messages;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompileChecksProgramTest,
    ::testing::Values(
        // The DC path check runs by default and refuses the run.
        ProgramCase{"FloatingPairIsRefused", "", kFloatingPair, "/D", 1, kNoDcPath, ""},
        ProgramCase{"CheckSwitchedOff", "Check DC Path To Ground=No\r\n", kFloatingPair, "/D", 0, "", kNoDcPath},
        // Resistors of 1 / GMIN tie the pair to ground: the run goes on, with or without the warning.
        ProgramCase{"ResistorsAddedWithWarning", "Add DC Path To Ground=Yes\r\n", kFloatingPair, "/D", 0,
                    kResistorsAdded, ""},
        ProgramCase{"ResistorsAddedQuietly", "Add DC Path To Ground=Yes\r\nAdd DC Path To Ground Warning=No\r\n",
                    kFloatingPair, "/D", 0, "", "DC path"},
        // A B source fixing the voltage a source already fixes.
        ProgramCase{"BSourceLoop", "", "b loop\nV1 IN 0 1\nB1 IN 0 V=2\n.TRAN 1U 10U\n.END\n", "/T", 1, kCheckLoop, ""},
        ProgramCase{"BCurrentSourceIsNoLoop", "", "b current\nV1 IN 0 1\nB1 IN 0 I=1M\n.TRAN 1U 10U\n.END\n", "/T",
                    0, "", kCheckLoop},
        // An AC analysis whose only source has no AC magnitude.
        ProgramCase{"ZeroAcSourcesWarn", "", kBatteryOnly, "/A", 0, kZeroAc, ""},
        ProgramCase{"ZeroAcWarningSwitchedOff", "AC Signal Warning=No\r\n", kBatteryOnly, "/A", 0, "", kZeroAc},
        ProgramCase{"AcMagnitudeGivesNoWarning", "",
                    "ac source\nV1 IN 0 DC 1 AC 1\nR1 IN 0 1K\n.AC DEC 2 1K 10K\n.PRINT AC VM(IN)\n.END\n", "/A", 0, "",
                    kZeroAc},
        ProgramCase{"TransientGivesNoAcWarning", "", "battery\nV1 IN 0 DC 1\nR1 IN 0 1K\n.TRAN 1U 10U\n.END\n", "/T",
                    0, "", kZeroAc},
        // The strict connection rules.
        ProgramCase{"OpenResistorEndIsAllowed", "", "open end\nV1 IN 0 1\nR1 IN 0 1K\nR2 IN B 1K\n.TRAN 1U 10U\n.END\n",
                    "/T", 0, "", "connections"},
        ProgramCase{"FloatingNodesCheckRefusesAnOpenEnd", "Floating Nodes Check=Yes\r\n",
                    "open end\nV1 IN 0 1\nR1 IN 0 1K\nR2 IN B 1K\n.TRAN 1U 10U\n.END\n", "/T", 1,
                    "Less than two connections at analog node B.", ""},
        // A part named like a node.
        ProgramCase{"PartNamedLikeANode", "", "same name\nV1 R1 0 1\nR1 R1 0 1K\n.TRAN 1U 10U\n.END\n", "/T", 0,
                    "Part and node have the same name.", ""},
        ProgramCase{"PartNodeWarningSwitchedOff", "Part Node The Same Warning=No\r\n",
                    "same name\nV1 R1 0 1\nR1 R1 0 1K\n.TRAN 1U 10U\n.END\n", "/T", 0, "", "same name"}),
    [](const auto& info) { return std::string(info.param.label); });

// "Add Parentheses To Define": 2*X with X defined as 1+2 is 2*(1+2) = 6, or 2*1+2 = 4
// without the parentheses.
TEST(CompileChecksProgram, AddParenthesesToDefineSteersTheValue) {
  const struct {
    const char* preferences;
    double value;
  } cases[] = {{"", 6.0}, {"Add Parentheses To Define=Yes\r\n", 6.0}, {"Add Parentheses To Define=No\r\n", 4.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preferences);
    test::TempHome home;
    std::ofstream(home.path() / "qvlt.dat", std::ios::binary)
        << "[main]\r\nFileType=QVLT.DAT\r\nVersion=8.00\r\n[Preferences]\r\n" << c.preferences;
    const test::ProgramRun run = test::RunProgramOnText(
        home.path(), "define.ckt",
        "define\n.DEFINE X 1+2\nV1 A 0 DC {2*X}\nR1 A 0 1K\n.OPTIONS NUMDGT=8\n.TRAN 1U 2U\n.PRINT TRAN V(A)\n.END\n",
        "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    ASSERT_FALSE(rows.empty()) << run.output;
    EXPECT_NEAR(rows.back()[1], c.value, 1e-9);
  }
}

}  // namespace
}  // namespace qv
