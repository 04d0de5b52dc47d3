// BSIM3 NMOS and PMOS held at a grid of biases by ideal sources, against the drain
// current, the conductances and the capacitances ngspice's BSIM3 3.2.4 computed for the
// same netlists (tests/data/app/semiconductors, make_reference.sh there).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "devices/semiconductor_records.h"
#include "tests/app/semiconductor_bias.h"

namespace qv {
namespace {

using test::SemiconductorBiasTest;

// The drain terminal current and the three conductances, then the nine intrinsic
// capacitances (gate, bulk and drain charges by gate, drain and source voltage) and the
// two junction capacitances: the columns of the references.
std::vector<double> Bsim3Values() {
  const Mosfet& m = **Devices<Mosfet>(DeviceKind::Mosfet).begin();
  const Bsim3Record& r = *m.bsim3;
  return {m.drainCurrent, m.gm,   m.gds,  m.gmbs, r.cggb,  r.cgdb,  r.cgsb, r.cbgb,
          r.cbdb,         r.cbsb, r.cdgb, r.cddb, r.cdsb, m.capbd, m.capbs};
}

class Bsim3BiasTest : public SemiconductorBiasTest {
 protected:
  // Currents and conductances within 1e-6, capacitances within 1e-5 of the reference.
  void CompareBsim3(const std::string& name) {
    const auto grid = CompareGrid(name, Bsim3Values, 1e-6, 1e-17, {0, 1, 2, 3});
    for (const GridRow& row : grid)
      for (std::size_t i = 4; i < row.ours.size(); ++i)
        EXPECT_NEAR(row.ours[i], row.reference[i + 2], 1e-5 * std::abs(row.reference[i + 2]) + 1e-21)
            << name << " capacitance " << i << " at VB1=" << row.reference[0] << " VB2=" << row.reference[1];
  }
};

// CAPMOD 3, 50/50 partition, MOBMOD 1, no body bias.
TEST_F(Bsim3BiasTest, NmosAgreesAtEveryBias) { CompareBsim3("bsim3_nmos"); }

// Reverse body bias with MOBMOD 3, CAPMOD 2 and the 40/60 partition.
TEST_F(Bsim3BiasTest, NmosInReverseBodyBiasAgrees) { CompareBsim3("bsim3_nmos_body"); }

// Forward body bias (the effective bulk voltage above 0) with MOBMOD 2, CAPMOD 1, the
// 0/100 partition and the source junction on its IJTH extension.
TEST_F(Bsim3BiasTest, NmosInForwardBodyBiasAgrees) { CompareBsim3("bsim3_nmos_forward"); }

// The long-channel charges of CAPMOD 0 with the 40/60 partition in body bias.
TEST_F(Bsim3BiasTest, NmosWithLongChannelChargesAgrees) { CompareBsim3("bsim3_nmos_capmod0"); }

// PMOS through the polarity: CAPMOD 3, the 40/60 partition, lambda from A1 and A2.
TEST_F(Bsim3BiasTest, PmosAgreesAtEveryBias) { CompareBsim3("bsim3_pmos"); }

// 58 degrees above TNOM with temperature coefficients of the junctions.
TEST_F(Bsim3BiasTest, PmosAwayFromNominalTemperatureAgrees) { CompareBsim3("bsim3_pmos_hot"); }

// A binned model set: every device takes the bin that holds its L and W (M2 on the edge
// both bins share takes the first, as ngspice does); the drain currents, gm and gds of
// all four within 1e-6.
TEST_F(Bsim3BiasTest, BinnedSetGivesEachDeviceItsBin) {
  auto values = [] {
    std::vector<double> current, gm, gds;
    for (const Mosfet* m : Devices<Mosfet>(DeviceKind::Mosfet)) {
      current.push_back(m->drainCurrent);
      gm.push_back(m->gm);
      gds.push_back(m->gds);
    }
    current.insert(current.end(), gm.begin(), gm.end());
    current.insert(current.end(), gds.begin(), gds.end());
    return current;
  };
  CompareGrid("bsim3_binning", values, 1e-6, 1e-17);
}

}  // namespace
}  // namespace qv
