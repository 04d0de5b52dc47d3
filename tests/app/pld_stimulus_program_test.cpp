// Programmable arrays and file stimuli through the program's command line
// (quasivolt file /T): the arrays' fuse maps come from a JEDEC file beside the circuit and
// from DATA, the stimulus from a file beside the circuit; bad files end the run with their
// message.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/digital_state_rows.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

ProgramRun RunBeside(const TempHome& home, const std::string& circuit, const std::vector<std::string>& files) {
  for (const std::string& f : files) std::filesystem::copy_file(TestDataDir() / "pld" / f, home.path() / f);
  std::filesystem::copy_file(TestDataDir() / "pld" / circuit, home.path() / circuit);
  return RunProgram(home.path() / circuit, "/T");
}

// The state printed at the last row at or before t.
char At(const std::vector<DigitalStateRow>& rows, double t, std::size_t column) {
  char c = '?';
  for (const auto& [time, states] : rows)
    if (time <= t + 1e-15) c = states[column];
  return c;
}

TEST(PldProgram, ParityArraysComputeTheTruthTable) {
  TempHome home;
  const ProgramRun run = RunBeside(home, "xor3.ckt", {"xor3.jed"});
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = DigitalStateRows(run.output, 4);
  ASSERT_GT(rows.size(), 8u) << run.output;
  for (int k = 0; k < 8; ++k) {
    const int ones = (k & 1) + ((k >> 1) & 1) + ((k >> 2) & 1);
    // Inputs as printed, then the parity two array delays (4 ns) after they change.
    const double t = 20e-9 * k + 15e-9;
    EXPECT_EQ(At(rows, t, 0), (k & 4) ? '1' : '0') << k;
    EXPECT_EQ(At(rows, t, 3), ones % 2 ? '1' : '0') << "inputs " << k << "\n" << run.output;
  }
}

TEST(PldProgram, FileStimulusDrivesItsPins) {
  TempHome home;
  const ProgramRun run = RunBeside(home, "fstim.ckt", {"count.stm"});
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = DigitalStateRows(run.output, 3);
  struct Row { double t; const char* states; };
  for (const Row& r : {Row{5e-9, "000"}, Row{15e-9, "110"}, Row{25e-9, "101"}, Row{45e-9, "011"}})
    EXPECT_EQ((std::string{At(rows, r.t, 0), At(rows, r.t, 1), At(rows, r.t, 2)}), r.states) << r.t << "\n" << run.output;
}

TEST(PldProgram, BadFilesEndTheRunWithTheirMessage) {
  struct Case { const char* circuit; const char* file; const char* message; };
  const Case cases[] = {
      {"bad_fuses.ckt", "bad_fuses.jed", "Address 4 has not been defined."},
      {"bad_radix.ckt", "bad_radix.stm", "Invalid value 'G'."},
  };
  for (const Case& c : cases) {
    TempHome home;
    const ProgramRun run = RunBeside(home, c.circuit, {c.file});
    EXPECT_NE(run.exitStatus, 0) << c.circuit;
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.circuit << "\n" << run.messages;
  }
}

}  // namespace
}  // namespace qv::test
