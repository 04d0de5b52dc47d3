// The BSIM4 drain current and its conductances at a grid of gate, drain and bulk biases,
// NMOS and PMOS of a 45 nm-style parameter set, against ngspice's BSIM4 (VERSION=4.5, the
// nearest release it has): tests/data/models/bsim4_{n,p}mos_dc.cir and bsim4_nmos_leakage.cir hold the netlists,
// bsim4_make_reference.sh the command, the .ref files the numbers. The model parameters
// are read from the netlist's .MODEL statement, so both sides compute the same device.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/number_text.h"
#include "core/state_registry.h"
#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "devices/model_type_table.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/bsim4_channel.h"
#include "models/mosfet/bsim4_tunnelling.h"
#include "models/temperature_update.h"
#include "tests/models/mosfet/bsim4_test_model.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

int FindSlot(const std::string& name) {
  for (int i = 0; i < kBsim4ParameterCount; ++i)
    if (name == g_bsim4Parameters[i].name) return i;
  return -1;
}

// The two programs agree to 6e-5 over the grid (in the subthreshold region as well); the
// elementary charge and vacuum permittivity of the two (1.6021766e-19 and 8.854214871e-12
// here, 1.60219e-19 and 8.85418e-12 there) account for less than 1e-5 of it.
constexpr double kTolerance = 1e-4;

class Bsim4ChannelGrid : public ::testing::Test {
 protected:
  void TearDown() override { ResetAllState(); }

  // The model of the netlist (its .MODEL statement and continuation lines) and one
  // instance L=45n W=1u with its own terminals.
  Bsim4Mosfet* Load(const std::string& netlist, double temperature = 27.0) {
    model = test::NewBsim4Model();
    std::ifstream file(test::TestDataDir() / "models" / netlist);
    EXPECT_TRUE(file) << netlist;
    std::string line;
    while (std::getline(file, line)) {
      std::string upper = line;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper.rfind(".MODEL", 0) == 0) {
        model->type = upper.find(" PMOS(") != std::string::npos ? kModelBsim4P : kModelBsim4N;
        upper = upper.substr(upper.find('(') + 1);
      } else if (upper.rfind("+", 0) != 0) {
        continue;
      }
      std::istringstream words(upper);
      std::string word;
      while (words >> word) {
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = word.substr(0, eq);
        std::string value = word.substr(eq + 1);
        if (!value.empty() && value.back() == ')') value.pop_back();
        if (name == "LEVEL" || name == "VERSION") continue;
        const int slot = FindSlot(name);
        EXPECT_GE(slot, 0) << name;
        if (slot < 0) continue;
        test::GiveBsim4(*model, slot, ParseNumber(value.c_str()));
      }
    }
    Bsim4Mosfet* d = test::NewBsim4Instance(*model);
    test::UseTerminalNodes(*d);
    d->l = 45e-9;
    d->w = 1e-6;
    d->lGiven = d->wGiven = 1;
    Temperatures().nominalTemperature = 27.0;
    EXPECT_EQ(SetUpBsim4Instances(temperature), kMsgOk);
    return d;
  }

  // Every row of the reference: v(g) v(d) v(b) i(vd) gm gds gmbs.
  void Compare(const std::string& name, double temperature = 27.0) {
    Bsim4Mosfet* d = Load(name + ".cir", temperature);
    const double pol = model->working.values[kB4Polarity];
    std::ifstream ref(test::TestDataDir() / "models" / (name + ".ref"));
    ASSERT_TRUE(ref) << name;
    double vg, vd, vb, id, gm, gds, gmbs;
    int rows = 0;
    while (ref >> vg >> vd >> vb >> id >> gm >> gds >> gmbs) {
      ++rows;
      Bsim4Channel out;
      ComputeBsim4Channel(*d, Dual(pol * vg, 1, 0, 0), Dual(pol * vd, 0, 1, 0), Dual(pol * vb, 0, 0, 1), out);
      const double expected = -pol * id;
      const std::string at = name + " vg " + std::to_string(vg) + " vd " + std::to_string(vd) + " vb " +
                             std::to_string(vb);
      // ngspice's drain current carries the drain junction's reverse current (its saturation
      // current at the temperature, 1e-16 A at 27 degrees, 1e-13 A at 75).
      EXPECT_NEAR(out.cdrain.v, expected, kTolerance * std::fabs(expected) + d->size.drainSatCurrent) << at;
      EXPECT_NEAR(out.cdrain.dg, gm, kTolerance * std::fabs(gm)) << at;
      EXPECT_NEAR(out.cdrain.dd, gds, kTolerance * std::fabs(gds)) << at;
      EXPECT_NEAR(out.cdrain.db, gmbs, kTolerance * std::fabs(gmbs)) << at;
    }
    EXPECT_EQ(rows, 66) << name;
  }

  // Every row: v(g) v(d) v(b) and the currents of the gate, drain, source and bulk sources
  // (source at 0 V). Each terminal's current into the device is the sum of the currents
  // the model puts between its nodes: the gate tunnelling currents leave the gate into the
  // source, drain and bulk; the channel, substrate and leakage currents as before.
  void CompareTerminals(const std::string& name) {
    Bsim4Mosfet* d = Load(name + ".cir");
    const double pol = model->working.values[kB4Polarity];
    std::ifstream ref(test::TestDataDir() / "models" / (name + ".ref"));
    ASSERT_TRUE(ref) << name;
    double vg, vd, vb, ig, id, is, ib;
    int rows = 0, gateToBulk = 0, gateToChannel = 0;
    while (ref >> vg >> vd >> vb >> ig >> id >> is >> ib) {
      ++rows;
      const Dual vgs(pol * vg, 1, 0, 0), vds(pol * vd, 0, 1, 0), vbs(pol * vb, 0, 0, 1);
      Bsim4Channel c;
      ComputeBsim4Channel(*d, vgs, vds, vbs, c);
      Bsim4Tunnelling t;
      ComputeBsim4Tunnelling(*d, c, vgs, vgs - vds, true, t);
      const Dual vgdEff = Bsim4PolyDepletion(d->size.vfb + d->size.phi, d->size.binned[kB4Ngate],
                                             model->working.values[kB4Coxe], vgs - vds);
      const Dual gidl = Bsim4GateInducedLeakage(*d, vds, c.vgsEff, vbs - vds);
      const Dual gisl = Bsim4GateInducedLeakage(*d, -vds, vgdEff, vbs);
      const double gate = t.toSource.v + t.toDrain.v + t.toBulk.v;
      const double drain = c.cdrain.v + c.isub.v + gidl.v - t.toDrain.v;
      const double bulk = c.isub.v + gidl.v + gisl.v - t.toBulk.v;
      const double source = -(gate + drain + bulk);
      const std::string at = name + " vg " + std::to_string(vg) + " vd " + std::to_string(vd) + " vb " +
                             std::to_string(vb);
      // The reverse-biased junctions add their saturation currents (about 1e-16 A).
      const double junctions = 2.0 * (d->size.drainSatCurrent + d->size.sourceSatCurrent);
      EXPECT_NEAR(gate, -pol * ig, kTolerance * std::fabs(ig)) << at;
      EXPECT_NEAR(drain, -pol * id, kTolerance * std::fabs(id) + junctions) << at;
      EXPECT_NEAR(source, -pol * is, kTolerance * std::fabs(is) + junctions) << at;
      EXPECT_NEAR(bulk, -pol * ib, kTolerance * std::fabs(ib) + junctions) << at;
      gateToBulk += std::fabs(t.igb.v) > 0.1 * std::fabs(ib);
      gateToChannel += std::fabs(t.igcs.v + t.igcd.v) > 0.1 * std::fabs(ig);
    }
    EXPECT_EQ(rows, 126) << name;
    // Gate to bulk carries a good share of the bulk current, gate to channel of the gate
    // current, somewhere on the grid.
    EXPECT_GE(gateToBulk, 10) << name;
    EXPECT_GE(gateToChannel, 10) << name;
  }

  std::unique_ptr<ModelInstance> model;
  test::RecordingUi ui;
};

// IGCMOD 1 and IGBMOD 1: gate to channel (split by PIGCD), the overlap currents and gate
// to bulk in accumulation (gate at -1 V) and inversion, NMOS and PMOS.
TEST_F(Bsim4ChannelGrid, NmosGateTunnellingAgainstNgspice) { CompareTerminals("bsim4_nmos_tunnel"); }
TEST_F(Bsim4ChannelGrid, PmosGateTunnellingAgainstNgspice) { CompareTerminals("bsim4_pmos_tunnel"); }

// The device is symmetric: connected the other way round (its drain on the reference's
// source node, its source on the drain node) it carries the same node currents. Computed
// as the load computes a reversed instance (the channel at vgd, -vds, vbd, slopes turned
// back), the gate-to-channel parts change ends. The NMOS has no substrate current and no
// gate-induced leakage, so the channel and tunnelling currents are all there is.
TEST_F(Bsim4ChannelGrid, ReversedNmosGateTunnellingIsTheMirrorImage) {
  Bsim4Mosfet* d = Load("bsim4_nmos_tunnel.cir");
  ASSERT_EQ(d->size.binned[kB4Alpha0], 0.0);
  ASSERT_EQ(d->size.binned[kB4Agidl], 0.0);
  std::ifstream ref(test::TestDataDir() / "models" / "bsim4_nmos_tunnel.ref");
  ASSERT_TRUE(ref);
  const double junctions = 2.0 * (d->size.drainSatCurrent + d->size.sourceSatCurrent);
  double vg, vd, vb, ig, id, is, ib;
  int rows = 0;
  while (ref >> vg >> vd >> vb >> ig >> id >> is >> ib) {
    ++rows;
    // The instance's own voltages: its source sits at vd, its drain at 0.
    const double vgs = vg - vd, vds = -vd, vbs = vb - vd, vgd = vgs - vds, vbd = vbs - vds;
    Bsim4Channel c;
    ComputeBsim4Channel(*d, Dual(vgd, 1, -1, 0), Dual(-vds, 0, -1, 0), Dual(vbd, 0, -1, 1), c);
    Bsim4Tunnelling t;
    ComputeBsim4Tunnelling(*d, c, Dual(vgs, 1, 0, 0), Dual(vgd, 1, -1, 0), false, t);
    const std::string at = "vg " + std::to_string(vg) + " vd " + std::to_string(vd) + " vb " + std::to_string(vb);
    EXPECT_NEAR(t.toSource.v + t.toDrain.v + t.toBulk.v, -ig, kTolerance * std::fabs(ig)) << at;
    // The channel current enters at the instance's source and leaves at its drain.
    EXPECT_NEAR(-c.cdrain.v - t.toDrain.v, -is, kTolerance * std::fabs(is) + junctions) << at;
    EXPECT_NEAR(c.cdrain.v - t.toSource.v, -id, kTolerance * std::fabs(id) + junctions) << at;
    EXPECT_NEAR(-t.toBulk.v, -ib, kTolerance * std::fabs(ib) + junctions) << at;
    // Against the same device connected the usual way, the exchange is exact: each end's
    // tunnelling current (overlap and channel part) is the other end's there (to rounding:
    // a gate at 1e-16 V rather than 0 moves currents below 1e-27 A).
    Bsim4Channel cf;
    const Dual fvgs(vg, 1, 0, 0), fvds(vd, 0, 1, 0), fvbs(vb, 0, 0, 1);
    ComputeBsim4Channel(*d, fvgs, fvds, fvbs, cf);
    Bsim4Tunnelling tf;
    ComputeBsim4Tunnelling(*d, cf, fvgs, fvgs - fvds, true, tf);
    EXPECT_NEAR(t.toDrain.v, tf.toSource.v, 1e-12 * std::fabs(tf.toSource.v) + 1e-24) << at;
    EXPECT_NEAR(t.toSource.v, tf.toDrain.v, 1e-12 * std::fabs(tf.toDrain.v) + 1e-24) << at;
    EXPECT_NEAR(t.igcd.v, tf.igcs.v, 1e-12 * std::fabs(tf.igcs.v) + 1e-24) << at;
    EXPECT_NEAR(t.toBulk.v, tf.toBulk.v, 1e-12 * std::fabs(tf.toBulk.v) + 1e-24) << at;
  }
  EXPECT_EQ(rows, 126);
}

TEST_F(Bsim4ChannelGrid, NmosGridAgainstNgspice) { Compare("bsim4_nmos_dc"); }

// The substrate current and the gate-induced drain leakage flow from the drain into the
// bulk: the drain terminal carries channel + substrate + leakage current, the bulk the
// last two (ngspice's i(vd) and i(vb), bulk at 0 V).
TEST_F(Bsim4ChannelGrid, SubstrateCurrentAndDrainLeakageAgainstNgspice) {
  Bsim4Mosfet* d = Load("bsim4_nmos_leakage.cir");
  std::ifstream ref(test::TestDataDir() / "models" / "bsim4_nmos_leakage.ref");
  ASSERT_TRUE(ref);
  double vg, vd, vb, id, ib;
  int rows = 0, leaking = 0, substrate = 0;
  while (ref >> vg >> vd >> vb >> id >> ib) {
    ++rows;
    Bsim4Channel out;
    const Dual vgs(vg, 1, 0, 0), vds(vd, 0, 1, 0), vbs(vb, 0, 0, 1);
    ComputeBsim4Channel(*d, vgs, vds, vbs, out);
    const Dual gidl = Bsim4GateInducedLeakage(*d, vds, out.vgsEff, vbs - vds);
    const std::string at = "vg " + std::to_string(vg) + " vd " + std::to_string(vd);
    EXPECT_NEAR(out.cdrain.v + out.isub.v + gidl.v, -id, kTolerance * std::fabs(id)) << at;
    // The reverse-biased drain junction adds its saturation current, 1.1e-16 A.
    EXPECT_NEAR(out.isub.v + gidl.v, ib, kTolerance * std::fabs(ib) + 2e-16) << at;
    leaking += gidl.v > 1e-3 * std::fabs(ib);
    substrate += out.isub.v > 1e-3 * std::fabs(ib);
  }
  EXPECT_EQ(rows, 33);
  EXPECT_GE(leaking, 4);  // both currents matter somewhere on the grid
  EXPECT_GE(substrate, 4);
}
TEST_F(Bsim4ChannelGrid, PmosGridAgainstNgspice) { Compare("bsim4_pmos_dc"); }
// At 75 degrees (TNOM 27) the temperature laws of threshold, mobility, saturation velocity
// and series resistance act.
TEST_F(Bsim4ChannelGrid, NmosGridAtTemperatureAgainstNgspice) { Compare("bsim4_nmos_hot_dc", 75.0); }

// Poly depletion acts for NGATE between 1e18 and 1e35 (cm^-3) and a gate above phi: the
// drop Vp solves (Vgs - phi - Vp)^2 = 2 T1 Vp with T1 = q eps NGATE 1e6 / Cox^2 (up to the
// smoothing that bounds it below 1.12 V, 2e-4 V here), and its slope is that of the law.
TEST(Bsim4PolyGate, DepletionDropByGateDoping) {
  const double coxe = 3.9 * 8.854214871e-12 / 1.75e-9, phi = 0.3;
  for (double ngate : {1e24, 5e25, 1e18, 2e35}) {
    const Dual vgs(1.2, 1, 0, 0);
    const Dual eff = Bsim4PolyDepletion(phi, ngate, coxe, vgs);
    if (ngate <= 1e18 || ngate >= 1e35) {
      EXPECT_EQ(eff.v, 1.2) << ngate;
      EXPECT_EQ(eff.dg, 1.0) << ngate;
      continue;
    }
    const double t1 = 1.659774573292e-23 * ngate / (coxe * coxe);
    const double x = 1.2 - phi;
    const double vp = x + t1 - std::sqrt(t1 * t1 + 2.0 * x * t1);  // the root below x
    EXPECT_NEAR(1.2 - eff.v, vp, 3e-4) << ngate;
    EXPECT_LT(eff.v, 1.2) << ngate;
    const double h = 1e-6;
    const double slope = (Bsim4PolyDepletion(phi, ngate, coxe, Dual(1.2 + h)).v -
                          Bsim4PolyDepletion(phi, ngate, coxe, Dual(1.2 - h)).v) / (2.0 * h);
    EXPECT_NEAR(eff.dg, slope, 1e-6) << ngate;
  }
  // A gate at or below phi is not depleted.
  EXPECT_EQ(Bsim4PolyDepletion(phi, 1e24, coxe, Dual(0.2)).v, 0.2);
}

}  // namespace
}  // namespace qv
