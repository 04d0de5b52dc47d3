// The BSIM3 instance set-up's findings through the program (warnings in the numeric
// output with the run going on, one clear error for an unusable model), the junctions of
// devices that give only one side's area and perimeter, the model value slots the BSIM3
// routines read, and the powers of the load and of the AC power pass against the
// terminal voltages and currents.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "devices/bsim3_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "solver/solver_state.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// An NMOS of the bsim3_nmos.cir parameter set with a 10 kOhm load, its gate swept.
std::string ChecksCircuit(const std::string& from, const std::string& to) {
  std::ifstream in(test::TestDataDir() / "app" / "semiconductors" / "bsim3_nmos.cir");
  std::stringstream text;
  text << in.rdbuf();
  const std::string netlist = text.str();
  std::string model = netlist.substr(netlist.find(".MODEL"));
  model = model.substr(0, model.find(".END"));
  if (!from.empty()) {
    const std::size_t at = model.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) model.replace(at, from.size(), to);
  }
  return "BSIM3 checks\nVSUP VDD 0 DC 1.8\nVG G 0 DC 0.9\nM1 D G 0 0 NCH L=0.18U W=2U AD=1P AS=1P PD=4U PS=4U\n"
         "RL VDD D 10K\n" +
         model + ".OPTIONS NUMDGT=10\n.DC VG 0 1.8 0.6\n.PRINT DC V(D)\n.END\n";
}

struct Finding {
  const char* what;
  const char* from;
  const char* to;
  const char* text;  // in the numeric output (warning) or the messages (error)
  bool stops;
};

TEST(Bsim3Checks, WarningsGoToTheNumericOutputAndErrorsStopTheRun) {
  const Finding findings[] = {
      {"K2 without K1", "K1=0.59 ", "", "Warning k1 should be specified with k2 in model 'NCH'.", false},
      {"MOIN above its range", "MOIN=15", "MOIN=30", "Warning M1: Moin = 30 is too large.", false},
      {"ACDE below its range", "ACDE=1", "ACDE=0.2", "Warning M1: Acde = 0.2 is too small.", false},
      {"A2 above 1 with PARAMCHK", "A1=0 A2=1", "A1=0 A2=2 PARAMCHK=1", "A2 is set to 1 and A1 is set to 0.", false},
      {"negative XJ", "XJ=1E-7", "XJ=-1E-7", "Xj = -1e-07 is not positive.", true},
      {"NQSMOD 2", "NQSMOD=0", "NQSMOD=2", "NQSMOD = 2: the BSIM3 non-quasi-static model is selected by 0 or 1.",
       true},
      {"CAPMOD 4", "CAPMOD=3", "CAPMOD=4", "CAPMOD = 4: the BSIM3 charge model is selected by 0, 1, 2 or 3.", true},
      {"NQSMOD 0.5", "NQSMOD=0", "NQSMOD=0.5", "NQSMOD = 0.5", true},
  };
  for (const Finding& f : findings) {
    SCOPED_TRACE(f.what);
    test::TempHome home;
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "checks.cir", ChecksCircuit(f.from, f.to), "/D");
    const std::vector<std::vector<double>> rows = test::ValueTableRows(run.output);
    if (f.stops) {
      EXPECT_NE(run.exitStatus, 0);
      EXPECT_NE(run.messages.find(f.text), std::string::npos) << run.messages;
      EXPECT_NE(run.messages.find("M1"), std::string::npos) << run.messages;  // the part is named
      EXPECT_TRUE(rows.empty());
    } else {
      EXPECT_EQ(run.exitStatus, 0) << run.messages;
      EXPECT_NE(run.output.find(f.text), std::string::npos) << run.output;
      EXPECT_GE(rows.size(), 3u);  // the run went on
    }
  }
}

// The warnings of a model are written once, however many instances use it.
TEST(Bsim3Checks, AModelWarnsOnce) {
  test::TempHome home;
  std::string text = ChecksCircuit("K1=0.59 ", "");
  text.insert(text.find("RL VDD"), "M2 D G 0 0 NCH L=0.36U W=2U\n");
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "twice.cir", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::string warning = "Warning k1 should be specified with k2";
  const std::size_t first = run.output.find(warning);
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(warning, first + 1), std::string::npos) << run.output;
}

class Bsim3SetUpTest : public test::CompiledCircuitTest {
 protected:
  void Compile(const std::string& text) {
    ASSERT_EQ(CompileText(text), kMsgOk) << Messages();
    UpdateTemperatures();
  }
  static std::vector<Mosfet*> Transistors() {
    std::vector<Mosfet*> list;
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) list.push_back(d);
    return list;
  }
};

// Each junction's saturation current from its own area and perimeter (JS 1e-6 A/m2,
// JSW 1e-12 A/m), 1e-14 A for a side that gives neither.
TEST_F(Bsim3SetUpTest, EachJunctionTakesItsOwnAreaAndPerimeter) {
  std::string text = ChecksCircuit("", "");
  text.replace(text.find("AD=1P AS=1P PD=4U PS=4U"), 23, "AD=2P PD=6U");
  text.insert(text.find("RL VDD"), "M2 D G 0 0 NCH L=0.18U W=2U AS=3P PS=8U\n");
  Compile(text);
  const std::vector<Mosfet*> m = Transistors();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NEAR(m[0]->drainSatCurrent, 2e-12 * 1e-6 + 6e-6 * 1e-12, 1e-30);
  EXPECT_DOUBLE_EQ(m[0]->sourceSatCurrent, 1e-14);
  EXPECT_NEAR(m[1]->sourceSatCurrent, 3e-12 * 1e-6 + 8e-6 * 1e-12, 1e-30);
  EXPECT_DOUBLE_EQ(m[1]->drainSatCurrent, 1e-14);
}

// HSpice-style binning (BINFLAG above 0.9 with LREF and WREF) takes the size terms
// relative to the reference size: at Leff = LREF and Weff = WREF they vanish, and the
// binned model carries the current of the unbinned one. VTH0M adds VTH0M / sqrt(Weff Leff)
// to VTH0: a model with it and VTH0 lowered by that much carries the same current. M
// devices in parallel carry M times one's current.
TEST_F(Bsim3SetUpTest, ReferenceSizeBinningAndVth0mAreClosedForms) {
  const std::string plain = ChecksCircuit("", "");
  std::string model = plain.substr(plain.find(".MODEL"));
  model = model.substr(0, model.find(".OPTIONS"));
  const double leff = 0.18e-6 - 2 * 1.6e-8, weff = 2e-6 - 2 * 5e-9;  // LINT, WINT
  std::ostringstream binned, matched;
  binned.precision(17);
  matched.precision(17);
  binned << "NCHB NMOS(LEVEL=8 BINFLAG=1 LREF=" << leff << " WREF=" << weff
         << " LVTH0=0.05 WU0=20 PK1=0.1 LRDSW=30 WETA0=1E-3 ";
  matched << "NCHM NMOS(LEVEL=8 VTH0M=1E-8 VTH0=" << 0.37 - 1e-8 / std::sqrt(weff * leff) << " ";
  auto variant = [&](const std::string& head) {
    std::string m = model;
    m.replace(m.find("NCH NMOS(LEVEL=8 "), 17, head);
    const std::size_t vth0 = m.find(" VTH0=0.37 ");
    if (head.find(" VTH0=") != std::string::npos && vth0 != std::string::npos) m.replace(vth0, 10, "");
    return m;
  };
  const std::string text = "binning\nVD D 0 DC 1.2\nVG G 0 DC 0.8\n"
                           "M1 D G 0 0 NCH L=0.18U W=2U\nM2 D G 0 0 NCHB L=0.18U W=2U\n"
                           "M3 D G 0 0 NCHM L=0.18U W=2U\nM4 D G 0 0 NCHB L=0.36U W=2U\n"
                           "M5 D G 0 0 NCH L=0.18U W=2U M=4\n" +
                           model + variant(binned.str()) + variant(matched.str()) + ".END\n";
  Compile(text);
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  const std::vector<Mosfet*> m = Transistors();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_GT(m[0]->cd, 1e-5);
  // M = 4: four devices of W in parallel, four times the terminal current.
  EXPECT_NEAR(m[4]->drainCurrent, 4.0 * m[0]->drainCurrent, 1e-12 * std::fabs(m[0]->drainCurrent));
  EXPECT_NEAR(m[1]->cd, m[0]->cd, 1e-12 * m[0]->cd);
  EXPECT_NEAR(m[2]->cd, m[0]->cd, 1e-12 * m[0]->cd);
  // Away from the reference size the size terms act.
  const double alone = m[0]->cd * 0.18 / 0.36;
  EXPECT_GT(std::fabs(m[3]->cd - alone), 1e-3 * alone);
}

// At the last point of a short transient of a fully-on transistor (vds of a microvolt),
// one more load pass at trial voltages of the probe's table: how many devices that pass
// counts as not converged.
class TrialLoadSink : public test::RecordingSink {
 public:
  MessageId AcceptPoint(const RunPoint& point) override {
    if (point.time >= stop) {
      SolverState& s = Solver();
      for (const auto& [node, volts] : trial) s.g_solution[static_cast<std::size_t>(node)] = volts;
      s.g_initMode = kInitNormal;
      s.g_nonConvergedCount = 0;
      loaded = LoadAllDevices();
      counted = s.g_nonConvergedCount;
    }
    return test::RecordingSink::AcceptPoint(point);
  }
  double stop = 0.0;
  std::vector<std::pair<int, double>> trial;
  MessageId loaded = 1;
  int counted = -1;
};

class Bsim3TrialLoadTest : public Bsim3SetUpTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, double, double, double, int>> {};

// The drain current test compares the current predicted from the last computation with
// the new one. Across a change of sign of vds the two computations see the device in
// opposite senses: a fully-on transistor whose vds goes from 1 uV to -1 uV or back moves
// its current linearly (by about 2 gds uV, far above ABSTOL) and is converged, as it is
// going to 3 uV; a gate step of 0.9 V is not.
TEST_P(Bsim3TrialLoadTest, DrainCurrentTestInTheSenseOfThePrediction) {
  const auto& [what, start, drain, gate, counted] = GetParam();
  SCOPED_TRACE(what);
  std::string text = ChecksCircuit("", "");
  const std::string supplies = "VSUP VDD 0 DC 1.8\nVG G 0 DC 0.9\n", load = "RL VDD D 10K\n";
  text.replace(text.find(supplies), supplies.size(), "VD D 0 DC " + std::to_string(start) + "\nVG G 0 DC 1.8\n");
  text.replace(text.find(load), load.size(), "");
  Compile(text);
  TrialLoadSink probe;
  probe.stop = 1e-9;
  probe.trial = {{Node("D"), drain}, {Node("G"), gate}};
  TransientLimits limits;
  limits.stopTime = probe.stop;
  limits.maxTimeStep = 1e-10;
  ASSERT_EQ(RunTransient(limits, probe), kMsgOk) << Messages();
  ASSERT_EQ(probe.loaded, kMsgOk);
  const std::vector<Mosfet*> m = Transistors();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_GT(m[0]->gds * 1e-6, 1e3 * Options().ABSTOL);
  EXPECT_EQ(probe.counted, counted);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Bsim3TrialLoadTest,
    ::testing::Values(std::make_tuple("vds turns negative", 1e-6, -1e-6, 1.8, 0),
                      std::make_tuple("vds turns positive", -1e-6, 1e-6, 1.8, 0),
                      std::make_tuple("vds grows", 1e-6, 3e-6, 1.8, 0), std::make_tuple("gate steps", 1e-6, 1e-6, 0.9, 1)));

// The named slots the BSIM3 routines read are the parameters of those names.
TEST(Bsim3Slots, SlotsAreTheParametersOfTheirNames) {
  const std::pair<int, const char*> slots[] = {
      {kB3Rds, "RDS"},       {kB3Rsh, "RSH"},       {kB3Js, "JS"},         {kB3Jssw, "JSSW"},
      {kB3N, "N"},           {kB3Pbswg, "PBSWG"},   {kB3Cjswg, "CJSWG"},   {kB3Tcjswg, "TCJSWG"},
      {kB3Mjswg, "MJSWG"},   {kB3Tt, "TT"},         {kB3Cgbo, "CGBO"},     {kB3Kf, "KF"},
      {kB3Af, "AF"},         {kB3TMeasured, "T_MEASURED"}, {kB3TAbs, "T_ABS"}, {kB3Binunit, "BINUNIT"},
      {kB3Mobmod, "MOBMOD"}, {kB3Capmod, "CAPMOD"}, {kB3Nqsmod, "NQSMOD"}, {kB3Noimod, "NOIMOD"},
      {kB3Paramchk, "PARAMCHK"}, {kB3Version, "VERSION"}, {kB3Vth0, "VTH0"}, {kB3K1, "K1"},
      {kB3K2, "K2"},         {kB3U0, "U0"},         {kB3Uc, "UC"},         {kB3Wint, "WINT"},
      {kB3Lint, "LINT"},     {kB3Dsub, "DSUB"},     {kB3Drout, "DROUT"},   {kB3Pscbe2, "PSCBE2"},
      {kB3Ngate, "NGATE"},   {kB3Ijth, "IJTH"},     {kB3Xpart, "XPART"},   {kB3Cgsl, "CGSL"},
      {kB3Cgdl, "CGDL"},     {kB3Cf, "CF"},         {kB3Dlc, "DLC"},       {kB3Dwc, "DWC"},
      {kB3Wwlc, "WWLC"},     {kB3Lwlc, "LWLC"},     {kB3Wl, "WL"},         {kB3Lwl, "LWL"},
      {kB3Uc1, "UC1"},       {kB3Noia, "NOIA"},     {kB3Noic, "NOIC"},     {kB3Em, "EM"},
      {kB3Ef, "EF"},         {kB3Tox, "TOX"},       {kB3Toxm, "TOXM"},     {kB3Xj, "XJ"},
      {kB3Gamma1, "GAMMA1"}, {kB3Gamma2, "GAMMA2"}, {kB3Nch, "NCH"},       {kB3Nsub, "NSUB"},
      {kB3Vbx, "VBX"},       {kB3Vbm, "VBM"},       {kB3Xt, "XT"},         {kB3Nlev, "NLEV"},
      {kB3Vfb, "VFB"},       {kB3Lref, "LREF"},     {kB3Wref, "WREF"},     {kB3Binflag, "BINFLAG"},
      {kB3Vth0m, "VTH0M"},
  };
  for (const auto& [slot, name] : slots) EXPECT_EQ(slot, FindModelParameter(kModelBsim3N, name)) << name;
}

// The load's powers of each device equal the power its terminals take in, the sum of
// each terminal's voltage to the source times its current, in the middle of the
// inverter's switching (no series resistances: the terminals are the inner nodes).
TEST_F(Bsim3SetUpTest, LoadPowersAreThePowerTheTerminalsTakeIn) {
  CompileFile("bsim3_inverter_tran");
  for (Mosfet* d : Transistors()) d->header.flagsA = d->header.flagsB = 1;
  ASSERT_EQ(Transient(160e-12, 1e-12), kMsgOk) << Messages();
  const std::vector<double>& x = Solver().g_solution;
  double stored = 0.0;
  for (const Mosfet* d : Transistors()) {
    SCOPED_TRACE(d->level);
    const double vs = x[static_cast<std::size_t>(d->sourceNode)];
    const double taken = (x[static_cast<std::size_t>(d->gateNode)] - vs) * d->gateCurrent +
                         (x[static_cast<std::size_t>(d->drainNode)] - vs) * d->drainCurrent +
                         (x[static_cast<std::size_t>(d->bulkNode)] - vs) * d->bulkCurrent;
    const double pd = d->header.powers->dissipatedPower.real, ps = d->header.powers->storedPower.real;
    EXPECT_NEAR(pd + ps, taken, 1e-3 * (std::fabs(pd) + std::fabs(ps)));
    EXPECT_GE(pd, 0.0);
    stored += std::fabs(ps);
  }
  EXPECT_GT(stored, 1e-6);  // the charges move: the stored power is not negligible
}

// The AC power pass's terminal currents are the currents the terminals send into the
// device, in the common-source stage with and without the non-quasi-static charge: the
// drain's is what the output node leaves after the 5 kOhm load and the 20 fF capacitor
// (and what drives the drain resistance), the source's what drives the source
// resistance, the gate's what the input source delivers; the four sum to zero (the
// bulk's has no check of its own). At 10 GHz the charges carry a good part of each.
class Bsim3AcStageTest : public Bsim3SetUpTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Bsim3AcStageTest, AcTerminalCurrentsCloseTheirNodes) {
  {
    CompileFile(GetParam());
    for (Mosfet* d : Transistors()) d->header.flagsA = d->header.flagsB = 1;
    ASSERT_EQ(AcDecades("10G,10G", "1"), kMsgOk) << Messages();
    const std::vector<double>& z = Solver().g_acSolution;
    const auto at = [&z](int k) {
      const auto i = static_cast<std::size_t>(k);
      return std::complex<double>(z[2 * i], z[2 * i + 1]);
    };
    const auto of = [](const ComplexValue& c) { return std::complex<double>(c.real, c.imaginary); };
    const std::complex<double> vout = at(Node("OUT"));
    const double w = 2.0 * 3.141592653589793 * 10e9;
    const std::complex<double> outNode = -vout / 5e3 - std::complex<double>(0.0, w * 20e-15) * vout;
    const Mosfet& m = *Transistors().front();
    ASSERT_GT(m.drainConductance, 0.0);
    ASSERT_GT(m.sourceConductance, 0.0);
    const std::complex<double> drainResistor = m.drainConductance * (vout - at(m.drainPrimeNode));
    const std::complex<double> sourceResistor = m.sourceConductance * (0.0 - at(m.sourcePrimeNode));
    std::complex<double> input;
    for (SpiceSource* v : Devices<SpiceSource>(DeviceKind::SpiceSource))
      if (v->plus == Node("IN")) input = -at(v->branch);
    ASSERT_NE(m.acCurrents, nullptr);
    const std::complex<double> gate = of(m.acCurrents->gate), drain = of(m.acCurrents->drain);
    const std::complex<double> source = of(m.acCurrents->source), bulk = of(m.acCurrents->bulk);
    const double scale = std::abs(drain);
    EXPECT_NEAR(std::abs(drain - outNode), 0.0, 1e-6 * scale) << drain << " " << outNode;
    EXPECT_NEAR(std::abs(drain - drainResistor), 0.0, 1e-6 * scale);
    EXPECT_NEAR(std::abs(source - sourceResistor), 0.0, 1e-6 * scale) << source << " " << sourceResistor;
    EXPECT_GT(std::abs(input), 0.1 * scale);
    EXPECT_NEAR(std::abs(gate - input), 0.0, 1e-6 * std::abs(input)) << gate << " " << input;
    EXPECT_NEAR(std::abs(gate + drain + source + bulk), 0.0, 1e-9 * scale);
    EXPECT_GT(std::abs(bulk), 1e-3 * scale);
    EXPECT_EQ(of(m.header.acDeviceCurrent), drain);
    EXPECT_GT(m.header.powers->acDissipatedPower.real, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(QuasiStaticAndNot, Bsim3AcStageTest, ::testing::Values("bsim3_cs_ac", "bsim3_nqs_ac"));

}  // namespace
}  // namespace qv
