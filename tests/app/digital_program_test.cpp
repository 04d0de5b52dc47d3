// Digital circuits written as SPICE text, run by the program itself (quasivolt file /T):
// the numeric output shows each printed node's state character at every row, the states
// agree with the event lists Icarus Verilog made for the same networks
// (tests/data/digital/make_reference.sh), and the flip-flop's and the constraint's timing
// violations appear as "Digital Warning" blocks with the summary after the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/digital_state_rows.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

struct DigitalChange {
  double time;
  std::string node;
  char value;
};

std::vector<DigitalChange> Reference(const std::string& name) {
  std::ifstream in(TestDataDir() / "digital" / (name + ".ref"));
  std::vector<DigitalChange> out;
  std::string node, value;
  double time = 0;
  while (in >> time >> node >> value) out.push_back({time, node, value[0]});
  return out;
}

ProgramRun RunNetwork(const TempHome& home, const std::string& name) {
  const std::filesystem::path circuit = home.path() / (name + ".ckt");
  std::filesystem::copy_file(TestDataDir() / "digital" / (name + ".ckt"), circuit);
  return RunProgram(circuit, "/T");
}

// Every row at least 10 ps from each reference change (later than `from`, where both
// simulators agree) shows the reference state of each printed node.
void CompareRows(const std::string& name, double from) {
  TempHome home;
  const ProgramRun run = RunNetwork(home, name);
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const HeadedDigitalTable table = HeadedDigitalRows(run.output);
  const std::vector<DigitalChange> reference = Reference(name);
  ASSERT_FALSE(table.columns.empty()) << run.output;
  int compared = 0;
  for (const auto& [time, states] : table.rows) {
    if (time <= from) continue;
    bool nearChange = false;
    for (const DigitalChange& c : reference) nearChange = nearChange || std::fabs(c.time - time) < 1e-11;
    if (nearChange) continue;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const std::string node = table.columns[c].substr(2, table.columns[c].size() - 3);
      char expected = '?';
      for (const DigitalChange& r : reference)
        if (r.node == node && r.time <= time) expected = r.value;
      EXPECT_EQ(states[c], expected) << name << " " << node << " at " << time;
      ++compared;
    }
  }
  EXPECT_GT(compared, 50) << name;
}

TEST(DigitalProgram, RippleCounterRowsAgreeWithTheReference) { CompareRows("ripple_counter", 1e-9); }
TEST(DigitalProgram, AdderRowsAgreeWithTheReference) { CompareRows("adder4", 10e-9); }
TEST(DigitalProgram, FlipFlopRowsAgreeWithTheReference) { CompareRows("dff_timing", 1e-9); }
TEST(DigitalProgram, TristateBusRowsAgreeWithTheReference) { CompareRows("tristate_bus", 10e-9); }

// The user guide's two-bit counter, printed every 5 ns so that every other row falls on a
// clock edge: every row, those at the edges included, shows the states Icarus Verilog's
// $strobe prints at that time (after the changes at it). The rows at 50 and 90 ns showed
// the clock before its edge and those at 10, 30 and 70 ns after it: the row times (a
// multiple of the print step) and the edges' (of the digital tick) differ in their last
// bits, either way.
TEST(DigitalProgram, RowsAtAnEdgeShowTheStatesAfterIt) {
  TempHome home;
  const ProgramRun run = RunNetwork(home, "ripple_counter_rows");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const HeadedDigitalTable table = HeadedDigitalRows(run.output);
  ASSERT_EQ(table.columns, (std::vector<std::string>{"D(CLK)", "D(Q0)", "D(Q1)"})) << run.output;
  std::ifstream in(TestDataDir() / "digital" / "ripple_counter_rows.ref");
  std::vector<std::pair<double, std::string>> strobed;
  double ns = 0;
  std::string clk, q0, q1;
  while (in >> ns >> clk >> q0 >> q1) strobed.emplace_back(ns * 1e-9, clk + q0 + q1);
  ASSERT_EQ(strobed.size(), 21u);
  ASSERT_EQ(table.rows.size(), strobed.size()) << run.output;
  for (std::size_t i = 0; i < strobed.size(); ++i) {
    EXPECT_NEAR(table.rows[i].first, strobed[i].first, 1e-13);
    EXPECT_EQ(table.rows[i].second, strobed[i].second) << "at " << strobed[i].first;
  }
}

TEST(DigitalProgram, SetupAndHoldViolationsAreWarnedInTheNumericOutput) {
  TempHome home;
  const ProgramRun run = RunNetwork(home, "dff_timing");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  // D rises at 38 ns, the clock at 40 ns (setup 3 ns needed), D falls at 41 ns (hold 2 ns).
  const char* const blocks[] = {
      "\nDigital Warning\nD input setup time violation at t=4e-08\nDevice U1\nD input changed at 3.8e-08\n"
      "Required D input setup time is 3e-09\nMeasured D input setup time is 2e-09\n",
      "\nDigital Warning\nD input hold violation at t=4.1e-08\nDevice U1\nClock changed at 4e-08\n"
      "D input changed at 4.1e-08\nRequired D input hold time is 2e-09\nMeasured D input hold time is 1e-09\n",
      "\nDigital Warning\nSetup time violation at t=4e-08\nDevice U2\nMinimum setup time is 3e-09\n"
      "Node D, measured setup time was 2e-09\n\n",
      "\nDigital Warning\n*Hold time violation at t=4.1e-08\nDevice U2\nMinimum hold time is 2e-09\n"
      "Node D, measured hold time was 1e-09\n\n",
  };
  std::string output = run.output;
  for (char& c : output)
    if (c == '\r') c = ' ';
  output.erase(std::remove(output.begin(), output.end(), ' '), output.end());
  for (const char* block : blocks) {
    std::string wanted = block;
    wanted.erase(std::remove(wanted.begin(), wanted.end(), ' '), wanted.end());
    EXPECT_NE(output.find(wanted), std::string::npos) << block << "\n" << run.output;
  }
  EXPECT_NE(run.messages.find("4 digital warning messages."), std::string::npos) << run.messages;
}

// The warning limits, the summary's number, and the WIDTH, FREQ and SETUP_HOLD checks of a
// CONSTRAINT on a clock, each case a circuit whose violations are counted by hand.
TEST(DigitalProgram, ConstraintWarningsTheirLimitAndTheSummary) {
  struct Case {
    const char* what;
    const char* options;
    const char* stimulus;  // the items after "+ 0NS 0" of the clock CLK
    const char* check;
    int blocks;               // "Digital Warning" blocks in the numeric output
    const char* summary;      // the summary on the messages, "" for none
    const char* line;         // one line every block of the case has (or "")
  };
  // Ten 2 ns high pulses, 10 ns apart.
  const char* const kTenPulses = "+ REPEAT 10 TIMES\n+ +8NS 1\n+ +2NS 0\n+ ENDREPEAT\n";
  const Case cases[] = {
      {"ten width violations, DIGERRLIMIT 3", ".OPTIONS DIGERRLIMIT=3\n", kTenPulses, "WIDTH: NODE=CLK MIN_HI=5NS", 3,
       "3 digital warning messages.", "Minimum high width is 5e-09"},
      {"ten width violations", "", kTenPulses, "WIDTH: NODE=CLK MIN_HI=5NS", 10, "10 digital warning messages.",
       "Node CLK, measured width was 2e-09"},
      {"one violation: the singular", "", "+ 10NS 1\n+ 12NS 0\n+ 40NS 1\n", "WIDTH: NODE=CLK MIN_HI=5NS", 1,
       "1 digital warning message.", "Width high violation at t=1.2e-08"},
      {"wide enough", "", "+ 10NS 1\n+ 16NS 0\n", "WIDTH: NODE=CLK MIN_HI=5NS", 0, "", ""},
      // Ten 5 ns periods (10 ns is the shortest allowed), one good period, then fast again.
      {"frequency once until a good period", "",
       "+ REPEAT 10 TIMES\n+ +2.5NS 1\n+ +2.5NS 0\n+ ENDREPEAT\n+ +20NS 1\n+ +20NS 0\n"
       "+ REPEAT 3 TIMES\n+ +2.5NS 1\n+ +2.5NS 0\n+ ENDREPEAT\n",
       "FREQ: NODE=CLK MAXFREQ=100MEG", 2, "2 digital warning messages.", "Minimum period is 1e-08"},
      {"setup and hold of 0 never warn", "", kTenPulses,
       "SETUP_HOLD: CLOCK LH=CLK DATA(1)=D SETUPTIME=0 HOLDTIME=0", 0, "", ""},
  };
  for (const Case& c : cases) {
    TempHome home;
    const std::string text = std::string("Constraint warnings\n.MODEL IO_STD UIO\n") + c.options +
                             "U0 STIM(1,1) $G_DPWR $G_DGND CLK IO_STD\n+ 0NS 0\n" + c.stimulus +
                             "U1 STIM(1,1) $G_DPWR $G_DGND D IO_STD\n+ 0NS 0\n+ 9NS 1\n+ 29NS 0\n"
                             "U2 CONSTRAINT(2) $G_DPWR $G_DGND CLK D IO_STD\n+ " + c.check +
                             "\n.PRINT TRAN D(CLK)\n.TRAN 1NS 200NS\n.END\n";
    const ProgramRun run = RunProgramOnText(home.path(), "warnings.ckt", text, "/T");
    ASSERT_EQ(run.exitStatus, 0) << c.what << "\n" << run.messages;
    std::string output = run.output;  // lines end in "\r\n" on the way out
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    int blocks = 0, withLine = 0;
    for (std::size_t at = output.find("\nDigital Warning\n"); at != std::string::npos;
         at = output.find("\nDigital Warning\n", at + 1)) {
      ++blocks;
      const std::size_t end = output.find("\n\n", at + 1);
      const std::string block = output.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
      if (*c.line && block.find(std::string(c.line) + "\n") != std::string::npos) ++withLine;
    }
    EXPECT_EQ(blocks, c.blocks) << c.what << "\n" << run.output;
    if (*c.line) {
      EXPECT_EQ(withLine, c.blocks) << c.what << "\n" << run.output;
    }
    if (*c.summary) {
      EXPECT_NE(run.messages.find(c.summary), std::string::npos) << c.what << "\n" << run.messages;
    } else {
      EXPECT_EQ(run.messages.find("digital warning"), std::string::npos) << c.what << "\n" << run.messages;
    }
  }
}

}  // namespace
}  // namespace qv::test
