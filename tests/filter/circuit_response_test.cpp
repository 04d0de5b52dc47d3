// The 5th-order 0.5 dB Chebyshev low-pass at 1 kHz built as Sallen-Key stages and as a
// passive ladder: the generated circuit files run by the program's own AC analysis give
// the design response (SciPy's cheby1, tests/data/filter/chebyshev5_response.txt) within
// 0.01 dB, and the SPICE netlists of the same circuits give ngspice's AC within 0.01 dB
// (tests/data/filter/cheb5_*.ckt with the numbers and command of
// make_ngspice_references.py there).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "analysis/limits_data.h"
#include "filter/design_entry.h"
#include "plot/g2d_doc.h"
#include "tests/filter/filter_circuit_fixture.h"
#include "tests/filter/measure_ac.h"
#include "tests/filter/spice_netlist.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The rows of the value table of the measured curve: two columns, 100 Hz to 10 kHz (the
// operating point's node list prints number-only lines as well).
std::vector<std::vector<double>> CurveRows(const std::vector<std::vector<double>>& rows) {
  std::vector<std::vector<double>> curve;
  for (const auto& row : rows)
    if (row.size() == 2 && row[0] >= 99 && row[0] <= 10001) curve.push_back(row);
  return curve;
}

struct ResponsePoint {
  double frequency, db;
};

// "<frequency> <dB>" lines.
std::vector<ResponsePoint> ReadResponse(const fs::path& path) {
  std::ifstream in(path);
  std::vector<ResponsePoint> points;
  ResponsePoint p{};
  while (in >> p.frequency >> p.db) points.push_back(p);
  return points;
}

class CircuitResponseTest : public test::FilterCircuitTest {
 protected:
  // The rows of the program's AC run of the circuit (measured with `measured`), checked
  // against the design response.
  std::vector<std::vector<double>> CheckDesignResponse(CCirDoc& circuit, const std::string& name) {
    const std::vector<std::vector<double>> rows = CurveRows(RunAc(circuit, name + ".cir"));
    const std::vector<ResponsePoint> design = ReadResponse(test::TestDataDir() / "filter" / "chebyshev5_response.txt");
    EXPECT_EQ(design.size(), 21u);
    EXPECT_EQ(rows.size(), design.size()) << lastRun.output;
    if (rows.size() != design.size()) return rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].size(), 2u);
      if (rows[i].size() != 2) continue;
      EXPECT_NEAR(rows[i][0], design[i].frequency, design[i].frequency * 1e-9);
      EXPECT_NEAR(rows[i][1], design[i].db, 0.01) << "at " << design[i].frequency << " Hz";
    }
    return rows;
  }
  // The rows of the program's AC run of the circuit, checked against the references:
  // the design response and ngspice's run of the stored netlist, which prints the output
  // node's level (`offsetDb` below the measured response).
  void CheckResponse(CCirDoc& circuit, const std::string& name, const std::string& measured, double offsetDb) {
    test::MeasureAc(circuit, measured);
    if (HasFailure()) return;
    const std::vector<std::vector<double>> rows = CheckDesignResponse(circuit, name);
    const std::vector<ResponsePoint> design = ReadResponse(test::TestDataDir() / "filter" / "chebyshev5_response.txt");
    if (HasFailure()) return;
    // The same circuit as a SPICE netlist: the stored one, which ngspice ran.
    const int out = test::LabelNode(circuit, "Out");
    ASSERT_GT(out, 0);
    const std::string netlist = test::SpiceNetlistOf(
        circuit, "Filter designer: 5th-order 0.5 dB Chebyshev low-pass at 1 kHz, " + name,
        ".AC DEC 10 100 10k\n.PRINT AC VDB(" + std::to_string(out) + ")\n.OPTIONS NUMDGT=10\n");
    const fs::path stored = test::TestDataDir() / "filter" / (name + ".ckt");
    if (std::getenv("QV_WRITE_FILTER_NETLISTS")) std::ofstream(stored, std::ios::binary) << netlist;
    EXPECT_EQ(test::ReadFileText(stored), netlist) << "the generated circuit changed: regenerate " << stored;
    const std::vector<ResponsePoint> ngspice =
        ReadResponse(test::TestDataDir() / "filter" / (name + ".ngspice.txt"));
    ASSERT_EQ(ngspice.size(), rows.size());
    const fs::path copy = home.path() / (name + ".ckt");
    fs::copy_file(stored, copy);
    const test::ProgramRun text = test::RunProgram(copy, "/A");
    ASSERT_EQ(text.exitStatus, 0) << text.messages;
    const std::vector<std::vector<double>> textRows = CurveRows(test::ValueTableRows(text.output));
    ASSERT_EQ(textRows.size(), ngspice.size()) << text.output;
    for (std::size_t i = 0; i < ngspice.size(); ++i) {
      EXPECT_NEAR(ngspice[i].frequency, design[i].frequency, design[i].frequency * 1e-9);
      // Both simulators on the netlist, and the schematic against ngspice's netlist.
      EXPECT_NEAR(textRows[i][1], ngspice[i].db, 0.01) << "at " << ngspice[i].frequency << " Hz";
      EXPECT_NEAR(rows[i][1], ngspice[i].db + offsetDb, 0.01)
          << "at " << ngspice[i].frequency << " Hz";
    }
  }
};

TEST_F(CircuitResponseTest, ChebyshevLowPassAsSallenKeyStages) {
  ActiveFilterDesigner d;
  d.spec.specMode[kFilterLowPass] = 2;
  d.spec.response = kResponseChebyshev;
  d.spec.lowHighMode2 = LowHighMode2Block{0, 1000, 0.5, 5, 1.5};
  CCirDoc* circuit = Build(d);
  ASSERT_NE(circuit, nullptr);
  CheckResponse(*circuit, "cheb5_sallen_key", "DB(V(OUT))", 0);
}

TEST_F(CircuitResponseTest, ChebyshevLowPassAsPassiveLadder) {
  PassiveFilterDesigner d;
  d.spec.specMode[kFilterLowPass] = 2;
  d.spec.response = kResponseChebyshev;
  d.spec.lowHighMode2 = LowHighMode2Block{0, 1000, 0.5, 5, 1.5};
  CCirDoc* circuit = Build(d);
  ASSERT_NE(circuit, nullptr);
  // The output sits behind the source and load divider: twice its voltage is the response.
  CheckResponse(*circuit, "cheb5_ladder", "DB(2*V(OUT))", 20 * std::log10(2.0));
}

// The same design as a macro: the stages saved in the macro file, one part of the
// macro's two-pin component in a new main circuit between the test sources and "Out".
TEST_F(CircuitResponseTest, ChebyshevLowPassAsMacroInANewCircuit) {
  ActiveFilterDesigner d;
  d.spec.specMode[kFilterLowPass] = 2;
  d.spec.response = kResponseChebyshev;
  d.spec.lowHighMode2 = LowHighMode2Block{0, 1000, 0.5, 5, 1.5};
  d.showCircuit = 0;
  d.saveAs = 2;
  d.saveTo = 1;
  d.autoMacroName = 0;
  d.macroName = (home.path() / "cheb5.mac").string();
  ASSERT_EQ(WriteFilterText(d, true), kMsgOk);
  for (const MessageRecord& m : ui.messages) ADD_FAILURE() << m.text;
  ASSERT_NE(d.mainCircuit, nullptr);
  ASSERT_TRUE(fs::exists(home.path() / "cheb5.mac"));
  test::MeasureAc(*d.mainCircuit, "DB(V(OUT))");
  CheckDesignResponse(*d.mainCircuit, "cheb5_main");
}

}  // namespace
}  // namespace qv
