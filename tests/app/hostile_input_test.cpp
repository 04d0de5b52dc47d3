// Pathological input ends at once with a message and a failing exit status, never with a
// hang, a run of hours or a silently wrong answer; run through the program as a user (or
// an unattended batch) runs it.
#include <gtest/gtest.h>

#include <string>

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
    {"ten billion pulse periods in the run",
     "x\nV1 1 0 PULSE(0 1 0 1N 1N 1N 4N)\nR1 1 0 1K\n.TRAN 1 40\n.PRINT TRAN V(1)\n.END\n", "/T",
     "periods of at least one Pulse source"},
};

TEST(HostileInput, EndsAtOnceWithAMessage) {
  test::TempHome home;
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "hostile.ckt", c.netlist, c.analysis);
    EXPECT_EQ(run.exitStatus, 1) << run.messages;
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
  }
}

}  // namespace
}  // namespace qv
