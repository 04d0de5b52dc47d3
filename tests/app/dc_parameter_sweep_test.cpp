// DC sweeps of a .PARAM value through the program: every point compiles the circuit with
// the swept value, so part values and model parameters computed from it follow; checked
// against closed forms and ngspice's alterparam loop over the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/app/stepped_tables.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::Branches;

// The printed row whose sweep value is x (the table also holds rows interpolated between
// the solved points); null when there is none.
const std::vector<double>* RowAt(const std::vector<std::vector<double>>& rows, double x) {
  for (const auto& row : rows)
    if (std::fabs(row[0] - x) <= 1e-9 * std::fabs(x)) return &row;
  return nullptr;
}

// The diode node A of V 5 V - R RV - A - diode (IS, series RS) - ground: the current I
// solves 5 = I (RV + RS) + Vt ln(I / IS + 1), found by bisection (Vt at 27 degrees,
// k = 1.3806226e-23, q = 1.6021918e-19; GMIN's nanovolts left out), and V(A) = 5 - I RV.
double DiodeNode(double rv, double is, double rs) {
  const double vt = 300.15 * 1.3806226e-23 / 1.6021918e-19;
  double low = 0.0, high = 5.0 / (rv + rs);
  for (int i = 0; i < 200; ++i) {
    const double current = 0.5 * (low + high);
    (5.0 - current * (rv + rs) - vt * std::log1p(current / is) > 0.0 ? low : high) = current;
  }
  return 5.0 - low * rv;
}

// RV sets the divider resistor and the diode's IS at once. The value of RV's first
// compile kept for every point would be 18 mV off at 2k; the sweep's Newton tolerance
// and ngspice's newer physical constants leave a few tens of microvolts.
TEST(DcParameterSweep, PartAndModelValuesFollowTheSweptParameter) {
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgramOnText(home.path(), "sweep.ckt", test::ReadFileText(test::TestDataDir() / "app" / "reference" /
                                                                         "dc_param_sweep.cir"),
                             "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows("dc_param_sweep");
  ASSERT_EQ(reference.size(), 5u);
  for (const auto& expected : reference) {
    const std::vector<double>* row = RowAt(rows, expected[0]);
    ASSERT_NE(row, nullptr) << expected[0];
    EXPECT_NEAR((*row)[1], DiodeNode(expected[0], 1e-17 * expected[0], 0.0), 1e-4) << expected[0];
    EXPECT_NEAR((*row)[1], expected[1], 1e-4) << expected[0];
  }
}

// A divider R1 = {RV}, R2 = 1k fed by V1: V(OUT) = V1 1k / (RV + 1k) and I(R1) = V1 /
// (RV + 1k), with the parameter as the inner and as the outer variable (the source is a
// record of the circuit compiled for each point, found again every time).
TEST(DcParameterSweep, ParameterWithASourceAsEitherVariable) {
  struct Case {
    const char* sweep;
    bool parameterInner;
  };
  const Case cases[] = {
      {".DC PARAM RV 1k 3k 1k V1 1 2 1", true},
      {".DC V1 1 2 1 PARAM RV LIST 1k 3k", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    test::TempHome home;
    const std::string text = std::string("Divider\nV1 IN 0 DC 1\nR1 IN OUT {RV}\nR2 OUT 0 1k\n.PARAM RV=1k\n") +
                             ".OPTIONS NUMDGT=10\n" + c.sweep + "\n.PRINT DC V(OUT) I(R1)\n.END\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "divider.ckt", text, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const auto branches = Branches(test::ValueTableRows(run.output));
    ASSERT_EQ(branches.size(), 2u);
    const std::vector<double> inner = c.parameterInner ? std::vector<double>{1e3, 2e3, 3e3} : std::vector<double>{1, 2};
    const std::vector<double> outer = c.parameterInner ? std::vector<double>{1, 2} : std::vector<double>{1e3, 3e3};
    for (std::size_t b = 0; b < 2; ++b) {
      for (double x : inner) {
        const std::vector<double>* row = RowAt(branches[b], x);
        ASSERT_NE(row, nullptr) << x;
        const double v1 = c.parameterInner ? outer[b] : x, rv = c.parameterInner ? x : outer[b];
        EXPECT_NEAR((*row)[1], v1 * 1e3 / (rv + 1e3), 1e-9) << x;
        EXPECT_NEAR((*row)[2], v1 / (rv + 1e3), 1e-12) << x;
      }
    }
  }
}

// The parameter inner, a diode's series resistance outer (0, then 1k): the model built by
// each point's compile takes the swept RS, so at 1k the diode gets its internal node.
TEST(DcParameterSweep, ModelsBuiltAtEachPointTakeTheSweptModelParameter) {
  test::TempHome home;
  const char* text = "Series resistance with a parameter\nV1 IN 0 DC 5\nR1 IN A {RV}\nD1 A 0 DX\n.PARAM RV=1k\n"
                     ".MODEL DX D(IS=1e-14 RS=0)\n.OPTIONS NUMDGT=10\n.DC PARAM RV 1k 2k 1k D DX(RS) LIST 0 1k\n"
                     ".PRINT DC V(A)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "rs.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 2u);
  const double rs[] = {0.0, 1e3};
  for (std::size_t b = 0; b < 2; ++b) {
    for (double rv : {1e3, 2e3}) {
      const std::vector<double>* row = RowAt(branches[b], rv);
      ASSERT_NE(row, nullptr) << rv;
      EXPECT_NEAR((*row)[1], DiodeNode(rv, 1e-14, rs[b]), 1e-4) << "RS=" << rs[b] << " RV=" << rv;
    }
  }
}

// A parameter the circuit does not define is refused before the sweep starts.
TEST(DcParameterSweep, UnknownParameterIsAFormatError) {
  test::TempHome home;
  const char* text = "Divider\nV1 IN 0 DC 1\nR1 IN OUT {RV}\nR2 OUT 0 1k\n.PARAM RV=1k\n"
                     ".DC PARAM NOPE 1k 2k 1k\n.PRINT DC V(OUT)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "unknown.ckt", text, "/D");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Format error."), std::string::npos) << run.messages;
  EXPECT_TRUE(test::ValueTableRows(run.output).empty()) << run.output;
}

}  // namespace
}  // namespace qv
