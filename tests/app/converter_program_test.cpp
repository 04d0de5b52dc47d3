// The converter primitives run by the program itself (quasivolt file /T): a four-bit D/A
// converter plays a stimulus ramp (against the closed form code x Vref / 16 and against
// ngspice's XSPICE bridges, tests/data/converters/make_reference.sh), and a four-bit A/D
// converter samples a voltage ramp (against the closed form of the code and its timing).
#include <gtest/gtest.h>

#include <algorithm>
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

ProgramRun RunConverterCircuit(const TempHome& home, const std::string& name,
                               const std::string& folder = "converters") {
  const std::filesystem::path circuit = home.path() / (name + ".ckt");
  std::filesystem::copy_file(TestDataDir() / folder / (name + ".ckt"), circuit);
  return RunProgram(circuit, "/T");
}

// The DAC's output by the closed form: code k (from 1) is applied at k x 50 ns and reached
// linearly over the 10 ns switching time; one step is 5 V / 16.
double DacClosedForm(double t) {
  double v = 0.0;
  for (int k = 1; k <= 15; ++k) {
    const double start = k * 50e-9;
    v += 5.0 / 16.0 * std::clamp((t - start) / 10e-9, 0.0, 1.0);
  }
  return v;
}

double Interpolate(const std::vector<std::pair<double, double>>& table, double t) {
  auto after = std::lower_bound(table.begin(), table.end(), std::make_pair(t, -1e300));
  if (after == table.begin()) return table.front().second;
  if (after == table.end()) return table.back().second;
  const auto before = after - 1;
  if (after->first == before->first) return after->second;
  return before->second + (t - before->first) / (after->first - before->first) * (after->second - before->second);
}

TEST(ConverterProgram, DacPlaysTheRampAsTheClosedFormAndNgspice) {
  TempHome home;
  const ProgramRun run = RunConverterCircuit(home, "dac_ramp");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = ValueTableRows(run.output);  // T, V(OUT)
  ASSERT_GT(rows.size(), 150u) << run.output;

  std::vector<std::pair<double, double>> reference;
  std::ifstream in(TestDataDir() / "converters" / "dac_ramp.ref");
  for (double t, v; in >> t >> v;) reference.emplace_back(t, v);
  ASSERT_GT(reference.size(), 500u);

  int settled = 0;
  for (const auto& row : rows) {
    const double t = row[0], v = row[1];
    // Within 1 % of the 5 V swing of ngspice everywhere, ramps included.
    EXPECT_NEAR(v, Interpolate(reference, t), 0.05) << "at " << t;
    // Exactly the closed form, on the ramps too: the output of each point is the one of
    // its own time (it once lagged a point behind, up to 16 mV on a ramp).
    EXPECT_NEAR(v, DacClosedForm(t), 1e-6) << "at " << t;
    const double phase = std::fmod(t, 50e-9);
    if (phase > 11e-9 && phase < 49e-9) ++settled;
  }
  EXPECT_GT(settled, 100);
  EXPECT_NEAR(rows.back()[1], 15.0 * 5.0 / 16.0, 1e-6);
}

// The DAC's output by the closed form for codes applied at the given times, each reached
// linearly over the 10 ns switching time (one step is 5 V / 16); the first is there at the
// operating point.
double DacClosedForm(const std::vector<std::pair<double, int>>& codes, double t) {
  double v = codes.front().second * 5.0 / 16.0;
  for (std::size_t k = 1; k < codes.size(); ++k)
    v += (codes[k].second - codes[k - 1].second) * 5.0 / 16.0 *
         std::clamp((t - codes[k].first) / 10e-9, 0.0, 1.0);
  return v;
}

// The printed rows: time in seconds, the analog columns before `firstDigital`, one state
// character per digital column.
struct StateRow {
  double time;
  std::vector<double> analog;
  std::string states;
};

std::vector<StateRow> PrintedStates(const std::string& output, std::size_t firstDigital, std::size_t digitalCount) {
  std::vector<StateRow> rows;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() != firstDigital + digitalCount) continue;
    StateRow r;
    char* end = nullptr;
    r.time = std::strtod(w[0].c_str(), &end);
    if (*end || w[0].empty()) continue;
    bool numeric = true;
    for (std::size_t i = 1; i < firstDigital; ++i) {
      r.analog.push_back(std::strtod(w[i].c_str(), &end));
      numeric = numeric && !*end;
    }
    for (std::size_t i = firstDigital; i < w.size(); ++i) r.states += w[i].size() == 1 ? w[i][0] : '#';
    if (numeric) rows.push_back(r);
  }
  return rows;
}

TEST(ConverterProgram, AdcCodesARampWithItsTiming) {
  TempHome home;
  const ProgramRun run = RunConverterCircuit(home, "adc_ramp");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  // T, V(IN), then CONV STAT OVER Q3 Q2 Q1 Q0.
  const std::vector<StateRow> rows = PrintedStates(run.output, 2, 7);
  ASSERT_GT(rows.size(), 200u) << run.output;

  int data = 0, busy = 0, idle = 0, over = 0;
  for (int m = 0; m < 23; ++m) {
    const double edge = 20e-9 + 50e-9 * m;
    const double v = 6.0 * edge / 1.2e-6;  // the input when the convert input rises
    const double scaled = std::floor(v / 5.0 * 16.0 + 0.5);
    const int code = static_cast<int>(std::min(scaled, 15.0));
    const char overRange = scaled > 15.0 ? '1' : '0';
    std::string bits;
    for (int b = 3; b >= 0; --b) bits += ((code >> b) & 1) ? '1' : '0';
    for (const StateRow& r : rows) {
      const double after = r.time - edge;
      if (after > 12e-9 && after < 28e-9) {
        // Status high 10 ns after the edge; data and over-range unknown until 30 ns.
        EXPECT_EQ(r.states.substr(1, 1), "1") << "STAT at " << r.time;
        EXPECT_EQ(r.states.substr(2), "XXXXX") << "at " << r.time;
        ++busy;
      }
      if (after > 32e-9 && after < 58e-9) {
        EXPECT_EQ(r.states.substr(3), bits) << "code at " << r.time << " for " << v << " V";
        EXPECT_EQ(r.states[2], overRange) << "OVER at " << r.time;
        over += overRange == '1';
        ++data;
      }
      if (after > 37e-9 && after < 58e-9) {
        EXPECT_EQ(r.states[1], '0') << "STAT at " << r.time;  // low 5 ns after the data
        ++idle;
      }
    }
  }
  EXPECT_GT(data, 60);
  EXPECT_GT(busy, 40);
  EXPECT_GT(idle, 40);
  EXPECT_GT(over, 0);
}

// The values a stimulus holds at time 0 are the digital state the operating point starts
// from: the gates reading it, the D/A converter and an interface into an analog node all
// begin there (they began at 'X': the converter half way up each bit, the analog node at
// the unknown level's divider, its capacitor charging from there). The digital rows follow
// Icarus Verilog's events of the same network, the analog ones their closed forms.
TEST(ConverterProgram, StimulusValuesAtTimeZeroDriveTheOperatingPoint) {
  TempHome home;
  const ProgramRun run = RunConverterCircuit(home, "start_values", "digital_start");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  // T, V(OUT), V(X2), V(C), then D3 D2 D1 D0 NB2 A01.
  const std::vector<StateRow> rows = PrintedStates(run.output, 4, 6);
  ASSERT_GT(rows.size(), 50u) << run.output;
  ASSERT_EQ(rows.front().time, 0.0);

  // Icarus Verilog's changes: "time node value", the values at time 0 first.
  const std::vector<std::string> columns = {"D3", "D2", "D1", "D0", "NB2", "A01"};
  std::vector<std::vector<std::pair<double, char>>> changes(columns.size());
  std::ifstream in(TestDataDir() / "digital_start" / "start_values.ref");
  double time = 0;
  std::string node;
  char value = 0;
  while (in >> time >> node >> value) {
    const auto column = std::find(columns.begin(), columns.end(), node);
    ASSERT_NE(column, columns.end()) << node;
    changes[static_cast<std::size_t>(column - columns.begin())].emplace_back(time, value);
  }
  auto stateAt = [&](std::size_t column, double t) {
    char state = 'X';
    for (const auto& [at, v] : changes[column])
      if (at <= t) state = v;
    return state;
  };
  auto nearChange = [&](double t) {
    for (const auto& list : changes)
      for (const auto& change : list)
        if (change.first > 0 && std::fabs(t - change.first) < 1e-9) return true;
    return false;
  };

  // A strong '1' (20 ohm to 5 V, 100 Mohm to ground) into 1 kohm; no current into C at rest.
  const double high = 5.0 * (1.0 / 20) / (1.0 / 20 + 1.0 / 100e6 + 1.0 / 1000);
  const std::vector<std::pair<double, int>> codes = {{0.0, 11}, {100e-9, 6}, {200e-9, 13}};
  int early = 0;
  for (const StateRow& r : rows) {
    EXPECT_NEAR(r.analog[0], DacClosedForm(codes, r.time), 1e-6) << "V(OUT) at " << r.time;
    if (r.time < 100e-9) {
      EXPECT_NEAR(r.analog[1], high, 1e-6) << "V(X2) at " << r.time;
      EXPECT_NEAR(r.analog[2], high, 1e-6) << "V(C) at " << r.time;
      ++early;
    }
    if (nearChange(r.time)) continue;
    for (std::size_t c = 0; c < columns.size(); ++c)
      EXPECT_EQ(r.states[c], stateAt(c, r.time)) << columns[c] << " at " << r.time;
  }
  EXPECT_GT(early, 15);
  EXPECT_EQ(rows.front().states, "101111");
}

}  // namespace
}  // namespace qv::test
