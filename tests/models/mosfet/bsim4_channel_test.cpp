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

  std::unique_ptr<ModelInstance> model;
  test::RecordingUi ui;
};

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
