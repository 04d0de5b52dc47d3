// The shipped library's flip-flops, latches, tri-state buffers and pull-ups drawn on a
// schematic and run through the program's command line (quasivolt file /T): a JK
// flip-flop with J, K and preset pulled up toggles on every falling clock edge once its
// clear is released, and a tri-state buffer enabled by a second pull-up passes Q on
// (tests/data/digital_parts/jk_toggle_drawn.cir; NOM.LIB's zero-delay D0_EFF and D0_TGATE).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/digital_state_rows.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

// A copy of a drawn circuit of the test data run by the program with /T.
ProgramRun RunDrawnCopy(const TempHome& home, const std::string& name) {
  const std::filesystem::path drawn = home.path() / name;
  std::filesystem::copy_file(TestDataDir() / "digital_parts" / name, drawn);
  return RunProgram(drawn, "/T");
}

TEST(DigitalPartsProgram, DrawnJkFlipFlopTogglesThroughATristateBuffer) {
  TempHome home;
  const ProgramRun run = RunDrawnCopy(home, "jk_toggle_drawn.cir");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const auto rows = DigitalStateRows(run.output, 3);  // D(CLK), D(Q), D(OUT)
  ASSERT_GT(rows.size(), 50u) << run.output;
  // The clock falls at 20, 40, 60 and 80 ns (the flip-flop's edge); the clear holds Q at
  // '0' until 5 ns. Rows within half a nanosecond of an edge are left out.
  for (const auto& [time, states] : rows) {
    if (std::fmod(time + 0.5e-9, 20e-9) < 1e-9) continue;
    int fallingEdges = 0;
    for (double edge = 20e-9; edge <= time; edge += 20e-9) ++fallingEdges;
    const char q = fallingEdges % 2 ? '1' : '0';
    EXPECT_EQ(states[1], q) << time << "\n" << run.output;
    EXPECT_EQ(states[2], q) << time;
  }
}

// A stimulus whose COMMAND names a .DEFINE (as the part's attribute dialog writes it; here
// a grid text of the schematic) runs the define's commands, a LABEL and a GOTO loop among
// them: 0 until 10 ns, 1 until 20 ns, 0, then the labelled 5 ns pulse at 25 ns and once
// more at 35 ns (tests/data/digital_parts/stim_define_drawn.cir).
TEST(DigitalPartsProgram, AStimulusRunsTheDefineItsCommandNames) {
  TempHome home;
  const ProgramRun run = RunDrawnCopy(home, "stim_define_drawn.cir");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  EXPECT_EQ(run.messages, "");
  const auto rows = DigitalStateRows(run.output, 1);  // D(CLK)
  ASSERT_EQ(rows.size(), 61u) << run.output;
  for (const auto& [time, states] : rows) {
    const double ns = time * 1e9;
    if (ns < 0.5) continue;  // the first command's level arrives just after the start
    const bool high = (ns >= 10 && ns < 20) || (ns >= 25 && ns < 30) || (ns >= 35 && ns < 40);
    EXPECT_EQ(states[0], high ? '1' : '0') << ns << " ns\n" << run.output;
  }
}

}  // namespace
}  // namespace qv::test
