// Building diodes from netlists: internal nodes, instance values, refused areas; the
// diode model preparation (breakdown matching, temperature scaling); and the
// non-convergence report naming a diode, through the program.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "devices/semiconductor_records.h"
#include "circuit/compiler_node_names.h"
#include "netlist/builders/build_semiconductors.h"
#include "solver/solver_options.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"

namespace qv {
namespace {

class DiodeBuildTest : public test::CompiledCircuitTest {
 protected:
  Diode& First() { return **Devices<Diode>(DeviceKind::Diode).begin(); }
  const double* Model() { return First().header.model->working.values.data(); }
  // The name the compiler gave an internal node (upper case), empty when none.
  static std::string NodeName(int node) {
    for (const NodeNameEntry& e : CompilerNodes().g_nodeNames) {
      if (e.node != node) continue;
      std::string name = e.name;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return name;
    }
    return {};
  }
};

TEST_F(DiodeBuildTest, SeriesResistanceGetsANamedInternalAnode) {
  ASSERT_EQ(CompileText("d\nV1 A 0 1\nD1 A 0 DR 2 OFF IC=0.3\nD2 A 0 DZ\n"
                        ".MODEL DR D(RS=10)\n.MODEL DZ D\n.END\n"),
            kMsgOk)
      << Messages();
  ASSERT_EQ(DeviceCount(DeviceKind::Diode), 2);
  const Diode& d1 = First();
  EXPECT_NE(d1.internalAnode, d1.anode);
  EXPECT_NE(NodeName(d1.internalAnode).find("D1_PSIDE"), std::string::npos) << NodeName(d1.internalAnode);
  EXPECT_DOUBLE_EQ(d1.area, 2.0);
  EXPECT_EQ(d1.off, 1);
  EXPECT_DOUBLE_EQ(d1.initialVoltage, 0.3);
  const Diode& d2 = *reinterpret_cast<const Diode*>(d1.header.next);
  EXPECT_EQ(d2.internalAnode, d2.anode);  // no RS: the junction starts at the pin
  EXPECT_DOUBLE_EQ(d2.area, 1.0);
}

TEST_F(DiodeBuildTest, SharedPinsBuildNothing) {
  ASSERT_EQ(CompileText("d\nV1 A 0 1\nR1 A 0 1K\nD1 A A DZ\n.MODEL DZ D\n.END\n"), kMsgOk) << Messages();
  EXPECT_EQ(DeviceCount(DeviceKind::Diode), 0);
}

TEST_F(DiodeBuildTest, AreaMustBePositive) {
  for (const char* area : {"0", "-2"}) {
    SCOPED_TRACE(area);
    ui.messages.clear();
    CTxtDoc circuit;
    circuit.PageText(0)->SetText(std::string("d\nV1 A 0 1\nD1 A 0 DZ ") + area + "\n.MODEL DZ D\n.END\n");
    EXPECT_EQ(CompileCircuitDocument(circuit, true), kMsgAlreadyReported);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().messageId, kMsgAreaMustBePositive);
    FreeSimulationData();
    ReleaseCompileData(circuit);
  }
}

// LEVEL 1 moves BV so that the junction (with GMIN) carries IBV there.
TEST_F(DiodeBuildTest, BreakdownVoltageIsMatchedToItsCurrent) {
  ASSERT_EQ(CompileText("d\nV1 A 0 1\nD1 A 0 DB\n.MODEL DB D(BV=10 IBV=1e-10 IS=1e-14)\n.END\n"), kMsgOk)
      << Messages();
  const double* v = Model();
  const double vt = 300.15 * 8.617086918058125e-5;
  const double x = v[kDioBv];
  EXPECT_LT(x, 10.0);
  const double gmin = Options().GMIN;
  EXPECT_NEAR(1e-14 * std::exp((10.0 - x) / vt) + gmin * x, 1e-10, Options().RELTOL * 1e-10 + Options().ABSTOL);
}

// The junction law at 100 degrees: IS scaled by the saturation current factor, VJ by the
// band gap law, the critical voltage from the scaled IS.
TEST_F(DiodeBuildTest, TemperatureScalesSaturationCurrent) {
  ASSERT_EQ(CompileText("d\nV1 A 0 1\nD1 A 0 DTEMP\n.MODEL DTEMP D(IS=1e-14 N=1.5 EG=1.11 XTI=3)\n.END\n"), kMsgOk)
      << Messages();
  double t = 100.0;
  ASSERT_EQ(UpdateModelTemperatures(t), kMsgOk);
  ASSERT_EQ(UpdateDeviceTemperatures(t), kMsgOk);
  const double* v = Model();
  const double ratio = 373.15 / 300.15, vt = 373.15 * 8.617086918058125e-5;
  const double expected = 1e-14 * std::exp((ratio - 1.0) * 1.11 / (1.5 * vt)) * std::pow(ratio, 3.0 / 1.5);
  EXPECT_NEAR(v[kDioIs], expected, 1e-12 * expected);
  EXPECT_DOUBLE_EQ(v[kDioVt], vt);
  EXPECT_DOUBLE_EQ(v[kDioDeviceTemperature], 100.0);
}

// A sweep whose points cannot converge in the allowed iterations names the diode.
TEST(DiodeProgram, NonConvergenceNamesTheDiode) {
  test::TempHome home;
  const std::string text =
      "no convergence\nV1 2 0 DC 10\nR1 2 1 1\nD1 1 0 DM\n.MODEL DM D(IS=1e-14)\n"
      ".OPTIONS ITL1=2 ITL2=2\n.DC V1 10 12 1\n.PRINT DC V(1)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "no_convergence.ckt", text, "/D");
  EXPECT_NE(run.output.find("Diode D1 failed"), std::string::npos) << run.output << run.messages;
  EXPECT_NE(run.messages.find("Failed to converge"), std::string::npos) << run.messages;
}

}  // namespace
}  // namespace qv
