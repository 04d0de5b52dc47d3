#pragma once
// Device-at-bias comparisons with the reference numbers of tests/data/app/semiconductors
// (make_reference.sh there): the netlist of one device with ideal sources on its
// terminals is compiled at every bias of the reference grid (.PARAM VB1 and VB2), its
// operating point solved, and the device's currents and conductances compared.
#include <algorithm>
#include <cfenv>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"

namespace qv::test {

class SemiconductorBiasTest : public CompiledCircuitTest {
 protected:
  static std::filesystem::path Folder() { return TestDataDir() / "app" / "semiconductors"; }

  static std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The netlist with its .PARAM line set to the two bias values.
  static std::string WithBias(const std::string& netlist, double vb1, double vb2) {
    std::istringstream in(netlist);
    std::string out, line;
    while (std::getline(in, line)) {
      if (line.rfind(".PARAM VB1=", 0) == 0) {
        std::ostringstream p;
        p.precision(17);
        p << ".PARAM VB1=" << vb1 << " VB2=" << vb2;
        line = p.str();
      }
      out += line + "\n";
    }
    return out;
  }

  struct GridRow {
    std::vector<double> reference;  // VB1, VB2, then the reference values
    std::vector<double> ours;
  };

  // Rows of NAME.ref: VB1, VB2, then the reference values. For every row the circuit is
  // solved at that bias and `ours` gives the values to compare, in the reference's order,
  // each within `relative` of the reference (plus `floor` for values near zero); only the
  // listed columns when `columns` is not empty. Returns the rows for further checks.
  std::vector<GridRow> CompareGrid(const std::string& name, const std::function<std::vector<double>()>& ours,
                                   double relative, double floor, const std::vector<std::size_t>& columns = {}) {
    std::vector<GridRow> grid;
    const std::string netlist = ReadText(Folder() / (name + ".cir"));
    std::ifstream in(Folder() / (name + ".ref"));
    std::string line;
    std::getline(in, line);
    int rows = 0;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<double> row;
      for (double v; fields >> v;) row.push_back(v);
      if (row.size() < 3) continue;
      ++rows;
      if (::testing::Test::HasFatalFailure()) break;
      const std::vector<double> values = Solve(netlist, row[0], row[1], ours);
      if (values.size() < row.size() - 2) {
        ADD_FAILURE() << name << ": " << values.size() << " values at VB1=" << row[0] << "\n" << Messages();
        break;
      }
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (!columns.empty() && std::find(columns.begin(), columns.end(), i) == columns.end()) continue;
        EXPECT_NEAR(values[i], row[i + 2], relative * std::abs(row[i + 2]) + floor)
            << name << " value " << i << " at VB1=" << row[0] << " VB2=" << row[1];
      }
      grid.push_back({row, values});
    }
    EXPECT_GT(rows, 3) << name;
    return grid;
  }

  // The device's values at one bias (empty when the circuit does not compile or solve).
  std::vector<double> Solve(const std::string& netlist, double vb1, double vb2,
                            const std::function<std::vector<double>()>& ours) {
    // A floating-point flag raised by the comparisons (printing a failure) must not be
    // taken for a fault of this run.
    std::feclearexcept(FE_ALL_EXCEPT);
    CTxtDoc circuit;
    circuit.PageText(0)->SetText(WithBias(netlist, vb1, vb2));
    std::vector<double> values;
    if (CompileCircuitDocument(circuit, true) == kMsgOk) {
      UpdateTemperatures();
      if (OperatingPoint() == kMsgOk) values = ours();
    }
    FreeSimulationData();
    ReleaseCompileData(circuit);
    return values;
  }
};

}  // namespace qv::test
