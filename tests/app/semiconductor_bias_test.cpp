// Diodes, bipolar transistors, JFETs, GaAsFETs and MOSFETs held at a grid of biases by
// ideal sources, against the currents and small-signal conductances ngspice computed for
// the same netlists.
#include <gtest/gtest.h>

#include "devices/semiconductor_records.h"
#include "models/mosfet/mosfet_level123.h"
#include "tests/app/semiconductor_bias.h"

namespace qv {
namespace {

using test::SemiconductorBiasTest;

template <class T>
T& First(DeviceKind kind) {
  return **Devices<T>(kind).begin();
}

TEST_F(SemiconductorBiasTest, DiodeLevel1AgreesAtEveryBias) {
  CompareGrid(
      "diode_level1",
      [] {
        const Diode& d = First<Diode>(DeviceKind::Diode);
        return std::vector<double>{d.id.real, d.gd};
      },
      1e-6, 1e-24);
}

// The reference grid holds every bias with its neighbours 1e-6 V below and above: the
// conductance is held to the central difference of the reference current there.
TEST_F(SemiconductorBiasTest, DiodeLevel2RecombinationAgreesAtEveryBias) {
  const auto grid = CompareGrid(
      "diode_level2",
      [] {
        const Diode& d = First<Diode>(DeviceKind::Diode);
        return std::vector<double>{d.id.real, d.gd};
      },
      1e-6, 1e-24, {0});
  ASSERT_EQ(grid.size() % 3, 0u);
  for (std::size_t i = 1; i < grid.size(); i += 3) {
    const double slope = (grid[i + 1].reference[2] - grid[i - 1].reference[2]) /
                         (grid[i + 1].reference[0] - grid[i - 1].reference[0]);
    EXPECT_NEAR(grid[i].ours[1], slope, 1e-6 * std::abs(slope) + 1e-20) << "at " << grid[i].reference[0];
  }
}

// Terminal currents and the small-signal conductances of the hybrid-pi network.
std::vector<double> BjtValues() {
  const Bjt& q = First<Bjt>(DeviceKind::Bjt);
  return {q.polarity * q.cc, q.polarity * q.cb, q.gm, q.gpi, q.gmu, q.go};
}

TEST_F(SemiconductorBiasTest, BjtGummelPoonAgreesAtEveryBias) {
  // Where a junction is reverse biased beyond -3 N Vt ngspice bends its currents with a
  // cubic law of its own: there the two differ by less than ISC / (3 NC Vt) (2e-12).
  CompareGrid("bjt_gummel_poon", BjtValues, 1e-6, 2e-12);
}

// NK = 0.8: the currents agree with ngspice; gm and go are the true derivatives, held to
// central differences of ngspice's collector current (the grid has every bias with its
// neighbours 1e-6 V below and above, in VB1 and in VB2).
TEST_F(SemiconductorBiasTest, BjtRollOffExponentHasTrueDerivatives) {
  const auto grid = CompareGrid(
      "bjt_roll_off",
      [] {
        const Bjt& q = First<Bjt>(DeviceKind::Bjt);
        return std::vector<double>{q.cc, q.cb, q.gmu, q.gm, q.go};
      },
      1e-6, 1e-14, {0, 1, 2});  // reverse junctions: below IS / (3 Vt), see the Gummel-Poon grid
  auto at = [&](double vb, double vc) -> const GridRow* {
    for (const GridRow& r : grid)
      if (std::abs(r.reference[0] - vb) < 1e-9 && std::abs(r.reference[1] - vc) < 1e-9) return &r;
    return nullptr;
  };
  int checked = 0;
  for (const GridRow& r : grid) {
    const double vb = r.reference[0], vc = r.reference[1];
    const GridRow *b0 = at(vb - 1e-6, vc), *b1 = at(vb + 1e-6, vc), *c0 = at(vb, vc - 1e-6), *c1 = at(vb, vc + 1e-6);
    if (!b0 || !b1 || !c0 || !c1) continue;
    const double gmu = r.reference[4];
    const double gm = (b1->reference[2] - b0->reference[2]) / (b1->reference[0] - b0->reference[0]) + gmu;
    const double go = (c1->reference[2] - c0->reference[2]) / (c1->reference[1] - c0->reference[1]) - gmu;
    EXPECT_NEAR(r.ours[3], gm, 1e-6 * std::abs(gm) + 1e-15) << "gm at " << vb << ", " << vc;
    EXPECT_NEAR(r.ours[4], go, 1e-5 * std::abs(go) + 1e-15) << "go at " << vb << ", " << vc;
    ++checked;
  }
  EXPECT_EQ(checked, 12);
}

TEST_F(SemiconductorBiasTest, BjtBaseResistanceAgreesAtEveryBias) {
  CompareGrid(
      "bjt_base_resistance",
      [] {
        std::vector<double> v = BjtValues();
        v.push_back(First<Bjt>(DeviceKind::Bjt).gx);
        return v;
      },
      1e-6, 1e-14);  // a reverse-biased collector junction: below IS / (3 Vt), as above
}

// Drain and gate currents with the two drain-current conductances, in both directions of
// the channel; the gate junction differs between the programs only below IS.
TEST_F(SemiconductorBiasTest, JfetAgreesAtEveryBias) {
  CompareGrid(
      "jfet",
      [] {
        const JunctionFet& f = First<JunctionFet>(DeviceKind::Jfet);
        return std::vector<double>{f.polarity * f.cd, f.polarity * f.cg, f.gm, f.gds};
      },
      1e-6, 1e-13);
}

std::vector<double> GaasValues() {
  const JunctionFet& f = First<JunctionFet>(DeviceKind::GaasFet);
  return {f.cd, f.cg, f.gm, f.gds};
}

TEST_F(SemiconductorBiasTest, GaasFetStatzAgreesAtEveryBias) { CompareGrid("gaasfet_statz", GaasValues, 1e-6, 1e-13); }

std::vector<double> MosfetValues() {
  const Mosfet& m = First<Mosfet>(DeviceKind::Mosfet);
  return {m.header.model->working.values[kMPolarity] * m.cd, m.gm, m.gds, m.gmbs};
}

// The floor covers what the programs do differently far below the channel currents:
// ngspice bends its reverse bulk-junction currents its own way (IS = 1e-18 A here).
TEST_F(SemiconductorBiasTest, MosfetLevel1AgreesAtEveryBias) {
  CompareGrid("mosfet_level1", MosfetValues, 1e-6, 1e-15);
}

using ChannelLaw = double (*)(Mosfet&, const double*, double, double, double, double, double);

// The drain current (against ngspice's), the three conductances, and the central
// differences of the level's channel law at the solved bias (a copy of the device with
// one channel voltage moved by 1e-6 V either way).
std::vector<double> ChannelValues(ChannelLaw law) {
  const Mosfet& m = First<Mosfet>(DeviceKind::Mosfet);
  const double* v = m.header.model->working.values.data();
  const bool normal = m.mode > 0.0;
  auto current = [&](double dg, double dd, double db) {
    Mosfet copy = m;
    // Channel voltages in the channel's own direction: vgs, vds, vbs normally, vgd,
    // -vds, vbd with drain and source exchanged.
    const double vgs = m.vgs + (normal ? dg : 0.0), vbs = m.vbs + (normal ? db : 0.0);
    const double vgd = m.vgs - m.vds + (normal ? 0.0 : dg), vbd = m.vbd + (normal ? 0.0 : db);
    return law(copy, v, vgs, vgd, m.vds + m.mode * dd, vbs, vbd);
  };
  constexpr double h = 1e-6;
  return {v[kMPolarity] * m.cd,
          m.gm,
          m.gds,
          m.gmbs,
          (current(h, 0, 0) - current(-h, 0, 0)) / (2 * h),
          (current(0, h, 0) - current(0, -h, 0)) / (2 * h),
          (current(0, 0, h) - current(0, 0, -h)) / (2 * h)};
}

// Levels 2 and 3: the drain current within 1e-6 of ngspice's at every bias (the floor
// covers the bulk junctions and GMIN far below it), and gm, gds, gmbs the derivatives of
// the current: ngspice's own conductances of these levels are not everywhere the
// derivatives of its current (make_reference.sh).
class MosfetChannelTest : public SemiconductorBiasTest {
 protected:
  void CompareChannelLaw(const std::string& name, ChannelLaw law, double relative = 1e-6) {
    const auto grid = CompareGrid(name, [law] { return ChannelValues(law); }, relative, 1e-15, {0});
    for (const auto& row : grid)
      for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(row.ours[i], row.ours[i + 3], 1e-6 * std::abs(row.ours[i + 3]) + 1e-15)
            << name << " conductance " << i << " at VB1=" << row.reference[0] << " VB2=" << row.reference[1];
  }
};

TEST_F(MosfetChannelTest, Level2AgreesAtEveryBias) { CompareChannelLaw("mosfet_level2", Level2DrainCurrent); }

TEST_F(MosfetChannelTest, Level2WithVelocitySaturationAgreesAtEveryBias) {
  CompareChannelLaw("mosfet_level2_vmax", Level2DrainCurrent);
}

TEST_F(MosfetChannelTest, Level3AgreesAtEveryBias) { CompareChannelLaw("mosfet_level3", Level3DrainCurrent); }

// 53 degrees above TNOM the threshold moves with the flat-band term. Away from TNOM no
// scaling of the inputs aligns ngspice's temperature update of the surface potential,
// which keeps its own k, q and band gap around the 300.15 K reference: its potential
// lies about 3e-5 V from ours, which the subthreshold current feels over vt xn
// (agreement within 5e-6 above threshold, 1e-4 below).
TEST_F(MosfetChannelTest, Level3AwayFromNominalTemperatureAgrees) {
  CompareChannelLaw("mosfet_level3_hot", Level3DrainCurrent, 2e-4);
}

}  // namespace
}  // namespace qv
