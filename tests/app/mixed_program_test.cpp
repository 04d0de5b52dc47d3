// Mixed analog/digital circuits written as SPICE text, run by the program itself
// (quasivolt file /T): the compiler joins digital pins to analog nodes through interface
// subcircuits, and the waveforms agree with ngspice's XSPICE models of the same circuits
// (tests/data/mixed/make_reference.sh) and with closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

ProgramRun RunMixed(const TempHome& home, const std::string& name) {
  const std::filesystem::path circuit = home.path() / (name + ".ckt");
  std::filesystem::copy_file(TestDataDir() / "mixed" / (name + ".ckt"), circuit);
  return RunProgram(circuit, "/T");
}

// Times where a waveform rises through level (linear between the points).
std::vector<double> RisingCrossings(const std::vector<std::vector<double>>& rows, std::size_t column, double level) {
  std::vector<double> out;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double a = rows[i - 1][column], b = rows[i][column];
    if (std::isnan(a) || std::isnan(b) || !(a < level && b >= level)) continue;
    out.push_back(rows[i - 1][0] + (level - a) * (rows[i][0] - rows[i - 1][0]) / (b - a));
  }
  return out;
}

// The mean period of the crossings after `from`.
double MeanPeriod(const std::vector<double>& crossings, double from) {
  std::vector<double> late;
  for (double t : crossings)
    if (t > from) late.push_back(t);
  if (late.size() < 2) return 0.0;
  return (late.back() - late.front()) / static_cast<double>(late.size() - 1);
}

struct Swing {
  double low = 1e300, high = -1e300;
};
Swing SwingAfter(const std::vector<std::vector<double>>& rows, std::size_t column, double from) {
  Swing s;
  for (const auto& row : rows)
    if (row[0] > from && !std::isnan(row[column])) {
      s.low = std::min(s.low, row[column]);
      s.high = std::max(s.high, row[column]);
    }
  return s;
}

TEST(MixedProgram, RingOfInverterAndRcMatchesNgspiceAndTheClosedForm) {
  TempHome home;
  const ProgramRun run = RunMixed(home, "ring");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = ValueTableRows(run.output);  // T, V(CAP), V(OUT)
  ASSERT_GT(rows.size(), 1000u) << run.output;

  std::vector<std::vector<double>> reference;  // time, V(CAP), V(OUT)
  std::ifstream in(TestDataDir() / "mixed" / "ring.ref");
  for (double t, cap, out; in >> t >> cap >> out;) reference.push_back({t, cap, out});
  ASSERT_GT(reference.size(), 1000u);

  const double period = MeanPeriod(RisingCrossings(rows, 2, 2.5), 5e-6);
  const double referencePeriod = MeanPeriod(RisingCrossings(reference, 2, 2.5), 5e-6);
  const double td = 1e-6, tau = (10e3 + 20) * 100e-12;
  const double closedPeriod = 2 * (td + tau * std::log(2 - std::exp(-td / tau)));
  EXPECT_NEAR(period, referencePeriod, 0.01 * referencePeriod);
  EXPECT_NEAR(period, closedPeriod, 0.005 * closedPeriod);

  // The capacitor's swing, within 1 % of the 5 V logic swing.
  const Swing swing = SwingAfter(rows, 1, 10e-6), referenceSwing = SwingAfter(reference, 1, 10e-6);
  EXPECT_NEAR(swing.low, referenceSwing.low, 0.05);
  EXPECT_NEAR(swing.high, referenceSwing.high, 0.05);
  EXPECT_NEAR(swing.low, 2.5 * std::exp(-td / tau), 0.05);
  EXPECT_NEAR(swing.high, 5 - 2.5 * std::exp(-td / tau), 0.05);
  // The output node is driven to the rails (20 ohm against 10 kohm).
  const Swing out = SwingAfter(rows, 2, 10e-6);
  EXPECT_NEAR(out.low, 0.0, 0.05);
  EXPECT_NEAR(out.high, 5.0, 0.05);
}

// The ring drawn as a schematic with the program's own Inverter, Resistor, Capacitor and
// Ground (tests/data/mixed/ring_drawn.cir): the drawn gate's pins are digital nodes joined to
// the analog ones through the same interfaces as in the netlist, so the program prints the
// netlist's numbers row for row (both without NUMDGT, so in the same format), and the
// period is the closed form's.
TEST(MixedProgram, TheRingDrawnAsASchematicPrintsWhatItsNetlistPrints) {
  TempHome home;
  const std::filesystem::path drawn = home.path() / "ring_drawn.cir";
  std::filesystem::copy_file(TestDataDir() / "mixed" / "ring_drawn.cir", drawn);
  std::string text = ReadFileText(TestDataDir() / "mixed" / "ring.ckt");
  const std::size_t digits = text.find(".OPTIONS NUMDGT=6\n");
  ASSERT_NE(digits, std::string::npos);
  text.erase(digits, std::string(".OPTIONS NUMDGT=6\n").size());
  const ProgramRun netlist = RunProgramOnText(home.path(), "ring_text.ckt", text, "/T");
  const ProgramRun schematic = RunProgram(drawn, "/T");
  ASSERT_EQ(netlist.exitStatus, 0) << netlist.messages;
  ASSERT_EQ(schematic.exitStatus, 0) << schematic.messages << schematic.output;
  // The value table's rows: lines whose first word is a number or N/A.
  const auto rows = [](const std::string& output) {
    std::vector<std::string> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string first;
      words >> first;
      if (first == "N/A" || (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0])))) out.push_back(line);
    }
    return out;
  };
  const std::vector<std::string> expected = rows(netlist.output), drawnRows = rows(schematic.output);
  ASSERT_EQ(expected.size(), 2001u) << netlist.output;
  ASSERT_EQ(drawnRows.size(), expected.size()) << schematic.output;
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(drawnRows[i], expected[i]) << "row " << i;
  const auto values = ValueTableRows(schematic.output);  // T (us), V(CAP), V(OUT)
  const double td = 1e-6, tau = (10e3 + 20) * 100e-12;
  const double closedPeriod = 2 * (td + tau * std::log(2 - std::exp(-td / tau)));
  std::vector<std::vector<double>> seconds = values;
  for (auto& row : seconds) row[0] *= 1e-6;
  EXPECT_NEAR(MeanPeriod(RisingCrossings(seconds, 1, 2.5), 5e-6), closedPeriod, 0.005 * closedPeriod);
}

// The printed rows of D(...) columns: time in seconds and one state character per column.
struct StateRows {
  std::vector<std::string> columns;
  std::vector<std::pair<double, std::string>> rows;
};

StateRows DigitalColumns(const std::string& output, std::size_t firstDigital) {
  StateRows t;
  std::istringstream lines(output);
  std::string line;
  double scale = 1.0;
  bool scaleLine = false;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (scaleLine) {
      scaleLine = false;
      if (!w.empty() && w[0] == "(u)") scale = 1e-6;
      if (!w.empty() && w[0] == "(n)") scale = 1e-9;
      continue;
    }
    if (w.size() > firstDigital && w[0] == "T" && w[firstDigital].rfind("D(", 0) == 0) {
      t.columns.assign(w.begin() + static_cast<long>(firstDigital), w.end());
      scaleLine = true;
      continue;
    }
    if (t.columns.empty() || w.size() != t.columns.size() + firstDigital) continue;
    char* end = nullptr;
    const double time = std::strtod(w[0].c_str(), &end);
    if (*end) continue;
    std::string states;
    for (std::size_t i = firstDigital; i < w.size(); ++i) states += w[i].size() == 1 ? w[i][0] : '#';
    t.rows.push_back({time * scale, states});
  }
  return t;
}

TEST(MixedProgram, ComparatorClocksTheCounterAsInNgspice) {
  TempHome home;
  const ProgramRun run = RunMixed(home, "counter");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const StateRows table = DigitalColumns(run.output, 2);  // T, V(CMP), D(Q0) .. D(Q3)
  ASSERT_EQ(table.columns.size(), 4u) << run.output;

  struct Change {
    double time;
    std::string node;
    char value;
  };
  std::vector<Change> reference;
  std::ifstream in(TestDataDir() / "mixed" / "counter.ref");
  double time = 0;
  std::string node, value;
  while (in >> time >> node >> value) reference.push_back({time, node, value[0]});
  ASSERT_GT(reference.size(), 30u);

  // Away from each change by 1 % of the 1 us clock period, every row shows ngspice's state.
  int compared = 0;
  for (const auto& [t, states] : table.rows) {
    bool near = false;
    for (const Change& c : reference) near = near || std::fabs(c.time - t) < 10e-9;
    if (near) continue;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const std::string name = table.columns[c].substr(2, table.columns[c].size() - 3);
      char expected = '?';
      for (const Change& r : reference)
        if (r.node == name && r.time <= t) expected = r.value;
      EXPECT_EQ(states[c], expected) << name << " at " << t;
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000);
}

// Bad input at the analog/digital boundary: each case ends with its message.
TEST(MixedProgram, BoundaryErrorsEndWithTheirMessages) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"an A/D model without an X or 0 state",
       ".MODEL BADIN DOUTPUT(S0NAME=\"1\" S0VLO=-1 S0VHI=1 S1NAME=\"R\" S1VLO=1 S1VHI=10)\n"
       "O1 IN 0 BADIN DGTLNET=D IO_STD\nU1 BUF $G_DPWR $G_DGND D Q D0 IO_STD\n",
       "Can't find X or 0 states in AtoD model."},
      {"a D/A model without an X or 0 state",
       ".MODEL BADOUT DINPUT(S0NAME=\"1\" S0RLO=1MEG S0RHI=10 S1NAME=\"Z\" S1RLO=1MEG S1RHI=1MEG)\n"
       "U0 STIM(1,1) $G_DPWR $G_DGND D IO_STD\n+ 0NS 1\nN1 OUT 0 IN BADOUT DGTLNET=D IO_STD\nR2 OUT 0 1K\n",
       "Can't find X or 0 states in DtoA model."},
      {"an O device whose digital node is analog",
       "O1 IN 0 DO_DEFAULT DGTLNET=N1 IO_STD\nR2 N1 0 1K\nU1 BUF $G_DPWR $G_DGND N1 Q D0 IO_STD\n",
       "device has an analog node where a digital node was expected."},
      {"a resistor on a digital level node", "R2 $D_HI 0 1K\nU1 BUF $G_DPWR $G_DGND $D_HI Q D0 IO_STD\n",
       "$D_HI can't be connected to an analog device."},
  };
  for (const Case& c : cases) {
    TempHome home;
    const std::string text = std::string("Boundary error\nVIN IN 0 2\nR1 IN 0 1K\n.MODEL D0 UGATE\n") + c.text +
                             ".TRAN 1NS 100NS\n.PRINT TRAN V(IN)\n.END\n";
    const ProgramRun run = RunProgramOnText(home.path(), "boundary.ckt", text, "/T");
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.what << "\n" << run.messages;
  }
}

// An O device with overlapping ranges follows a triangle up at 1.2 V and down at 0.8 V; an
// N device moves its two resistances linearly over its 5 ns switching time.
TEST(MixedProgram, HandWrittenBridgesFollowTheirTables) {
  TempHome home;
  const std::string text =
      "Bridges written by hand\nVIN IN 0 PWL(0 0 1U 2 2U 0)\n"
      ".MODEL DHYST DOUTPUT(S0NAME=\"0\" S0VLO=-1 S0VHI=1.2 S1NAME=\"1\" S1VLO=0.8 S1VHI=10)\n"
      "O1 IN 0 DHYST DGTLNET=DIG IO_STD\nU0 STIM(1,1) $G_DPWR $G_DGND DRIVE IO_STD\n+ 0NS 0\n+ 100NS 1\n"
      "U1 BUF $G_DPWR $G_DGND DIG SINK D0 IO_STD\n.MODEL D0 UGATE\nVDD VDD 0 5\n"
      ".MODEL DSW DINPUT(S0NAME=\"0\" S0TSW=5N S0RLO=10 S0RHI=1MEG S1NAME=\"1\" S1TSW=5N S1RLO=1MEG S1RHI=10\n"
      "+ S2NAME=\"X\" S2RLO=100 S2RHI=100)\nN1 OUT 0 VDD DSW DGTLNET=DRIVE IO_STD\nR1 OUT 0 1K\n"
      ".TRAN 1NS 2.5US 0 1NS\n.OPTIONS NUMDGT=6\n.PRINT TRAN V(IN) V(OUT)\n.END\n";
  const ProgramRun run = RunProgramOnText(home.path(), "bridges.ckt", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = ValueTableRows(run.output);  // T, V(IN), V(OUT)
  ASSERT_GT(rows.size(), 2000u);
  // The N device: from the '0' resistances (10, 1 M) to the '1' ones (1 M, 10) from
  // 100 ns to 105 ns; the output divides 5 V between the high resistance and the low one
  // in parallel with 1 k.
  auto expected = [](double t) {
    const double a = std::clamp(1.0 - (t - 100e-9) / 5e-9, 0.0, 1.0);
    const double low = 1e6 + a * (10 - 1e6), high = 10 + a * (1e6 - 10);
    const double load = low * 1e3 / (low + 1e3);
    return 5.0 * load / (load + high);
  };
  int checked = 0;
  for (const auto& row : rows) {
    if (std::isnan(row[0]) || row[0] < 90e-9 || row[0] > 120e-9) continue;
    EXPECT_NEAR(row[2], expected(row[0]), 0.01) << "at " << row[0];
    ++checked;
  }
  EXPECT_GE(checked, 25);
  // The O device's own node, printed by D(DIG) in a second run.
  const StateRows states = DigitalColumns(
      RunProgramOnText(home.path(), "bridges2.ckt",
                       std::string(text).replace(text.find(".PRINT TRAN V(IN) V(OUT)"), 24, ".PRINT TRAN V(IN) D(DIG)"),
                       "/T")
          .output,
      2);
  ASSERT_EQ(states.columns.size(), 1u);
  double rise = -1, fall = -1;
  char last = '?';
  for (const auto& [t, s] : states.rows) {
    if (last == '0' && s[0] == '1' && rise < 0) rise = t;
    if (last == '1' && s[0] == '0' && fall < 0) fall = t;
    last = s[0];
  }
  // 1.2 V on the way up at 0.6 us, 0.8 V on the way down at 1.6 us: the node takes the
  // state at the first accepted point past the crossing, which the next row shows (rows
  // and steps are 1 ns apart); never before the crossing.
  EXPECT_GT(rise, 0.6e-6 - 1e-12);
  EXPECT_LT(rise, 0.6e-6 + 2.5e-9);
  EXPECT_GT(fall, 1.6e-6 - 1e-12);
  EXPECT_LT(fall, 1.6e-6 + 2.5e-9);
}

// The printed rows of an RC into an inverter (3 ns rising, 5 ns falling) that drives 1 kohm,
// one row a picosecond, with each integration method: the A/D node's printed state
// changes where the printed V(RC) is at the 2.5 V threshold (within the step cut's
// RELTOL x 2.5 V and the 0.25 mV the RC moves in a row), the inverter's output changes its
// delay after that row, and the driven node stays within 0 V and 5 V x 1k / 1020.
TEST(MixedProgram, ThePrintedInterfaceStatesChangeWhereTheRcCrossesTheThreshold) {
  for (const char* method : {"TRAP", "GEAR"}) {
    SCOPED_TRACE(method);
    TempHome home;
    const ProgramRun run = RunProgramOnText(
        home.path(), "threshold.ckt",
        std::string("RC into an inverter\nV1 IN 0 PULSE(0 5 2N 0.1N 0.1N 10N 100N)\nR1 IN RC 1K\nC1 RC 0 10P\n"
                    ".MODEL INV_DLY UGATE (TPLHTY=3NS TPHLTY=5NS)\nU1 INV $G_DPWR $G_DGND RC OUT INV_DLY IO_STD\n"
                    "RL OUT 0 1K\n.TRAN 1PS 20NS\n.OPTIONS NUMDGT=8 METHOD=") +
            method + "\n.PRINT TRAN V(RC) V(OUT) D(RC$ATOD) D(OUT$DTOA)\n.END\n",
        "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    struct Row {
      double t, rc, out;
      std::string states;
    };
    std::vector<Row> rows;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      Row r;
      std::string a, b;
      if (!(words >> r.t >> r.rc >> r.out >> a >> b) || a.size() != 1 || b.size() != 1) continue;
      r.states = a + b;
      rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 20001u) << run.output.substr(0, 4000);
    std::vector<std::size_t> input, output;  // the rows that first show a new state
    for (std::size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].states[0] != rows[i - 1].states[0]) input.push_back(i);
      if (rows[i].states[1] != rows[i - 1].states[1]) output.push_back(i);
    }
    ASSERT_EQ(input.size(), 2u) << "a rise and a fall";
    ASSERT_EQ(output.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      const Row& at = rows[input[k]];
      EXPECT_EQ(at.states[0], k == 0 ? '1' : '0');
      EXPECT_NEAR(at.rc, 2.5, 1e-3 * 2.5 + 0.25e-3) << "at " << at.t;
      EXPECT_NEAR(rows[output[k]].t - at.t, k == 0 ? 5e-9 : 3e-9, 0.5e-12) << "at " << at.t;
    }
    for (const Row& r : rows) {
      EXPECT_GE(r.out, -5e-3) << "at " << r.t;
      EXPECT_LE(r.out, 5.0 * 1e3 / 1020 + 5e-3) << "at " << r.t;
    }
  }
}

}  // namespace
}  // namespace qv::test
