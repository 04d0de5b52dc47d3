// Stepped and Monte Carlo cases in worker processes: a run whose cases go to four workers
// leaves the same numeric output (to the byte, the run-time figure aside), the same
// stored curves and branch records and the same messages in the same order as the run of
// its cases one after another; a run the user stops while the workers run keeps whole
// cases that agree with the full run, and leaves no worker process behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot/case_workers.h"
#include "tests/app/case_worker_log.h"
#include "tests/app/parallel_cases_fixture.h"

namespace qv {
namespace {

struct ParallelCasesCase {
  const char* name;
  std::string netlist;
  int kind;
  std::size_t operatingPoints = 0;  // the operating point reports the output holds
};

std::size_t OccurrencesIn(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Serial and parallel runs of each netlist: the same to the byte, curve and message.
TEST_F(ParallelCasesTest, WorkersGiveTheOutputCurvesAndMessagesOfASerialRun) {
  const std::vector<ParallelCasesCase> cases = {
      {"Monte Carlo AC sweep with a seed", kParallelAmplifier, 1},
      {"stepped DC sweep over a temperature list",
       "Stepped diode\r\nV1 IN 0 DC 1\r\nR1 IN A 1K\r\nD1 A 0 DM\r\n.MODEL DM D(IS=1E-14 RS=5)\r\n"
       ".OPTIONS NUMDGT=8\r\n.TEMP 0 50\r\n.DC V1 0 2 0.1\r\n.STEP LIN R1 1K 9K 1K\r\n.PRINT DC V(A) I(D1)\r\n.END\r\n",
       2},
      {"stepped DC sweep of two variables",
       "Two sources\r\nV1 IN 0 DC 1\r\nV2 B 0 DC 1\r\nR1 IN A 1K\r\nR2 B A 2K\r\nR3 A 0 3K\r\n"
       ".OPTIONS NUMDGT=8\r\n.DC V1 0 2 0.5 V2 0 1 0.5\r\n.STEP LIN R3 1K 6K 1K\r\n.PRINT DC V(A)\r\n.END\r\n",
       2},
      {"Monte Carlo DC sweep whose failing cases are left out",
       "Switch shorting its own control node\r\nV1 A 0 DC 1\r\nR1 A X RM 1k\r\nS1 X 0 X 0 SMOD\r\n"
       ".MODEL RM RES(R=1 DEV=10%)\r\n.MODEL SMOD VSWITCH(RON=1 ROFF=1k VON=0.5 VOFF=0.49)\r\n"
       ".OPTIONS NUMDGT=10\r\n.DC V1 1 2 0.5\r\n.MC 40 UNIFORM SEED=3\r\n.PRINT DC V(X)\r\n.END\r\n",
       2},
      {"Monte Carlo DC sweep that fails for every draw",
       "Switch shorting its own control node\r\nV1 A 0 DC 1\r\nR1 A X RM 1k\r\nS1 X 0 X 0 SMOD\r\n"
       ".MODEL RM RES(R=1 DEV=10%)\r\n.MODEL SMOD VSWITCH(RON=1 ROFF=1MEG VON=0.5 VOFF=0.49)\r\n"
       ".OPTIONS NUMDGT=10\r\n.DC V1 1 2 0.5\r\n.MC 30 UNIFORM SEED=3\r\n.PRINT DC V(X)\r\n.END\r\n",
       2},
      // Every case compiles the circuit again: a worker passes over the cases before its
      // block without compiling them, and compiles for its first case.
      {"stepped define compiled for every case",
       "Divider of a define\r\nV1 IN 0 DC 1\r\nR1 IN A {RV}\r\nR2 A 0 1K\r\nD1 A 0 DM\r\n.MODEL DM D(IS=1E-14)\r\n"
       ".PARAM RV=1K\r\n.OPTIONS NUMDGT=8\r\n.DC V1 0 2 0.5\r\n.STEP PARAM RV LIST 1K 2K 3K 5K 8K 13K 21K\r\n"
       ".PRINT DC V(A) I(D1)\r\n.END\r\n",
       2},
      // A define stepped outside a resistor: the define changes (and compiles) every third
      // case only, so a block that starts between two changes must still run the circuit
      // compiled for the define's present value.
      {"nested stepping of a define and a resistor",
       "Divider of a define\r\nV1 IN 0 DC 1\r\nR1 IN A {RV}\r\nR2 A 0 1K\r\nD1 A 0 DM\r\n.MODEL DM D(IS=1E-14)\r\n"
       ".PARAM RV=1K\r\n.OPTIONS NUMDGT=8\r\n.DC V1 0 2 0.5\r\n.STEP PARAM RV LIST 1K 4K 9K\r\n"
       ".STEP LIN R2 1K 3K 1K\r\n.PRINT DC V(A) I(D1)\r\n.END\r\n",
       2},
      {"stepped transient of an RC low-pass",
       "RC step\r\nV1 IN 0 PULSE(0 1 0 1U 1U 50U 100U)\r\nR1 IN OUT 1K\r\nC1 OUT 0 10N\r\n"
       ".OPTIONS NUMDGT=8\r\n.TRAN 1U 200U\r\n.STEP LIN R1 1K 9K 1K\r\n.PRINT TRAN V(OUT) I(C1)\r\n.END\r\n",
       0},
      // The workers write their cases' value tables from the column widths and scales
      // they have seen; these runs change both in cases that a later block's worker never
      // sees, so the run's process must not take that worker's text.
      {"stepped DC sweep whose output turns negative in a later case",
       "Divider of a stepped source\r\nV1 IN 0 DC 1\r\nV2 B 0 DC {VB}\r\nR1 IN A 1K\r\nR2 B A 1K\r\nR3 A 0 1K\r\n"
       ".PARAM VB=1\r\n.OPTIONS NUMDGT=6\r\n.DC V1 0 2 0.5\r\n.STEP PARAM VB LIST 1 2 1.5 -1E-12 2.5 3 1 2 1.5\r\n"
       ".PRINT DC V(A)\r\n.END\r\n",
       2},
      {"stepped DC sweep whose scale moves in a later case",
       "Divider of a stepped source\r\nV1 IN 0 DC 1\r\nV2 B 0 DC {VB}\r\nR1 IN A 1K\r\nR2 B A 1K\r\nR3 A 0 1K\r\n"
       ".PARAM VB=1\r\n.OPTIONS NUMDGT=6\r\n.DC V1 0 2 0.5\r\n.STEP PARAM VB LIST 1 2 1.5 9000 2.5 3 1 2 1.5\r\n"
       ".PRINT DC V(A)\r\n.END\r\n",
       2},
      {"Monte Carlo transient of a diode rectifier with the operating point",
       "Rectifier\r\nV1 IN 0 SIN(1 5 10K)\r\nD1 IN OUT DM\r\nR1 OUT 0 RM 10K\r\nC1 OUT 0 CC 100N\r\n"
       ".MODEL DM D(IS=1E-14 RS=5 CJO=2P DEV=20%)\r\n.MODEL RM RES(R=1 DEV=10%)\r\n"
       ".MODEL CC CAP(C=1 DEV=5%)\r\n.OPTIONS NUMDGT=8\r\n.TRAN 2U 300U 0 1U\r\n.MC 21 GAUSS SEED=7\r\n"
       ".PRINT TRAN V(OUT) I(D1)\r\n.END\r\n",
       0, 21},
  };
  for (const ParallelCasesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ParallelCasesOutcome serial = Run(c.netlist, c.kind, 1);
    const ParallelCasesOutcome parallel = Run(c.netlist, c.kind, 4);
    EXPECT_EQ(serial.result, parallel.result);
    EXPECT_GT(serial.branches.size(), 3u);
    EXPECT_FALSE(serial.output.empty());
    EXPECT_EQ(serial.output, parallel.output);
    if (c.operatingPoints) {
      EXPECT_EQ(OccurrencesIn(serial.output, "DC Operating Point Voltages"), c.operatingPoints);
    }
    EXPECT_EQ(serial.messages, parallel.messages);
    ASSERT_EQ(serial.branches.size(), parallel.branches.size());
    ExpectSameBranches(serial.branches, parallel.branches, serial.branches.size());
    EXPECT_EQ(serial.curves, parallel.curves);
  }
}

// Where the cases' widths and scales stay as the first case left them, the run's process
// takes the tables the workers wrote; where a later case widens a column or moves a scale
// that a later block's worker cannot know of, it writes that block's tables itself (the
// outputs are compared to the serial run's above).
TEST_F(ParallelCasesTest, WorkersTablesAreTakenOnlyWhereTheirStateIsTheRunsOwn) {
  struct TableCase {
    const char* name;
    const char* values;
    const char* format;  // the rows' value format, or the output's own
    bool rewritten;
  };
  const std::vector<TableCase> cases = {
      {"steady widths", "1 2 1.5 3 2.5 3 1 2 1.5", nullptr, false},
      {"a wider value in the second block", "1 2 1.5 -1E-12 2.5 3 1 2 1.5", nullptr, true},
      {"steady engineering scale", "1 2 1.5 3 2.5 3 1 2 1.5", "6", false},
      {"a larger scale in the second block", "1 2 1.5 9000 2.5 3 1 2 1.5", "6", true},
  };
  // The fourth case (the one that widens or rescales) starts only once the seven others
  // have ended: the cases after it are then surely run by workers that never saw it,
  // however the machine's load orders the workers.
  test::WatchedCaseWorkers watched;
  ASSERT_TRUE(watched.ok());
  ASSERT_EQ(CasePieceSize(8, 4), 1);
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string netlist = std::string(
                                    "Divider of a stepped source\r\nV1 IN 0 DC 1\r\nV2 B 0 DC {VB}\r\nR1 IN A 1K\r\n"
                                    "R2 B A 1K\r\nR3 A 0 1K\r\n.PARAM VB=1\r\n.OPTIONS NUMDGT=6\r\n.DC V1 0 2 0.5\r\n"
                                    ".STEP PARAM VB LIST ") +
                                c.values + "\r\n.PRINT DC V(A)\r\n.END\r\n";
    const ParallelCasesOutcome serial = Run(netlist, 2, 1, {}, c.format);
    const CaseTableCounts before = CaseTablesReplayed();
    watched.log().ended.store(0);
    watched.log().holdCase.store(3);
    watched.log().waitFor.store(7);
    const ParallelCasesOutcome parallel = Run(netlist, 2, 4, {}, c.format);
    watched.log().waitFor.store(0);
    EXPECT_FALSE(watched.log().waitedTooLong.load());
    const CaseTableCounts after = CaseTablesReplayed();
    EXPECT_EQ(serial.output, parallel.output);
    // Eight cases after the first, one table each.
    EXPECT_EQ(after.worker - before.worker + after.here - before.here, 8);
    EXPECT_GT(after.worker - before.worker, 0);
    if (c.rewritten) EXPECT_GT(after.here - before.here, 0);
    else EXPECT_EQ(after.here, before.here);
  }
}

// A circuit run twice in one session lists its model warnings once in each output.
TEST_F(ParallelCasesTest, ASecondRunListsTheModelWarningsOnce) {
  const std::string netlist =
      "Duplicated parameter\r\nV1 A 0 DC 1\r\nR1 A B 1K\r\nD1 B 0 DM\r\n.MODEL DM D(IS=1E-14 IS=2E-14)\r\n"
      ".DC V1 0 1 0.5\r\n.PRINT DC V(B)\r\n.END\r\n";
  const std::string warning = "Warning duplicated parameter IS in model DM.";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const ParallelCasesOutcome outcome = Run(netlist, 2, 1);
    ASSERT_EQ(outcome.result, kMsgOk);
    EXPECT_EQ(OccurrencesIn(outcome.output, warning), 1u) << outcome.output;
  }
}

// Esc while the workers run: the run ends as stopped with whole cases that agree with the
// full run, and every worker process is gone.
TEST_F(ParallelCasesTest, StopWhileWorkersRunKeepsWholeCases) {
  std::string netlist = kParallelAmplifier;
  netlist.replace(netlist.find(".MC 37"), 6, ".MC 400");
  const ParallelCasesOutcome full = Run(netlist, 1, 1);
  ASSERT_EQ(full.result, kMsgOk);
  ASSERT_EQ(full.branches.size(), 400u);
  // The pumps of the first case (it runs before the workers start), then a few more.
  std::string single = kParallelAmplifier;
  single.replace(single.find(".MC 37"), 6, "*");
  const int firstCase = Run(single, 1, 1).pumps;
  std::deque<int> keys(static_cast<std::size_t>(firstCase + 3), 0);
  keys.push_back(kKeyEscape);
  const ParallelCasesOutcome stopped = Run(netlist, 1, 4, keys);
  EXPECT_EQ(stopped.result, kMsgStoppedByUser);
  const std::size_t kept = stopped.branches.size();
  EXPECT_GE(kept, 1u);
  EXPECT_LT(kept, 400u);
  ExpectSameBranches(full.branches, stopped.branches, kept);
  for (std::size_t p = 0; p < full.curves.size(); ++p) {
    ASSERT_EQ(stopped.curves[p].size(), kept);
    for (std::size_t b = 0; b < kept; ++b) EXPECT_EQ(stopped.curves[p][b], full.curves[p][b]) << "branch " << b;
  }
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// The program itself: the printed output of a Monte Carlo run is the same whatever the
// number of worker processes.
TEST(ParallelCasesProgram, PrintedMonteCarloOutputIsTheSameForAnyWorkerCount) {
  test::TempHome home;
  const std::filesystem::path circuit = home.path() / "amplifier.ckt";
  {
    std::ofstream out(circuit, std::ios::binary);
    out << kParallelAmplifier;
  }
  std::string first;
  for (int workers : {1, 3, 8}) {
    SCOPED_TRACE(workers);
    const test::ProgramRun run = test::RunProgramAt(QV_PROGRAM_PATH, "QUASIVOLT_THREADS=" + std::to_string(workers),
                                                    "\"" + circuit.string() + "\" /A", home.path());
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const std::string output = WithoutRunSeconds(run.output, 1);
    EXPECT_GT(test::ValueTableRows(output).size(), 37u);
    if (first.empty()) first = output;
    else EXPECT_EQ(output, first);
  }
}

}  // namespace
}  // namespace qv
