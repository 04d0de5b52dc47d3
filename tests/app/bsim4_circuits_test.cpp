// BSIM4 (level 14) through the program: an inverter of the 45 nm-style NMOS and PMOS of
// tests/data/models in its DC transfer, a drain sweep, a common-source AC stage and a
// five-stage ring oscillator against ngspice's
// BSIM4 4.5 (with each gate, body, resistance and NQS mode), the junctions' trap-assisted
// tunnelling, the velocity limit, and the instances the builder makes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "devices/bsim4_records.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/loop_counts.h"
#include "tests/app/program_run.h"
#include "tests/app/reference_compare.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The printed table's rows: the operating point's listing shows the charge node at 0 V
// ("4  0.000"), which reads as a row of two numbers, so only rows of the table's width count.
std::vector<std::vector<double>> TableRows(const std::string& output, std::size_t columns) {
  std::vector<std::vector<double>> rows;
  for (auto& row : test::ValueTableRows(output))
    if (row.size() == columns) rows.push_back(std::move(row));
  return rows;
}

// The transfer agrees within 1e-3 of the supply at every printed point (interpolated in
// the reference's 12.5 mV steps on the steep part of the curve), with single-finger
// devices and with transistors of two and four fingers (NF: fingers in parallel, the
// junction geometry from the finger layout).
TEST(Bsim4Circuits, InverterTransferFollowsTheReference) {
  test::CompareProgramRun("bsim4_inverter_dc", "/D", 1e-3);
  test::CompareProgramRun("bsim4_inverter_nf_dc", "/D", 1e-3);
}

// One NMOS swept from drain -1 V to 1 V with bulk bias: the reversed channel, the
// forward-biased drain junction, the substrate current and the drain- and source-side
// leakage in the drain and bulk currents, within 1e-5 of the largest (they agree to 1e-6).
TEST(Bsim4Circuits, DrainSweepThroughBothDirectionsFollowsTheReference) {
  test::CompareProgramRun("bsim4_nmos_sweep_dc", "/D", 1e-5);
  // The same through the body network (RBODYMOD 1): the forward-biased drain junction's
  // current crosses the body resistances (4.8 mA become 2.7 mA at the sweep's start).
  test::CompareProgramRun("bsim4_nmos_sweep_rbody_dc", "/D", 1e-5);
  // With the bias-dependent source and drain resistances of RDSMOD 1 (agreeing to 2e-5 of
  // the bulk current's largest value).
  test::CompareProgramRun("bsim4_nmos_sweep_rds_dc", "/D", 1e-4);
}

// Gate tunnelling (IGCMOD 1, IGBMOD 1) with the gate fed through 1 Gohm: the gate current
// drops 0.6 to 1.5 V across the resistor, so v(g) follows every tunnelling current and its
// slopes; the drain sweep reverses the channel, which moves the gate-to-channel current's
// larger share from the drain end to the source end. v(g) agrees to about 1e-6; the drain and
// bulk currents of the reversed channel at vbs = -1 V to 1.3e-5 of their largest, a
// residual the same circuit shows without tunnelling (gate held at the same voltage).
TEST(Bsim4Circuits, GateTunnellingCurrentsFollowTheReference) {
  test::CompareProgramRun("bsim4_tunnel_dc", "/D", 1e-4);
  // Two fingers: each tunnels over its width W/NF, the device carries both (one finger's
  // current alone puts v(g) 62 mV higher at vds = 0).
  test::CompareProgramRun("bsim4_tunnel_nf_dc", "/D", 1e-4);
  // The PMOS mirror image, with the split's factor PIGCD left to follow the bias.
  test::CompareProgramRun("bsim4_tunnel_pmos_dc", "/D", 1e-4);
}

// The five-stage ring with the CAPMOD 2 and the CAPMOD 0 charges, overlap and junction
// capacitances, with devices of two and four fingers (80.01 against 80.01 ps) and with the
// body network (83.28 against 83.30 ps) and with the bias-dependent gate resistance (107.68
// against 107.65 ps; with the mid gate of RGATEMOD 3 107.15 against 107.14 ps; with the
// channel charge relaxing through the charge node of TRNQSMOD 1 79.26 against 79.27 ps,
// where the quasi-static ring runs at 83.29 ps, and so with the body network and the
// CAPMOD 0 charges 80.000 against 80.000 ps, quasi-static 82.79 ps): the period of the last ten cycles within 1e-3 of ngspice's (CAPMOD 2: 83.28
// against 83.29 ps at the 1 ps step, CAPMOD 0: 82.79 against 82.76 ps; the period moves in
// the first order of the step, 83.56 ps at 2 ps and 83.21 ps at 0.5 ps, as the level-1
// ring's does).
TEST(Bsim4Circuits, RingOscillatorPeriodFollowsTheReference) {
  for (const char* name :
       {"bsim4_ring_tran", "bsim4_ring_capmod0_tran", "bsim4_ring_nf_tran", "bsim4_ring_rbody_tran",
        "bsim4_ring_rgate2_tran", "bsim4_ring_rgate3_tran", "bsim4_ring_trnqs_tran",
        "bsim4_ring_trnqs_rbody_tran"}) {
    test::TempHome home;
    const test::ProgramRun run = test::RunReference(name, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const double ours = test::RingPeriod(test::ValueTableRows(run.output), 0.5);
    const double theirs = test::RingPeriod(test::ReadReferenceRows(name), 0.5);
    ASSERT_GT(theirs, 1e-11) << name;
    EXPECT_NEAR(ours, theirs, 1e-3 * theirs) << name;
  }
}

// The five-stage ring's points end on their last solve where the solve settles them (the
// unknowns within their tolerances, the instances' currents predicted at the solution
// within RELTOL of those computed), as ngspice's iterations do: 2.21 load passes a point
// instead of 2.90, the same solves, the period within 1e-3 of ngspice's. Every pass
// integrates the charge node's deficit of TRNQSMOD 1, so those points end on a load.
TEST(Bsim4Circuits, RingPointsEndOnTheSolveThatSettlesThem) {
  const struct {
    const char* name;
    bool endsOnSolves;
    double passesAPoint;  // at most
  } cases[] = {{"bsim4_ring_tran", true, 2.3},
               {"bsim4_ring_rbody_tran", true, 2.4},
               {"bsim4_ring_trnqs_tran", false, 3.0}};
  for (const auto& c : cases) {
    test::TempHome home;
    const std::filesystem::path circuit = test::TestDataDir() / "app" / "reference" / (std::string(c.name) + ".cir");
    const test::ProgramRun run =
        test::RunProgramAt(QV_PROGRAM_PATH, "QUASIVOLT_RUN_COUNTS=1", "\"" + circuit.string() + "\" /T", home.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const test::LoopCounts counts = test::ReadLoopCounts(run.messages);
    EXPECT_EQ(counts.endedOnSolve > 0, c.endsOnSolves) << c.name;
    EXPECT_LE(counts.PassesAPoint(), c.passesAPoint) << c.name;
    const double ours = test::RingPeriod(test::ValueTableRows(run.output), 0.5);
    const double theirs = test::RingPeriod(test::ReadReferenceRows(c.name), 0.5);
    ASSERT_GT(theirs, 1e-11) << c.name;
    EXPECT_NEAR(ours, theirs, 1e-3 * theirs) << c.name;
  }
}

// Runs an AC reference stage and checks its complex gain (columns VR, VI) within 1e-4 of
// the reference's magnitude at every frequency; the rows, or none when the run failed.
std::vector<std::vector<double>> GainFollowingTheReference(const char* name) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference(name, "/A");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows(name);
  EXPECT_EQ(rows.size(), reference.size()) << name;
  if (run.exitStatus != 0 || rows.size() != reference.size()) return {};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double re = rows[i][1] - reference[i][1], im = rows[i][2] - reference[i][2];
    EXPECT_LT(std::hypot(re, im), 1e-4 * std::hypot(reference[i][1], reference[i][2])) << name << " at " << rows[i][0];
  }
  return rows;
}

// A common-source stage in AC from 1 MHz to 1 THz with each charge partition (XPART 0,
// 0.5, 1: 40/60, 50/50, 0/100), with CAPMOD 0 and 1 and with the gate electrode resistance of
// RGATEMOD 1 (about 7.3 kohm: the gain at 1 THz falls to 1/2000) or the bias-dependent one
// of RGATEMOD 2, or both in series with the overlap capacitances on the mid gate between
// them (RGATEMOD 3), and with the body network
// of RBODYMOD 1 or the resistances of RDSMOD 1, or with the gate tunnelling currents and
// the gate fed through 1 Gohm (their conductances divide the input below the gate's pole,
// near 400 kHz), or with the channel lagging the gate (ACNQSMOD 1): the small-signal conductances and the
// intrinsic, overlap and junction capacitances give ngspice's complex gain within 1e-4 of its magnitude at
// every frequency (they agree to 1e-5); at 1 THz the load has rolled it off to a
// thirtieth.
TEST(Bsim4Circuits, CommonSourceGainFollowsTheReference) {
  for (const char* name :
       {"bsim4_cs_ac", "bsim4_cs_ac_xpart50", "bsim4_cs_ac_xpart100", "bsim4_cs_ac_capmod0", "bsim4_cs_ac_capmod1",
        "bsim4_cs_ac_rgate1", "bsim4_cs_ac_rgate2", "bsim4_cs_ac_rbody", "bsim4_cs_ac_rds", "bsim4_cs_ac_tunnel",
        "bsim4_cs_ac_rgate3", "bsim4_cs_ac_acnqs"}) {
    const auto rows = GainFollowingTheReference(name);
    ASSERT_FALSE(rows.empty()) << name;
    EXPECT_LT(std::hypot(rows.back()[1], rows.back()[2]), std::hypot(rows.front()[1], rows.front()[2]) / 30.0)
        << name;
  }
}

class Bsim4Build : public test::CompiledCircuitTest {
 protected:
  Bsim4Mosfet& Device(int index = 0) {
    auto it = Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet).begin();
    for (int i = 0; i < index; ++i) ++it;
    return **it;
  }
};

// The VALUE text's values with their marks, the pins, and the internal nodes of the
// modes: RDSMOD on the model gives the drain and source nodes, RGATEMOD 3 the gate and
// mid-gate nodes; an out-of-range instance RGATEMOD takes the model's with a warning.
TEST_F(Bsim4Build, InstancesTakeTheirValuesNodesAndModes) {
  ASSERT_EQ(CompileText("b\nVD D 0 1\nVG G 0 1\n"
                        "M1 D G 0 0 N4 L=1U W=10U IC=1,2,3\n"
                        "M2 D G 0 0 R4 NF=2 RGATEMOD=5 OFF\n"
                        ".MODEL N4 NMOS(LEVEL=14)\n"
                        ".MODEL R4 NMOS(LEVEL=14 RDSMOD=1 RGATEMOD=3)\n.END\n"),
            kMsgOk)
      << Messages();
  const Bsim4Mosfet& a = Device(0);
  EXPECT_DOUBLE_EQ(a.l, 1e-6);
  EXPECT_DOUBLE_EQ(a.w, 10e-6);
  EXPECT_DOUBLE_EQ(a.icVds, 1.0);
  EXPECT_DOUBLE_EQ(a.icVgs, 2.0);
  EXPECT_DOUBLE_EQ(a.icVbs, 3.0);
  EXPECT_EQ(a.givenBits & 7, 7);
  EXPECT_EQ(a.drainNodePrime, a.drainNode);
  EXPECT_EQ(a.gateNodePrime, a.gateNode);
  EXPECT_EQ(a.chargeNode, 0);
  const Bsim4Mosfet& b = Device(1);
  EXPECT_EQ(b.off, 1);
  EXPECT_DOUBLE_EQ(b.nf, 2.0);
  EXPECT_EQ(b.rgateMod, 3);
  EXPECT_NE(b.drainNodePrime, b.drainNode);
  EXPECT_NE(b.sourceNodePrime, b.sourceNode);
  EXPECT_NE(b.gateNodePrime, b.gateNode);
  EXPECT_NE(b.gateNodeMid, b.gateNode);
  EXPECT_NE(b.gateNodeMid, b.gateNodePrime);
  EXPECT_NE(Messages().find("Warning: rgateMod has been set to its global value 3."), std::string::npos)
      << Messages();
}

// The dissipated power of an instance that an output reads: the channel current across vds
// (the junctions add their reverse currents, the model has no series resistance), no
// stored power in DC, and the over-limit mark above the power limit only.
TEST_F(Bsim4Build, DissipatedPowerAndItsLimit) {
  ASSERT_EQ(CompileText("p\nVD D 0 1\nVG G 0 1\nM1 D G 0 0 N4 L=1U W=10U\n.MODEL N4 NMOS(LEVEL=14)\n.END\n"),
            kMsgOk)
      << Messages();
  Bsim4Mosfet& d = Device(0);
  d.header.flagsA = d.header.flagsB = 1;
  d.header.powerLimit = 1e9;
  d.header.region = 0;
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  const double pd = d.header.powers->dissipatedPower.real;
  EXPECT_GT(d.id, 1e-5);
  EXPECT_NEAR(pd, 1.0 * d.id, 1e-9 * pd);
  EXPECT_EQ(d.header.powers->storedPower.real, 0.0);
  EXPECT_NE(d.header.region, 4);
  d.header.powerLimit = 0.5 * pd;
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_EQ(d.header.region, 4);
}

// The tunnelling laws divide by NIGC, NIGBACC and NIGBINV: with the law on, a value that is
// not positive stops the run with one fatal line naming the part even without PARAMCHK
// (it used to end in a floating-point trap); with the law off it is never read.
TEST(Bsim4Circuits, TunnellingFactorsThatAreNotPositiveAreRefusedByName) {
  const struct {
    const char* parameters;
    const char* fatal;  // nullptr: the run succeeds
  } cases[] = {{"PARAMCHK=0 IGCMOD=1 NIGC=0", "nigc = 0 is non-positive"},
               {"PARAMCHK=0 IGBMOD=1 NIGBACC=-1", "nigbacc = -1 is non-positive"},
               {"PARAMCHK=0 IGBMOD=1 NIGBINV=0", "nigbinv = 0 is non-positive"},
               {"PARAMCHK=0 IGCMOD=1 POXEDGE=0", "poxedge = 0 is non-positive"},
               {"PARAMCHK=0 IGCMOD=0 IGBMOD=0 NIGC=0 NIGBACC=0", nullptr},
               // The junctions' trap-assisted tunnelling divides by its emission coefficients
               // wherever one of its currents is given.
               {"JTSSWGD=1E-7 NJTSSWG=0", "Njtsswg = 0 is not positive"},
               {"JTSS=1E-4 NJTS=-1", "Njts = -1 is not positive"},
               {"JTSS=0 NJTS=0", nullptr}};
  for (const auto& c : cases) {
    test::TempHome home;
    const std::string netlist = std::string("tunnelling factors\nVD D 0 1\nVG G 0 1\nM1 D G 0 0 T4 L=45n W=1u\n") +
                                ".MODEL T4 NMOS(LEVEL=14 " + c.parameters + ")\n.DC VG 0 1 0.5\n.PRINT DC I(VD)\n.END\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "factors.ckt", netlist, "/D");
    const std::string all = run.output + run.messages;
    EXPECT_EQ(all.find("Floating point"), std::string::npos) << c.parameters << all;
    if (c.fatal) {
      EXPECT_NE(all.find(c.fatal), std::string::npos) << c.parameters << all;
      EXPECT_NE(all.find("M1"), std::string::npos) << c.parameters << all;
    } else {
      EXPECT_EQ(all.find("non-positive"), std::string::npos) << c.parameters << all;
      EXPECT_GE(test::ValueTableRows(run.output).size(), 3u) << c.parameters << all;
    }
  }
}

// The junctions' trap-assisted tunnelling (JTSS to TNJTSSWG, source and drain, bottom,
// sidewall and gate-edge parts) at 27 and 85 degrees: the bulk and drain currents of a bulk
// sweep in reverse bias within 1e-4 of the largest (at -1.5 V and 27 degrees the bulk
// draws 1.70e-9 A, against 2.85e-12 A without the tunnelling). The bulk current agrees to
// 1e-10, the drain current, which carries the channel's subthreshold current too, to 3e-5.
TEST(Bsim4Circuits, JunctionTrapAssistedTunnellingFollowsTheReference) {
  const std::string netlist =
      test::ReadFileText(test::TestDataDir() / "app" / "reference" / "bsim4_trap_tunnel_dc.cir");
  for (const char* temperature : {"27", "85"}) {
    SCOPED_TRACE(temperature);
    std::string text = netlist;
    const std::size_t at = text.find(".TEMP 27 85");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, std::string(".TEMP ") + temperature);
    test::TempHome home;
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "traps.ckt", text, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const auto reference = test::ReadReferenceRows(std::string("bsim4_trap_tunnel_dc_") + temperature);
    test::CompareRows(test::ValueTableRows(run.output), reference, temperature, 1e-4);
  }
}

// A model with the source-end velocity limit (VTL) at vds = 0: the run goes through with no
// current where the limit has no slope (it stopped with a floating-point division by zero),
// and the drain sweep from 0 V follows ngspice's within 1e-4 of the largest current (the
// limit takes 2.2 % off at 1 V; without it the two agree to 2.2e-5 as with it).
TEST(Bsim4Circuits, VelocityLimitAtZeroDrainVoltage) {
  {
    test::TempHome home;
    const test::ProgramRun run = test::RunProgramOnText(
        home.path(), "vtl.ckt",
        "vtl\nM1 d g 0 0 N1 L=0.1u W=1u\nVD d 0 0\nVG g 0 1\n.model N1 NMOS LEVEL=14 VTL=2e5\n.OPTIONS NUMDGT=10\n"
        ".DC VG 0 1 0.5\n.PRINT DC I(VD)\n.END\n",
        "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    EXPECT_EQ((run.output + run.messages).find("Floating point"), std::string::npos) << run.output << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    ASSERT_GE(rows.size(), 3u) << run.output;
    for (const auto& row : rows) EXPECT_EQ(std::fabs(row[1]), 0.0) << row[0];
  }
  test::CompareProgramRun("bsim4_vtl_dc", "/D", 1e-4);
}

// The channel's lag (ACNQSMOD 1) is seen in the stage's gain: against the quasi-static
// stage it adds gm x tau to the gate-drain susceptance (the imaginary gain at 1 MHz grows
// by about 1.4e-3 of itself) and moves the gain at 1 THz by several per cent; both
// stages' references come from ngspice, and the lagging run must follow its own.
TEST(Bsim4Circuits, AcNqsChannelLagMovesTheGain) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bsim4_cs_ac_acnqs", "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  const auto quasiStatic = test::ReadReferenceRows("bsim4_cs_ac");
  ASSERT_EQ(rows.size(), quasiStatic.size());
  EXPECT_GT(rows.front()[2] / quasiStatic.front()[2] - 1.0, 1e-3);
  const double re = rows.back()[1] - quasiStatic.back()[1], im = rows.back()[2] - quasiStatic.back()[2];
  EXPECT_GT(std::hypot(re, im), 0.05 * std::hypot(quasiStatic.back()[1], quasiStatic.back()[2]));
}

// A PMOS stage with the lagging channel and the 0/100 partition (XPART 1), diffusion
// resistances in series: the complex gain within 1e-4 of ngspice's magnitude from 1 MHz
// to 1 THz, where the lag moves it by 13 % of the quasi-static stage's.
TEST(Bsim4Circuits, AcNqsPmosStageFollowsTheReference) {
  EXPECT_FALSE(GainFollowingTheReference("bsim4_cs_ac_acnqs_pmos").empty());
}

// A pass transistor with the charge node of TRNQSMOD 1 (XPART 0.5): the input charges the
// load and, reversed, discharges it while the gate pulses; the gate's current carries the
// lagging channel charge (the quasi-static device's differs by 45 uA of its 300 uA peaks),
// and both the output and the gate current follow ngspice's within 1e-3 of their largest
// (they agree to 3.5e-4 and 2.2e-4).
TEST(Bsim4Circuits, PassTransistorWithTheChargeNodeFollowsTheReference) {
  test::TempHome home;
  const test::ProgramRun run = test::RunReference("bsim4_pass_trnqs_tran", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto reference = test::ReadReferenceRows("bsim4_pass_trnqs_tran");
  test::CompareRows(TableRows(run.output, reference[0].size()), reference, "bsim4_pass_trnqs_tran", 1e-3);
}

// The charge node of TRNQSMOD 1 changes neither the operating point nor the AC response
// (its AC row is a unit diagonal; ngspice's TRNQSMOD stage gives the quasi-static stage's
// numbers to every digit), nor does ACNQSMOD 1 change the operating point: the drain sweep
// through both directions and the common-source stage with the mode follow the
// quasi-static references.
TEST(Bsim4Circuits, NqsModesLeaveTheQuasiStaticResultsWhereTheyShould) {
  const struct {
    const char* name;
    const char* analysis;
    const char* mode;
    double relative;
  } cases[] = {{"bsim4_nmos_sweep_dc", "/D", "TRNQSMOD=1", 1e-5},
               {"bsim4_nmos_sweep_dc", "/D", "ACNQSMOD=1", 1e-5},
               {"bsim4_cs_ac", "/A", "TRNQSMOD=1", 1e-4}};
  for (const auto& c : cases) {
    std::ifstream in(test::TestDataDir() / "app" / "reference" / (std::string(c.name) + ".cir"));
    std::stringstream text;
    text << in.rdbuf();
    std::string netlist = text.str();
    const std::string plain = " RGATEMOD=0 ";
    const std::size_t at = netlist.find(plain);
    ASSERT_NE(at, std::string::npos) << c.name;
    netlist.insert(at + plain.size(), std::string(c.mode) + " ");
    test::TempHome home;
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "nqs.ckt", netlist, c.analysis);
    ASSERT_EQ(run.exitStatus, 0) << c.name << c.mode << run.output << run.messages;
    const auto reference = test::ReadReferenceRows(c.name);
    test::CompareRows(TableRows(run.output, reference[0].size()), reference, c.name, c.relative);
  }
}

}  // namespace
}  // namespace qv
