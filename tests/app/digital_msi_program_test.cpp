// The library's counters, multiplexers, decoder and shift register (subcircuits of NOM.LIB
// made of gates and flip-flops) run by the program (quasivolt file /T). The printed state
// tables of two netlists are compared, row by row, with the states Icarus Verilog gives the
// same gates with the same delays (tests/data/digital_msi/make_reference.sh); a drawn
// counter, multiplexer, delay line, pull-down, digital switch and digital state are checked
// against their hand-computed states.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/digital_state_rows.h"
#include "tests/app/program_run.h"
#include "tests/app/scaled_value_table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

// The value changes of a reference event list ("seconds node value" lines) by node.
using MsiChanges = std::map<std::string, std::vector<std::pair<double, char>>>;

MsiChanges ReadMsiReference(const std::string& name) {
  MsiChanges changes;
  std::ifstream in(TestDataDir() / "digital_msi" / (name + ".ref"));
  double time = 0;
  std::string node, value;
  while (in >> time >> node >> value) changes[node].push_back({time, value[0]});
  return changes;
}

// The state of a node at `time`, after the changes at that instant.
char MsiStateAt(const MsiChanges& changes, const std::string& node, double time) {
  char state = '?';
  const auto found = changes.find(node);
  if (found == changes.end()) return state;
  for (const auto& [t, v] : found->second)
    if (t <= time + 1e-13) state = v;
  return state;
}

// "D(NAME)" -> "NAME".
std::string MsiColumnNode(const std::string& column) { return column.substr(2, column.size() - 3); }

// Runs a netlist of tests/data/digital_msi and compares its printed state table from
// `from` seconds on (both simulators start the gates' outputs differently) with the
// reference. Every change of both falls on a whole nanosecond and the table is printed
// every half nanosecond: the rows half way between two nanoseconds show every state the
// nodes pass through, and they are compared whole, a row of the reference's states for
// every printed row. (A row at the very instant of a change may show either side of it.)
void CompareWithReference(const std::string& name, double from) {
  TempHome home;
  const std::filesystem::path circuit = home.path() / (name + ".ckt");
  std::filesystem::copy_file(TestDataDir() / "digital_msi" / (name + ".ckt"), circuit);
  const ProgramRun run = RunProgram(circuit, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const HeadedDigitalTable table = HeadedDigitalRows(run.output);
  ASSERT_FALSE(table.columns.empty()) << run.output;
  const MsiChanges reference = ReadMsiReference(name);
  ASSERT_FALSE(reference.empty());
  std::ostringstream printed, expected;
  double last = 0;
  int compared = 0;
  for (const auto& [time, states] : table.rows) {
    const double ns = time * 1e9;
    if (time < from || std::abs(ns - std::floor(ns) - 0.5) > 1e-6) continue;
    std::string want;
    for (const std::string& column : table.columns) want += MsiStateAt(reference, MsiColumnNode(column), time);
    printed << ns << " " << states << "\n";
    expected << ns << " " << want << "\n";
    last = time;
    ++compared;
  }
  EXPECT_EQ(printed.str(), expected.str()) << run.output;
  // One row in every nanosecond of the run from `from` on.
  EXPECT_EQ(compared, static_cast<int>(std::lround((last - from) * 1e9 - 0.5)) + 1) << run.output;
  EXPECT_GT(last, 300e-9);
}

TEST(DigitalMsiProgram, CounterAndShiftRegisterMatchTheReference) { CompareWithReference("sequential", 2e-9); }

TEST(DigitalMsiProgram, MultiplexersAndDecoderMatchTheReference) { CompareWithReference("combinational", 2e-9); }

// The drawn circuit (counter_drawn.cir): a clock rising at 10 ns and every 20 ns into
// COUNTER4, whose EN comes from a digital switch and whose clear is released at 5 ns;
// MUX2 gives Q1 ? B : Q0 with B held at '1' by a digital state; a 10 ns delay line
// delays the clock; a tri-state buffer enabled by Q3 passes Q2, and a pull-down holds its
// output at '0' otherwise.
std::string DrawnCounterStates(double t, bool enabled) {
    int edges = 0;  // rising clock edges whose count has reached Q (2 ns after the edge)
    for (double edge = 10e-9; edge + 2e-9 <= t + 1e-13; edge += 20e-9) ++edges;
    const int count = enabled ? edges % 16 : 0;
    const auto bit = [&](int n) { return (count >> n) & 1 ? '1' : '0'; };
    const bool clock = std::fmod(t + 1e-13, 20e-9) >= 10e-9;
    const bool delayed = t >= 10e-9 && std::fmod(t - 10e-9 + 1e-13, 20e-9) >= 10e-9;
    std::string s;
    s += clock ? '1' : '0';
    s += enabled ? '1' : '0';
    for (int n = 3; n >= 0; --n) s += bit(n);
    s += enabled && count == 15 ? '1' : '0';       // RCO
    s += bit(1) == '1' ? '1' : bit(0);            // Y
    s += delayed ? '1' : '0';  // DCLK: the operating point sets it to the clock's first '0'
    s += bit(3) == '1' ? bit(2) : '0';            // TOUT
    return s;
}

void RunDrawnCounter(const std::string& state, bool enabled) {
  TempHome home;
  std::string text = ReadWithoutCarriageReturns(TestDataDir() / "digital_msi" / "counter_drawn.cir");
  const std::string on = "STATE,1";
  ASSERT_NE(text.find(on), std::string::npos);
  text.replace(text.find(on), on.size(), "STATE," + state);
  const std::filesystem::path drawn = home.path() / "counter_drawn.cir";
  WriteBytes(drawn, text);
  const ProgramRun run = RunProgram(drawn, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const HeadedDigitalTable table = HeadedDigitalRows(run.output);
  ASSERT_EQ(table.columns.size(), 10u) << run.output;
  ASSERT_GT(table.rows.size(), 90u) << run.output;
  int compared = 0;
  for (const auto& [time, states] : table.rows) {
    // Rows from a clock edge to 6 ns after it (the carry and the multiplexer settle
    // through their gates) and before the clear's release are left out.
    const double sinceEdge = std::fmod(time + 1e-13, 10e-9);
    if (time < 6e-9 || sinceEdge < 6e-9) continue;
    EXPECT_EQ(states, DrawnCounterStates(time, enabled)) << time << "\n" << run.output;
    ++compared;
  }
  EXPECT_GT(compared, 30);
}

TEST(DigitalMsiProgram, DrawnCounterCountsWhileItsSwitchIsUp) { RunDrawnCounter("1", true); }

TEST(DigitalMsiProgram, DrawnCounterHoldsWhileItsSwitchIsDown) { RunDrawnCounter("0", false); }

// A digital switch driving a 1 kohm resistor to ground (switch_resistor.cir) through the
// interface NOM.LIB's IO_STD names: up, its '1' drives the node from 5 V through 20 ohm,
// so V(OUT) = 5 x 1k / (1k + 20); down, its '0' pulls the node to ground through 20 ohm
// against 100 Mohm to 5 V, which leaves 5 x 20 / 100M, nothing a millivolt shows.
TEST(DigitalMsiProgram, DigitalSwitchDrivesAnAnalogNodeByItsPosition) {
  const std::string text = ReadWithoutCarriageReturns(TestDataDir() / "digital_msi" / "switch_resistor.cir");
  const std::string up = "STATE,1";
  ASSERT_NE(text.find(up), std::string::npos);
  for (const auto& [state, volts] : {std::pair{"1", 5.0 * 1000 / 1020}, std::pair{"0", 0.0}}) {
    SCOPED_TRACE(state);
    TempHome home;
    std::string changed = text;
    changed.replace(changed.find(up), up.size(), std::string("STATE,") + state);
    const std::filesystem::path drawn = home.path() / "switch_resistor.cir";
    WriteBytes(drawn, changed);
    const ProgramRun run = RunProgram(drawn, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    // The rows as the user reads them, each column times its scale letter (nV when down).
    int rows = 0;
    for (const std::vector<double>& row : ScaledValueRows(run.output)) {
      if (row.size() != 2) continue;
      // The switch's position is there at the operating point, so from the first row on.
      EXPECT_NEAR(row[1], volts, 2e-3) << row[0];
      ++rows;
    }
    EXPECT_EQ(rows, 11) << run.output;
  }
}

// A digital state whose VALUE is no one-bit state stops the compile with the stimulus's
// message for the part: a digit that is no level, and a word that is no value at all.
TEST(DigitalMsiProgram, DigitalStateOfAnUnknownValueIsRefused) {
  const std::string text = ReadWithoutCarriageReturns(TestDataDir() / "digital_msi" / "counter_drawn.cir");
  const std::string held = "VALUE,1";
  ASSERT_NE(text.find(held), std::string::npos);
  const std::pair<const char*, const char*> cases[] = {{"7", "Invalid value '7'."},
                                                       {"H", "Unknown command found 'H' in stim."}};
  for (const auto& [value, message] : cases) {
    SCOPED_TRACE(value);
    TempHome home;
    std::string changed = text;
    changed.replace(changed.find(held), held.size(), std::string("VALUE,") + value);
    const std::filesystem::path drawn = home.path() / "bad_state.cir";
    WriteBytes(drawn, changed);
    const ProgramRun run = RunProgram(drawn, "/T");
    EXPECT_NE(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.messages.find(message), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("U3"), std::string::npos) << run.messages;
  }
}

}  // namespace
}  // namespace qv::test
