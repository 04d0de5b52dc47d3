#pragma once
// Comparisons of the program's printed tables with ngspice's reference tables
// (tests/data/app/reference, make_reference.sh there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv::test {

// Compares printed rows with a reference, column by column, within `relative` of that
// column's largest magnitude.
inline void CompareRows(const std::vector<std::vector<double>>& rows, const std::vector<std::vector<double>>& reference,
                        const std::string& name, double relative, std::size_t minimumRows = 10) {
  ASSERT_GE(rows.size(), minimumRows);
  ASSERT_FALSE(reference.empty());
  const std::size_t columns = reference[0].size();
  for (std::size_t c = 1; c < columns; ++c) {
    double scale = 0.0;
    for (const auto& r : reference) scale = std::max(scale, std::fabs(r[c]));
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), columns);
      EXPECT_NEAR(row[c], ReferenceAt(reference, c, row[0]), relative * scale) << name << " column " << c << " at "
                                                                               << row[0];
    }
  }
}

// A reference netlist's text.
inline std::string ReferenceCircuitText(const std::string& name) {
  return ReadFileText(TestDataDir() / "app" / "reference" / (name + ".cir"));
}

// `text` with the first `from` replaced by `to` (a reference netlist's variant).
inline std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

inline ProgramRun RunReference(const std::string& name, const std::string& analysisSwitch) {
  return RunProgram(TestDataDir() / "app" / "reference" / (name + ".cir"), analysisSwitch);
}

// Runs a reference netlist through the program and compares its printed table.
inline void CompareProgramRun(const std::string& name, const std::string& analysisSwitch, double relative) {
  TempHome home;
  const ProgramRun run = RunReference(name, analysisSwitch);
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  CompareRows(ValueTableRows(run.output), ReadReferenceRows(name), name, relative);
}

// The mean period of the last ten rising crossings of `level` by column 1 (0 when there
// are fewer than eleven).
inline double RingPeriod(const std::vector<std::vector<double>>& rows, double level) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double a = rows[i - 1][1], b = rows[i][1];
    if (a < level && b >= level)
      crossings.push_back(rows[i - 1][0] + (level - a) * (rows[i][0] - rows[i - 1][0]) / (b - a));
  }
  if (crossings.size() < 11) return 0.0;
  return (crossings.back() - crossings[crossings.size() - 11]) / 10.0;
}

}  // namespace qv::test
