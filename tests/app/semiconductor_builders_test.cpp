// Building diodes from netlists: internal nodes, instance values, refused areas; the
// diode model preparation (breakdown matching, temperature scaling); and the
// non-convergence report naming a diode, through the program.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include "devices/semiconductor_records.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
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
      std::string name = NodeEntryName(e);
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

// Diodes, transistors, JFETs and GaAsFETs refuse an area that is not positive.
TEST_F(DiodeBuildTest, AreaMustBePositive) {
  for (const char* line : {"D1 D 0 DZ 0\n.MODEL DZ D\n", "D1 D 0 DZ -2\n.MODEL DZ D\n",
                           "Q1 D G 0 QZ -1\n.MODEL QZ NPN\n", "J1 D G 0 JN -1\n.MODEL JN NJF\n",
                           "J1 D G 0 JN 0\n.MODEL JN NJF\n", "Z1 D G 0 GF -2\n.MODEL GF GASFET\n"}) {
    SCOPED_TRACE(line);
    ui.messages.clear();
    CTxtDoc circuit;
    circuit.PageText(0)->SetText(std::string("f\nVD D 0 1\nVG G 0 -1\n") + line + ".END\n");
    EXPECT_EQ(CompileCircuitDocument(circuit, true), kMsgAlreadyReported);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().messageId, kMsgAreaMustBePositive);
    FreeSimulationData();
    ReleaseCompileData(circuit);
  }
}

// The Curtice (LEVEL=1) and TriQuint (LEVEL=3) drain currents at bias against their
// closed forms, gm and gds against central differences of those forms.
TEST_F(DiodeBuildTest, GaasFetCurticeAndTriQuintFollowTheirFormulas) {
  const double vto = -1.2, beta = 0.03, alpha = 2.0, lambda = 0.05, gamma = 0.1, delta = 0.2, q = 2.2;
  auto curtice = [&](double vgs, double vds) {
    const double vgst = vgs - vto;
    return vgst <= 0 ? 0.0 : beta * (1 + lambda * vds) * vgst * vgst * std::tanh(alpha * vds);
  };
  auto triquint = [&](double vgs, double vds) {
    const double vgst = vgs - vto + gamma * vds;
    if (vgst <= 0) return 0.0;
    const double u = 1 - alpha * vds / 3;
    const double p = vds >= 3 / alpha ? 1.0 : 1 - u * u * u;
    const double ido = beta * std::pow(vgst, q) * p;
    return ido / (1 + delta * vds * ido);
  };
  struct Law {
    int level;
    std::function<double(double, double)> id;
  };
  for (const Law& law : {Law{1, curtice}, Law{3, triquint}}) {
    for (double vgs : {-0.8, -0.3, 0.0}) {
      for (double vds : {0.2, 0.9, 1.4, 2.5}) {
        SCOPED_TRACE(std::to_string(law.level) + " vgs=" + std::to_string(vgs) + " vds=" + std::to_string(vds));
        CTxtDoc circuit;
        char text[400];
        std::snprintf(text, sizeof text,
                      "f\nVG G 0 %.17g\nVD D 0 %.17g\nZ1 D G 0 GF\n.MODEL GF GASFET(LEVEL=%d VTO=%g BETA=%g "
                      "ALPHA=%g LAMBDA=%g GAMMA=%g DELTA=%g Q=%g IS=1e-20)\n.OPTIONS GMIN=1e-20\n.END\n",
                      vgs, vds, law.level, vto, beta, alpha, lambda, gamma, delta, q);
        circuit.PageText(0)->SetText(text);
        ASSERT_EQ(CompileCircuitDocument(circuit, true), kMsgOk) << Messages();
        UpdateTemperatures();
        ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
        const JunctionFet& f = **Devices<JunctionFet>(DeviceKind::GaasFet).begin();
        const double h = 1e-6;
        const double id = law.id(vgs, vds);
        const double gm = (law.id(vgs + h, vds) - law.id(vgs - h, vds)) / (2 * h);
        const double gds = (law.id(vgs, vds + h) - law.id(vgs, vds - h)) / (2 * h);
        EXPECT_NEAR(f.cd + f.cgd, id, 1e-9 * std::abs(id) + 1e-15);
        EXPECT_NEAR(f.gm, gm, 1e-6 * std::abs(gm) + 1e-12);
        EXPECT_NEAR(f.gds, gds, 1e-6 * std::abs(gds) + 1e-12);
        FreeSimulationData();
        ReleaseCompileData(circuit);
      }
    }
  }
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
