// Pathological input ends at once with a message and a failing exit status, never with a
// hang, a run of hours or a silently wrong answer; run through the program as a user (or
// an unattended batch) runs it.
#include <gtest/gtest.h>

#include <string>

#include <fstream>
#include <sstream>

#include "analysis/numeric_output.h"
#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/message_record.h"
#include "plot/g2d_doc.h"
#include "plot/run_store.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

struct HostileCase {
  const char* what;
  const char* netlist;
  const char* analysis;
  const char* message;  // a part of what the program says
};

const HostileCase kCases[] = {
    {"a DC sweep whose point count does not fit an int",
     "x\nV1 1 0 DC 1\nR1 1 0 1K\n.DC V1 0 1E30 1E-30\n.PRINT DC V(1)\n.END\n", "/D", "The sweep would take 1e+60 points"},
    {"a nested DC sweep of 1e7 x 1e7 points",
     "x\nV1 1 0 DC 1\nV2 2 0 DC 1\nR1 1 2 1K\n.DC V1 0 1E7 1 V2 0 1E7 1\n.PRINT DC V(1)\n.END\n", "/D",
     "The sweep would take"},
    {"an empty DC list", "x\nV1 1 0 DC 1\nR1 1 0 1K\n.DC V1 LIST\n.PRINT DC V(1)\n.END\n", "/D",
     "The list of values of V1 is empty."},
    {"an AC sweep of no points", "x\nV1 1 0 AC 1\nR1 1 0 1K\n.AC DEC 0 1 1MEG\n.PRINT AC VM(1)\n.END\n", "/A",
     "The number of points '0' must be positive."},
    {"an AC sweep of negative points", "x\nV1 1 0 AC 1\nR1 1 0 1K\n.AC LIN -5 1 10\n.PRINT AC VM(1)\n.END\n", "/A",
     "The number of points '-5' must be positive."},
    {"a pulse period far below the time resolution",
     "x\nV1 1 0 PULSE(0 1 0 1E-301 1E-301 1E-301 1E-300)\nR1 1 0 1K\n.TRAN 1U 10U\n.PRINT TRAN V(1)\n.END\n", "/T",
     "periods of at least one Pulse source"},
    {"a billion printed rows", "x\nV1 1 0 DC 1\nR1 1 0 1K\n.TRAN 1E-9 1\n.PRINT TRAN V(1)\n.END\n", "/T",
     "The numeric output would print 1000000000 rows"},
    {"ten billion pulse periods in the run",
     "x\nV1 1 0 PULSE(0 1 0 1N 1N 1N 4N)\nR1 1 0 1K\n.TRAN 1 40\n.PRINT TRAN V(1)\n.END\n", "/T",
     "periods of at least one Pulse source"},
    {"a sine of forty billion periods", "x\nV1 1 0 SIN(0 1 1G)\nR1 1 0 1K\n.TRAN 1 40\n.PRINT TRAN V(1)\n.END\n", "/T",
     "more than 10,000,000 time steps"},
    {"a PWL repeated forever every nanosecond for ten seconds",
     "x\nV1 1 0 PWL(REPEAT FOREVER 0 0 1N 1 ENDREPEAT)\nR1 1 0 1K\n.TRAN 1 10\n.PRINT TRAN V(1)\n.END\n", "/T",
     "PWL will require more than 1,000,000 time steps"},
    {"a noise source of 1e15 samples", "x\nV1 1 0 NOISE(1E-20 1)\nR1 1 0 1K\n.TRAN 1U 10U\n.PRINT TRAN V(1)\n.END\n",
     "/T", "Insufficient memory"},
    {"an empty PWL", "x\nV1 1 0 PWL()\nR1 1 0 1K\n.TRAN 1U 10U\n.PRINT TRAN V(1)\n.END\n", "/T",
     "Need at least two values for 'PWL'"},
    {"a pulse of negative rise time",
     "x\nV1 1 0 PULSE(0 1 0 -1N 1N 1U 2U)\nR1 1 0 1K\n.TRAN 1U 10U\n.PRINT TRAN V(1)\n.END\n", "/T",
     "Time values must be >= 0."},
    {"a hundred million Monte Carlo cases",
     "x\nV1 1 0 DC 1\nR1 1 0 RM 1K\n.MODEL RM RES(R=1 DEV=1%)\n.TRAN 1U 10U\n.MC 100000000\n.PRINT TRAN V(1)\n.END\n",
     "/T", "More than 30000 Monte Carlo cases (100000000)."},
    {"a Monte Carlo seed beyond 32 bits",
     "x\nV1 1 0 DC 1\nR1 1 0 RM 1K\n.MODEL RM RES(R=1 DEV=1%)\n.TRAN 1U 10U\n.MC 3 SEED=1E20\n.PRINT TRAN V(1)\n.END\n",
     "/T", "The Monte Carlo seed 1E20 is too large"},
};

TEST(HostileInput, EndsAtOnceWithAMessage) {
  test::TempHome home;
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "hostile.ckt", c.netlist, c.analysis);
    EXPECT_EQ(run.exitStatus, 1) << run.messages;
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
  }
  // A temperature list has the case limit of a range (it once ran 10 000 cases).
  std::string temperatures = ".TEMP";
  for (int k = 0; k <= 1000; ++k) temperatures += " " + std::to_string(k % 100);
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "temps.ckt", "x\nV1 1 0 DC 1\nR1 1 0 1K\n.TRAN 1U 10U\n" + temperatures + "\n.PRINT TRAN V(1)\n.END\n",
      "/T");
  EXPECT_EQ(run.exitStatus, 1) << run.messages;
  EXPECT_NE(run.messages.find("More than 1000 cases in stepping settings."), std::string::npos) << run.messages;
}

TEST(HostileInput, IncludeOfADeviceIsRefused) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "dev.ckt", "x\n.INCLUDE /dev/zero\nV1 1 0 DC 1\nR1 1 0 1K\n.DC V1 0 1 1\n.PRINT DC V(1)\n.END\n",
      "/D");
  EXPECT_EQ(run.exitStatus, 1) << run.messages;
  EXPECT_NE(run.messages.find("is not a regular file"), std::string::npos) << run.messages;
}

// Input that looks odd but is sound runs and gives the right numbers.
struct SoundOddCase {
  const char* what;
  std::string netlist;
  double current;  // I(R1) printed in the DC sweep's last row, V1 = 1
};

TEST(HostileInput, OddButSoundInputRunsRight) {
  const std::string longValue = "1" + std::string(60, '0') + "E-57";  // 1000 ohms written in 64 characters
  const std::string longA = "R" + std::string(80, 'A') + "1";
  const std::string longB = "R" + std::string(80, 'A') + "2";
  // A function source summing 30 000 terms (once too deep for the symbolic derivative's
  // stack): V(2) = 30 000 V(1)^2 across 30 MEG.
  std::string longSum = "V(1)*V(1)";
  for (int k = 1; k < 30000; ++k) longSum += "+V(1)*V(1)";
  const SoundOddCase cases[] = {
      {"carriage-return line ends", "x\rV1 1 0 DC 1\rR1 1 0 1K\r.OPTIONS NUMDGT=6\r.DC V1 0 1 1\r.PRINT DC I(R1)\r.END\r",
       1e-3},
      {"a value of 64 characters",
       "x\nV1 1 0 DC 1\nR1 1 0 " + longValue + "\n.OPTIONS NUMDGT=6\n.DC V1 0 1 1\n.PRINT DC I(R1)\n.END\n", 1e-3},
      // Two resistors whose names differ only after the 80th character stay two parts:
      // 1K and 1K in parallel on top of R1's 1K leave R1's current alone.
      {"names differing after 80 characters",
       "x\nV1 1 0 DC 1\nR1 1 0 1K\n" + longA + " 1 0 1K\n" + longB +
           " 1 0 1K\n.OPTIONS NUMDGT=6\n.DC V1 0 1 1\n.PRINT DC I(R1) I(V1)\n.END\n",
       1e-3},
      {"a sum of 30 000 terms",
       "x\nV1 1 0 DC 1\nB1 2 0 V=" + longSum +
           "\nR1 2 0 30MEG\n.OPTIONS NUMDGT=6\n.DC V1 0 1 1\n.PRINT DC I(R1)\n.END\n",
       1e-3},
  };
  test::TempHome home;
  for (const SoundOddCase& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "odd.ckt", c.netlist, "/D");
    EXPECT_EQ(run.exitStatus, 0) << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    ASSERT_FALSE(rows.empty()) << run.output << run.messages;
    ASSERT_GE(rows.back().size(), 2u);
    EXPECT_NEAR(rows.back()[1], c.current, 1e-9) << run.output;
  }
}

// Hundreds of .PRINT statements each give their column, in statement order (the 256th
// statement once lost its place), with the right values.
TEST(HostileInput, ManyPrintStatementsKeepTheirOrder) {
  constexpr int kStatements = 300;
  std::string netlist = "x\nV1 1 0 DC 1\nR1 1 0 1K\n.OPTIONS NUMDGT=6\n.DC V1 0 1 1\n";
  for (int k = 1; k <= kStatements; ++k) netlist += ".PRINT DC V(1)*" + std::to_string(k) + "\n";
  netlist += ".END\n";
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "prints.ckt", netlist, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty()) << run.messages;
  const std::vector<double>& last = rows.back();  // V1 = 1, then V(1)*1 .. V(1)*300
  ASSERT_EQ(last.size(), static_cast<std::size_t>(kStatements + 1));
  for (int k = 1; k <= kStatements; ++k) EXPECT_NEAR(last[static_cast<std::size_t>(k)], k, 1e-9) << k;
}

// A run whose store of points runs out of room (here: its budget lowered) ends with
// 15002 and a failing result; the points computed so far are kept and printed.
class RunStoreBudgetTest : public test::EngineFixture {
 protected:
  void TearDown() override {
    RunStore::budgetBytes = kBudget;
    test::EngineFixture::TearDown();
  }
  const std::size_t kBudget = RunStore::budgetBytes;
};

TEST_F(RunStoreBudgetTest, AStoreOutOfRoomEndsTheRunAsAFailure) {
  auto* document = new CTxtDoc;
  const auto path = home.path() / "rc.ckt";
  {
    std::ofstream out(path, std::ios::binary);
    out << "rc\nV1 1 0 DC 1\nR1 1 2 1K\nC1 2 0 1U\n.TRAN 1M 20M 0 1U\n.PRINT TRAN V(2)\n.END\n";
  }
  ASSERT_EQ(LoadSpiceTextFile(*document, path.string()), kMsgOk);
  ASSERT_EQ(RunAnalysis(*document, 0, false), kMsgOk) << Messages();
  RunStore::budgetBytes = 5 * kRunStoreBlockValues * sizeof(double);  // room for about 8 000 points
  CG2DDoc& analysis = AnalysisDocumentOf(*document);
  EXPECT_NE(analysis.ExecuteRun(0), kMsgOk);
  bool outOfMemory = false;
  for (const MessageRecord& m : ui.messages) outOfMemory = outOfMemory || m.messageId == kMsgOutOfMemory;
  EXPECT_TRUE(outOfMemory) << Messages();
  analysis.CloseNumericOutput();
  std::ifstream in(NumericOutputFileName(analysis.CircuitPath(), 0), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The rows hold the charging capacitor's voltage, never zeros after the start.
  const auto rows = test::ValueTableRows(text.str());
  ASSERT_GT(rows.size(), 3u) << text.str();
  for (std::size_t r = 2; r < rows.size(); ++r) EXPECT_GT(rows[r].back(), 0.0) << text.str();
  EndAnalysis(*document, false);
  delete document;
}

}  // namespace
}  // namespace qv
